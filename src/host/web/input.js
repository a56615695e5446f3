// The person's input, to the program's keys: the keyboard (but the browser's own find
// and copy), the wheel, the touchpad and a finger on the screen, which move the
// viewer a line at a time as its Up and Down keys do, a tap, and the on-screen keys.
// Focus comes back to the screen with a click.
import { attachGestures } from "./gestures.js";
import { ANY_KEY, bytesOf } from "./keys.js";
import { ROWS } from "./geometry.js";

// The browser's own keys: Tab, so that the keyboard can leave the screen for the
// page's controls and come back; a control's own keys while it has the focus; and
// what the screen's text needs, find, and copy while some of it is selected.
function isBrowsers(event) {
  if (event.key === "Tab" || event.target.closest?.("input, button, a, select")) return true;
  if (!event.ctrlKey || event.altKey) return false;
  const key = event.key.toLowerCase();
  return key === "f" || ((key === "c" || key === "insert") && !getSelection().isCollapsed);
}

// `queue`: the keys (key_queue.js); `touched()`: any input, which wakes what blinks;
// `ended()`: whether the run is over, when the keys are the page's. Answers the lines
// moved, for the probes.
export function wireInput({ canvas, textElement, touchKeys, queue, touched, ended }) {
  const moved = { lines: 0 };
  let gestures = null;
  document.addEventListener("keydown", (event) => {
    touched();
    if (ended() || isBrowsers(event)) return;  // after the end, Enter takes the offer
    gestures.stopFling();
    if (queue.type(bytesOf(event))) event.preventDefault();
  });

  // Anywhere but on a control or the text being selected.
  document.addEventListener("click", (event) => {
    if (!event.target.closest("button, a, label, input") && getSelection().isCollapsed) canvas.focus();
  });

  // The intro is left with a tap, never a wheel or a swipe, and the closing screen
  // takes no keys.
  const UP = bytesOf({ key: "ArrowUp" });
  const DOWN = bytesOf({ key: "ArrowDown" });
  const scrollLines = (lines) => {
    if (queue.taken === 0 || ended()) return false;
    for (let i = 0; i < Math.abs(lines); ++i) queue.type(lines > 0 ? DOWN : UP);
    moved.lines += lines;
    return true;
  };
  gestures = attachGestures(textElement, {
    rowHeight: () => canvas.getBoundingClientRect().height / ROWS,
    lines: scrollLines,
    // A fling goes on only while the program keeps up, a line a frame at most.
    idle: () => queue.idle,
    tap: () => {
      canvas.focus();
      queue.type(ANY_KEY);
    },
    touched,
  });

  // For a screen without a keyboard.
  for (const button of touchKeys.querySelectorAll("[data-key]")) {
    button.addEventListener("pointerdown", (event) => event.preventDefault());  // keep the focus on the screen
    button.addEventListener("click", () => queue.type(bytesOf({ key: button.dataset.key })));
  }
  if (matchMedia("(hover: none) and (pointer: coarse)").matches) touchKeys.hidden = false;
  return moved;
}
