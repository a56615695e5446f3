// The cursor, as an element of its own over the canvas: a block in its cell's
// foreground colour across its scan lines, blinking as the VGA blinks it (on for 8 of
// its 70 frames a second, off for 8) by a CSS animation of its opacity, which the
// browser's compositor runs alone: a blink draws nothing on the canvas and runs no
// script.
import { CELL_HEIGHT } from "./geometry.js";

export class Cursor {
  constructor(element) {
    this.element = element;
    this.blinking = false;
    this.placed = null;  // what place() was last given: the program's idle frames move nothing
  }

  // `cursor`: { row, column, top, bottom } or null; `colour`: CSS; `cellWidth`: dots.
  place(cursor, colour, cellWidth) {
    const placed = JSON.stringify([cursor, colour, cellWidth]);
    if (placed === this.placed) return;
    this.placed = placed;
    this.element.hidden = cursor === null;
    if (!cursor) return;
    const style = this.element.style;
    style.left = `${cursor.column * cellWidth}px`;
    style.top = `${cursor.row * CELL_HEIGHT + cursor.top}px`;
    style.width = `${cellWidth}px`;
    style.height = `${cursor.bottom - cursor.top + 1}px`;
    style.backgroundColor = colour;
  }

  // Blinking, or shown steady.
  blink(on) {
    if (on === this.blinking) return;
    this.blinking = on;
    this.element.classList.toggle("blinking", on);
  }
}
