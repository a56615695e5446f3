// The page around the program, and the one place its parts meet: the frames, the
// keys and the program's waits for them, the bell, the offer to run again, the input,
// the skip link, the look and the layout, the probes, and the host's way in
// (page_library.js calls what loadProgram is handed).
import { Bell } from "./bell.js";
import { Frames } from "./frames.js";
import { wireInput } from "./input.js";
import { KeyQueue } from "./key_queue.js";
import { ANY_KEY } from "./keys.js";
import { fitScreen, measureRoom, place, watchRoom } from "./layout.js";
import { loadProgram } from "./loader.js";
import { initialLook, wireLookControl } from "./look.js";
import { exposeProbes } from "./probes.js";
import { RunAgain } from "./run_again.js";
import { wireSkipLink } from "./skip_link.js";
import { COLUMNS, LOOKS } from "./geometry.js";

const room = document.getElementById("room");
const canvas = document.getElementById("screen");
const overlay = document.getElementById("overlay");
const textElement = document.getElementById("text");

// The screen's look and its fit to the room, which changes with the window, the
// zoom and the controls shown below it.
const layout = { look: initialLook(location.href), fit: null };
function placed() {
  const measured = measureRoom(room);
  const fitted = fitScreen(measured.width, measured.height, LOOKS[layout.look]);
  place(measured, fitted, canvas, overlay);
  overlay.style.width = `${COLUMNS * LOOKS[layout.look].cellWidth}px`;
  return fitted;
}
layout.fit = placed();

const queue = new KeyQueue();
const frames = new Frames({
  canvas, cursor: document.getElementById("cursor"), textElement,
  descriptions: document.getElementById("picture-descriptions"), lastKeyMs: () => queue.lastKeyMs,
  look: LOOKS[layout.look], fit: layout.fit,
});
function fit() {
  const fitted = placed();
  if (JSON.stringify(fitted) === JSON.stringify(layout.fit)) return;
  layout.fit = fitted;
  frames.setView(fitted);
}
watchRoom(room, fit);
wireLookControl(document.getElementById("vga-look"), layout.look, (look) => {
  layout.look = look;
  frames.setLook(LOOKS[look]);
  fit();
});
const bell = new Bell();
const runAgain = new RunAgain(document.getElementById("run-again"), () => {
  queue.open();
  frames.wake();
  canvas.focus();
});
const input = wireInput({
  canvas, textElement, touchKeys: document.getElementById("touch-keys"), queue,
  touched: () => frames.wake(),
  ended: () => runAgain.ended,
});

wireSkipLink(document.getElementById("skip"), textElement, {
  atIntro: () => queue.taken === 0 && !runAgain.ended,
  leaveIntro: () => queue.type(ANY_KEY),
});

document.addEventListener("visibilitychange", () => {
  frames.setHidden(document.hidden);
  queue.setHidden(document.hidden);
});

canvas.focus();

exposeProbes({ queue, frames, bell, input, layout, runAgain });

loadProgram({
  setPalette: (rgb) => { frames.palette = rgb; },
  setCodePage: (characters) => { frames.codePage = characters; },
  addPicture: (name, description) => frames.addPicture(name, description),
  addPictureRow: (characters) => frames.addPictureRow(characters),
  present: (cells, row, column, top, bottom) => frames.present(cells, row, column, top, bottom),
  ringBell: (count) => bell.ring(count),
  waitForKey: (timeoutMs, wakeUp) => queue.waitForKey(timeoutMs, wakeUp),
  takeKey: () => queue.take(),
  waitToRunAgain: (resume) => {
    queue.close();
    runAgain.offer(resume);
  },
}, (glyphs) => { frames.glyphs = glyphs; });
