// Where the screen goes in the room the controls leave, and at what size. Each of the
// PC's pixels is the same whole number of device pixels across and down (at the
// look's aspect), the most that fit, so that none is drawn wider than another, as
// long as that fills at least 90 % of what the room could show; where it does not
// (a phone, upright), the screen fills the room, scaled by area (area_scale.js): the
// sharp scaling of emulators where it grows, no line dropped where it shrinks. The
// room is measured without the screen in it, and the screen is placed on whole
// device pixels.
import { CELL_HEIGHT, COLUMNS, ROWS } from "./geometry.js";

const EXACT_SHARE = 0.9;

// For a room of `roomWidth` x `roomHeight` device pixels and a look (geometry.js):
// { exact, across, down, width, height }, device pixels: a PC pixel's and the
// screen's, which is a whole number of device pixels each way.
export function fitScreen(roomWidth, roomHeight, look) {
  const sourceWidth = COLUMNS * look.cellWidth;
  const sourceHeight = ROWS * CELL_HEIGHT;
  const fits = Math.min(roomWidth / sourceWidth, roomHeight / (sourceHeight * look.aspect));
  const [stepAcross, stepDown] = look.exact;
  const steps = Math.floor(Math.min(roomWidth / (sourceWidth * stepAcross), roomHeight / (sourceHeight * stepDown)));
  if (steps >= 1 && steps * stepAcross >= EXACT_SHARE * fits) {
    const across = steps * stepAcross;
    const down = steps * stepDown;
    return { exact: true, across, down, width: sourceWidth * across, height: sourceHeight * down };
  }
  const width = Math.max(1, Math.floor(sourceWidth * fits));
  const height = Math.max(1, Math.floor(sourceHeight * look.aspect * fits));
  return { exact: false, across: width / sourceWidth, down: height / sourceHeight, width, height };
}

// Calls `changed()` whenever the room's size in device pixels may have changed: its
// size in CSS pixels (the window, the zoom, the controls below it) or the device
// pixels a CSS pixel takes (a window moved to another screen).
export function watchRoom(room, changed) {
  new ResizeObserver(changed).observe(room);
  const watchRatio = () => {
    matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`).addEventListener("change", () => {
      changed();
      watchRatio();
    }, { once: true });
  };
  watchRatio();
}

// The room in device pixels.
export function measureRoom(room) {
  const ratio = window.devicePixelRatio || 1;
  const box = room.getBoundingClientRect();
  return { ratio, width: Math.floor(box.width * ratio), height: Math.floor(box.height * ratio) };
}

// Places the canvas and the layer over it (`overlay`, in the PC's pixels) in the
// room, for the screen `fit` gives: the canvas is drawn at the PC's pixels where the
// fit is exact, and at the screen's own device pixels where it is not.
export function place(measured, fit, canvas, overlay) {
  const { ratio } = measured;
  const left = Math.floor((measured.width - fit.width) / 2) / ratio;
  const top = Math.floor((measured.height - fit.height) / 2) / ratio;
  const scaled = `scale(${fit.across / ratio}, ${fit.down / ratio})`;
  // A transform, not a size: a size is kept in 64ths of a CSS pixel, and a third of
  // one is not, so the canvas would be resampled into a box a fraction too small.
  canvas.style.transform = `translate(${left}px, ${top}px) ${fit.exact ? scaled : `scale(${1 / ratio})`}`;
  overlay.style.transform = `translate(${left}px, ${top}px) ${scaled}`;
}
