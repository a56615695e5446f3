// The host's frames on the page: the first makes the screen, and its text once that
// frame is painted; each later one draws what changed, places the cursor and rewrites
// the text where a cell changed. Keeps the times the benchmark reads: the first
// frame, and the frame that showed the last key.
import { BlinkClock } from "./blink_clock.js";
import { Cursor } from "./cursor.js";
import { Screen } from "./screen.js";
import { TextLayer } from "./text_layer.js";

export class Frames {
  // `lastKeyMs()`: when the last key was typed, or null.
  // `look` (geometry.js) and `fit` (layout.js): how the cells are drawn and shown.
  constructor({ canvas, cursor, textElement, descriptions, lastKeyMs, look, fit }) {
    this.canvas = canvas;
    this.look = look;
    this.fit = fit;
    this.cursor = new Cursor(cursor);
    this.clock = new BlinkClock(() => this.blink());
    this.textElement = textElement;
    this.descriptions = descriptions;
    this.lastKeyMs = lastKeyMs;
    this.palette = null;     // the 16 colours, [red, green, blue] each
    this.glyphs = null;      // the font, 16 bytes a character
    this.codePage = null;    // each character byte's glyph, as a string
    this.pictures = [];      // the program's, each { name, description, rows }
    this.screen = null;
    this.text = null;
    this.shown = null;       // the last frame, composed
    this.firstPaintMs = null;
    this.lastKeyPaintedMs = null;
  }

  addPicture(name, description) {
    this.pictures.push({ name, description, rows: [] });
  }

  addPictureRow(characters) {
    this.pictures.at(-1).rows.push(Array.from(characters, (c) => this.codePage[c]).join(""));
  }

  // A frame as the host's core composed it: the blanks already spaces, the cursor's
  // scan lines decided (a top of -1: none).
  present(cells, row, column, top, bottom) {
    const frame = { cells: Uint8Array.from(cells), cursor: top < 0 ? null : { row, column, top, bottom } };
    if (!this.screen) {
      this.screen = new Screen(this.canvas, this.glyphs, this.palette, this.clock, this.look, this.fit);
      // The first text is laid out once the first frame is painted: its fonts and
      // 2000 characters would hold that frame back by some 20 ms.
      requestAnimationFrame(() => setTimeout(() => {
        this.text = new TextLayer(this.textElement, this.codePage, this.pictures, this.descriptions, this.look.cellWidth);
        this.text.present(this.shown.cells);
      }));
    }
    this.shown = frame;
    // The program wakes twice a second and mostly finds nothing new.
    if (this.screen.present(frame.cells)) this.text?.present(frame.cells);
    this.placeCursor();
    this.blink();
    const now = performance.now();
    this.firstPaintMs ??= now;
    // The first frame after the last key is the one that shows it.
    const lastKey = this.lastKeyMs();
    if (lastKey !== null && !(this.lastKeyPaintedMs >= lastKey)) this.lastKeyPaintedMs = now;
  }

  placeCursor() {
    const { cursor } = this.shown;
    this.cursor.place(cursor, cursor && this.screen.foregroundOf(cursor.row, cursor.column), this.look.cellWidth);
  }

  // Cells of another width: drawn again, and the cursor and the text with them.
  setLook(look) {
    this.look = look;
    if (!this.screen) return;
    this.screen.setLook(look);
    this.placeCursor();
    this.text?.setCellWidth(look.cellWidth);
  }

  setView(fit) {
    this.fit = fit;
    this.screen?.setView(fit);
  }

  // The picture before it is scaled, as RGBA bytes with its width and height, or
  // null before the first frame.
  picture() {
    return this.screen && { width: this.screen.picture.width, height: this.screen.picture.height, data: Array.from(this.screen.picture.data) };
  }

  // Input: whatever blinks starts again.
  wake() {
    this.clock.wake();
  }

  setHidden(hidden) {
    this.clock.setHidden(hidden);
  }

  blink() {
    this.cursor.blink(this.clock.awake && this.shown?.cursor != null);
    this.screen?.keepBlinking();
  }

  // What blinks now: "cursor", "text", both or neither.
  blinking() {
    return [...(this.cursor.blinking ? ["cursor"] : []), ...(this.screen?.textTimer ? ["text"] : [])];
  }
}
