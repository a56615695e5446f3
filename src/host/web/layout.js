// Where the screen goes in the room the controls leave: each of the PC's pixels the
// same whole number of device pixels, the most that fit, so that none is drawn wider
// than another; a window too small for one device pixel each gets the largest
// picture that fits. The room is measured without the screen in it, and the screen
// is placed on whole device pixels.

// Device pixels across a PC pixel, for a room and a screen of those device pixels.
export function fitScale(roomWidth, roomHeight, width, height) {
  const fits = Math.min(roomWidth / width, roomHeight / height);
  return fits >= 1 ? Math.floor(fits) : fits;
}

// Places `layers` (the canvas and what lies over it, each `width` x `height` CSS
// pixels unscaled) in `room`; answers the scale.
export function placeScreen(room, layers, width, height) {
  const ratio = window.devicePixelRatio || 1;
  const box = room.getBoundingClientRect();
  const roomWidth = Math.floor(box.width * ratio);
  const roomHeight = Math.floor(box.height * ratio);
  const scale = fitScale(roomWidth, roomHeight, width, height);
  const drawnWidth = Math.floor(width * scale);
  const drawnHeight = Math.floor(height * scale);
  const left = Math.floor((roomWidth - drawnWidth) / 2) / ratio;
  const top = Math.floor((roomHeight - drawnHeight) / 2) / ratio;
  // A transform, not a size: a size is kept in 64ths of a CSS pixel, and a third of
  // one is not, so the canvas would be resampled into a box a fraction too small.
  const placed = `translate(${left}px, ${top}px) scale(${drawnWidth / ratio / width}, ${drawnHeight / ratio / height})`;
  for (const layer of layers) layer.style.transform = placed;
  return scale;
}
