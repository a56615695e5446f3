// The wheel, the touchpad and a finger on the screen, as lines to move: one line a
// wheel notch, or one a row's height of touchpad or finger travel, as a page of text
// moves under them. A swipe that is let go fast carries on and slows down, as a page
// does, a line at a time while the program keeps up. A touch that barely moves and
// lets go soon is a tap.
const NOTCH_DEVICE_PX = 50;  // a wheel's notch is 100 or 120 CSS px in Chromium; a touchpad's events are smaller
const TAP_SLOP_PX = 10;      // travel a tap may have
const TAP_MS = 500;          // longer is a press, which selects text
const FLING_MIN_PX_MS = 0.3; // slower at the release is no fling
const FLING_DECAY_MS = 325;  // the time constant of a page's momentum
const VELOCITY_WINDOW_MS = 100;

// `on`: rowHeight() in CSS px; lines(n) moves n lines (down when positive, and 0 to
// ask) and answers whether the screen takes them; idle() whether the last lines are
// taken; tap(); touched() on any of these.
export function attachGestures(element, on) {
  let wheelRest = 0;
  let fling = null;

  const stopFling = () => {
    if (fling) cancelAnimationFrame(fling.frame);
    fling = null;
  };

  element.addEventListener("wheel", (event) => {
    if (event.ctrlKey) return;  // the browser's zoom, by wheel or by pinch
    on.touched();
    stopFling();
    let lines = 0;
    if (event.deltaMode !== WheelEvent.DOM_DELTA_PIXEL || Math.abs(event.deltaY) * devicePixelRatio >= NOTCH_DEVICE_PX) {
      lines = Math.sign(event.deltaY);
      wheelRest = 0;
    } else {
      wheelRest += event.deltaY;
      lines = Math.trunc(wheelRest / on.rowHeight());
      wheelRest -= lines * on.rowHeight();
    }
    if (on.lines(lines)) event.preventDefault();
  }, { passive: false });

  let touch = null;  // the finger down: where it started, its travel not yet moved, its recent places
  element.addEventListener("pointerdown", (event) => {
    if (event.pointerType === "mouse") return;
    on.touched();
    stopFling();
    touch = touch ? null : { id: event.pointerId, x: event.clientX, y: event.clientY, time: event.timeStamp, rest: 0, swiped: false,
                             trail: [{ y: event.clientY, time: event.timeStamp }] };
  });
  element.addEventListener("pointermove", (event) => {
    if (!touch || event.pointerId !== touch.id) return;
    const last = touch.trail.at(-1);
    // A busy page gets one move a frame or fewer; the places in between say how fast
    // the finger went.
    const places = event.getCoalescedEvents?.() ?? [];
    for (const place of places.length ? places : [event]) touch.trail.push({ y: place.clientY, time: place.timeStamp });
    while (event.timeStamp - touch.trail[0].time > VELOCITY_WINDOW_MS) touch.trail.shift();
    if (Math.hypot(event.clientX - touch.x, event.clientY - touch.y) > TAP_SLOP_PX) touch.swiped = true;
    touch.rest += last.y - event.clientY;  // a finger going up moves the text up: the lines below come into view
    const lines = Math.trunc(touch.rest / on.rowHeight());
    touch.rest -= lines * on.rowHeight();
    if (lines) on.lines(lines);
  });
  element.addEventListener("pointerup", (event) => {
    if (!touch || event.pointerId !== touch.id) return;
    const { swiped, rest } = touch;
    const tapped = !swiped && event.timeStamp - touch.time < TAP_MS;
    // Only the finger's last moves count: one that stopped before it let go flings nothing.
    const trail = [...touch.trail, { y: event.clientY, time: event.timeStamp }]
      .filter((point) => event.timeStamp - point.time <= VELOCITY_WINDOW_MS);
    touch = null;
    if (tapped) return on.tap();
    if (trail.length < 2) return;
    const span = trail.at(-1).time - trail[0].time;
    const velocity = span > 0 ? (trail[0].y - trail.at(-1).y) / span : 0;
    if (Math.abs(velocity) >= FLING_MIN_PX_MS && on.lines(0)) startFling(velocity, rest);
  });
  element.addEventListener("pointercancel", () => { touch = null; });

  function startFling(velocity, rest) {
    fling = { velocity, rest, time: performance.now(), frame: 0 };
    const step = (now) => {
      if (!fling) return;
      const elapsed = now - fling.time;
      fling.time = now;
      fling.velocity *= Math.exp(-elapsed / FLING_DECAY_MS);
      fling.rest += fling.velocity * elapsed;
      const lines = Math.trunc(fling.rest / on.rowHeight());
      // A line a frame, and only once the last is taken: the keys never run ahead of the screen.
      if (lines !== 0 && on.idle()) {
        on.lines(Math.sign(lines));
        fling.rest -= Math.sign(lines) * on.rowHeight();
      }
      fling.rest = Math.max(-on.rowHeight(), Math.min(on.rowHeight(), fling.rest));
      if (Math.abs(fling.velocity) < FLING_MIN_PX_MS / 4) return stopFling();
      fling.frame = requestAnimationFrame(step);
    };
    fling.frame = requestAnimationFrame(step);
  }

  return { stopFling };
}
