// What a frame of the host's shows, decided from the machine's own fields: the cells
// with the characters that show nothing (NUL and FFh) as spaces, and the cursor's
// cell and scan lines, or none. The only place the page derives either: once the
// host hands over a frame so decided, this goes.
import { CELL_HEIGHT } from "./geometry.js";

// `start` and `end`: the cursor's start and end registers; bit 5 of `start` hides it.
// The VGA shows the 8-line shapes of the CGA's cells at twice their lines: the
// underline, lines 6 and 7, on lines 13 and 14.
export function composeFrame(cells, row, column, start, end) {
  const shown = Uint8Array.from(cells);
  for (let i = 0; i < shown.length; i += 2) if (shown[i] === 0x00 || shown[i] === 0xff) shown[i] = 0x20;
  return { cells: shown, cursor: cursorOf(row, column, start, end) };
}

function cursorOf(row, column, start, end) {
  if (start & 0x20) return null;
  let top = start & 0x1f;
  let bottom = end & 0x1f;
  if (top < 8 && bottom < 8) {
    top = top === 0 ? 0 : top * 2 + 1;
    bottom *= 2;
  }
  if (top > bottom || top >= CELL_HEIGHT) return null;
  return { row, column, top, bottom: Math.min(bottom, CELL_HEIGHT - 1) };
}
