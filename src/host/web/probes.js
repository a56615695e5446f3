// What the page's tests and its benchmark read of the page, and nothing else does:
// one object, `qvxnfoProbes`, on the window.
//
//   waits             the program's waits for a key so far, all runs'; one more means
//                     the program has taken what was typed and drawn what it did
//   bells             the beeps asked for
//   firstPaintMs      when the program's first frame was handed to the canvas
//                     (performance.now()), or null
//   lastKeyMs         when the last key was queued, or null
//   lastKeyPaintedMs  when the first frame after it was drawn, or null
//   linesScrolled     the lines the wheel, the touchpad and the finger have moved,
//                     down positive
//   look              "8-dot" or "9-dot" (geometry.js)
//   fit               { exact, across, down, width, height }: device pixels across
//                     and down one of the PC's pixels, and the screen's (layout.js)
//   picture()         the screen before it is scaled: { width, height, data: RGBA }
//   shown()           { cells: the 4000 bytes drawn, or null before the first frame;
//                       cursor: { row, column, top, bottom } or null; ended: whether
//                       the run is over; rows: the text's rows as read, or null until
//                       it is laid out; pictures: [{ name, description }] as read, top
//                       to bottom; blinking: what blinks now ("cursor", "text") }
//   setBlinkTimeout(ms)  how long after the last input the blinking stops (10 s)
import { BlinkClock } from "./blink_clock.js";

export function exposeProbes({ queue, frames, bell, input, layout, runAgain }) {
  globalThis.qvxnfoProbes = {
    get waits() { return queue.waits; },
    get bells() { return bell.rung; },
    get firstPaintMs() { return frames.firstPaintMs; },
    get lastKeyMs() { return queue.lastKeyMs; },
    get lastKeyPaintedMs() { return frames.lastKeyPaintedMs; },
    get linesScrolled() { return input.lines; },
    get look() { return layout.look; },
    get fit() { return layout.fit; },
    picture: () => frames.picture(),
    shown: () => ({
      cells: frames.shown ? Array.from(frames.shown.cells) : null,
      cursor: frames.shown?.cursor ?? null,
      ended: runAgain.ended,
      rows: frames.text ? [...frames.textElement.children].map((row) => row.textContent) : null,
      pictures: frames.text ? frames.text.descriptions() : null,
      blinking: frames.blinking(),
    }),
    setBlinkTimeout: (ms) => { BlinkClock.TIMEOUT_MS = ms; },
  };
}
