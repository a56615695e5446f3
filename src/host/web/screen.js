// The PC's colour text screen on a canvas: 80 x 25 cells of 8 x 16 pixels in the
// CGA colours, drawn from the character generator's glyphs. Only the cells that
// changed are drawn. The cursor and blinking text blink as the VGA blinks them, at
// 70 frames a second: the cursor every 8 frames, text every 16; and, as GTK's cursor
// blink timeout has it, they stop blinking, shown steady, once nobody has touched
// the page for a while, so that a page left alone costs nothing.
import { CELL_HEIGHT, CELL_WIDTH, COLUMNS, ROWS } from "./geometry.js";

const CURSOR_BLINK_MS = 8000 / 70;
const TEXT_BLINK_MS = 16000 / 70;

export class Screen {
  static BLINK_TIMEOUT_MS = 10000;

  // `glyphs`: 256 glyphs of 16 scan lines, leftmost pixel in the top bit; `palette`:
  // the 16 colours as [red, green, blue].
  constructor(canvas, glyphs, palette) {
    this.canvas = canvas;
    canvas.width = COLUMNS * CELL_WIDTH;
    canvas.height = ROWS * CELL_HEIGHT;
    this.context = canvas.getContext("2d", { alpha: false });
    this.image = this.context.createImageData(canvas.width, canvas.height);
    this.pixels = new Uint32Array(this.image.data.buffer);
    this.glyphs = glyphs;
    // As the canvas stores them: little-endian RGBA words, opaque.
    this.colours = palette.map(([r, g, b]) => (0xff000000 | (b << 16) | (g << 8) | r) >>> 0);
    this.cells = new Uint8Array(COLUMNS * ROWS * 2);  // what is drawn, as the frame gave it
    this.drawn = false;
    this.cursor = null;     // { row, column, top, bottom }, or null when there is none
    this.cursorOn = true;   // the cursor's blink phase
    this.textOn = true;     // blinking text's phase
    this.dirty = null;      // the rectangle of cells drawn since the last paint
    this.timers = {};
    this.blinkUntil = performance.now() + Screen.BLINK_TIMEOUT_MS;
    this.hidden = false;    // nothing blinks on a page nobody can see
  }

  // Input: the blinking starts again, for as long again.
  wake() {
    this.blinkUntil = performance.now() + Screen.BLINK_TIMEOUT_MS;
    this.keepBlinking();
  }

  setHidden(hidden) {
    this.hidden = hidden;
    this.keepBlinking();
  }

  // A composed frame (frame.js); draws what changed and paints it at once. Answers
  // whether any cell changed.
  present({ cells, cursor }) {
    const old = this.cursor;
    let changed = false;
    for (let i = 0; i < cells.length; i += 2) {
      if (this.drawn && cells[i] === this.cells[i] && cells[i + 1] === this.cells[i + 1]) continue;
      this.cells[i] = cells[i];
      this.cells[i + 1] = cells[i + 1];
      this.drawCell((i >> 1) / COLUMNS | 0, (i >> 1) % COLUMNS);
      changed = true;
    }
    this.drawn = true;
    this.cursor = cursor;
    if (JSON.stringify(old) !== JSON.stringify(cursor)) {
      // The blink goes on in its own phase, as the CRTC's frame count does.
      if (old) this.drawCell(old.row, old.column);
      if (cursor) this.drawCell(cursor.row, cursor.column);
    }
    this.paint();
    this.keepBlinking();
    return changed;
  }

  drawCell(row, column) {
    const at = (row * COLUMNS + column) * 2;
    const character = this.cells[at];
    const attribute = this.cells[at + 1];
    const background = this.colours[(attribute >> 4) & 7];
    const blinkedOut = (attribute & 0x80) !== 0 && !this.textOn;
    const foreground = blinkedOut ? background : this.colours[attribute & 15];
    const cursor = this.cursorOn && this.cursor?.row === row && this.cursor?.column === column ? this.cursor : null;
    const width = this.canvas.width;
    let pixel = row * CELL_HEIGHT * width + column * CELL_WIDTH;
    for (let line = 0; line < CELL_HEIGHT; ++line, pixel += width) {
      // The cursor is the cell's foreground colour across its lines.
      const bits = cursor && line >= cursor.top && line <= cursor.bottom ? 0xff : this.glyphs[character * CELL_HEIGHT + line];
      const colour = cursor && bits === 0xff ? this.colours[attribute & 15] : foreground;
      for (let x = 0; x < CELL_WIDTH; ++x) this.pixels[pixel + x] = bits & (0x80 >> x) ? colour : background;
    }
    this.grow(column * CELL_WIDTH, row * CELL_HEIGHT);
  }

  grow(x, y) {
    const d = this.dirty;
    if (!d) {
      this.dirty = { left: x, top: y, right: x + CELL_WIDTH, bottom: y + CELL_HEIGHT };
      return;
    }
    d.left = Math.min(d.left, x);
    d.top = Math.min(d.top, y);
    d.right = Math.max(d.right, x + CELL_WIDTH);
    d.bottom = Math.max(d.bottom, y + CELL_HEIGHT);
  }

  paint() {
    const d = this.dirty;
    if (!d) return;
    this.context.putImageData(this.image, 0, 0, d.left, d.top, d.right - d.left, d.bottom - d.top);
    this.dirty = null;
  }

  // A timer runs only while something on the screen blinks: an idle page with the
  // cursor off and no blinking text does nothing at all.
  // Each blink redraws only the cells that blink.
  keepBlinking() {
    const awake = !this.hidden && performance.now() < this.blinkUntil;
    this.setTimer("cursor", awake && this.cursor !== null, CURSOR_BLINK_MS, (on) => {
      this.cursorOn = on;
      // A cursor gone meanwhile had its cell drawn as it went.
      if (this.cursor) this.drawCell(this.cursor.row, this.cursor.column);
    });
    let blinking = false;
    for (let i = 1; i < this.cells.length && !blinking; i += 2) blinking = (this.cells[i] & 0x80) !== 0;
    this.setTimer("text", awake && blinking, TEXT_BLINK_MS, (on) => {
      this.textOn = on;
      for (let i = 1; i < this.cells.length; i += 2)
        if (this.cells[i] & 0x80) this.drawCell((i >> 1) / COLUMNS | 0, (i >> 1) % COLUMNS);
    });
  }

  // `show(on)` draws a phase; a timer no longer wanted leaves its cells shown, on.
  setTimer(name, wanted, periodMs, show) {
    const timer = this.timers[name];
    if (wanted && !timer) {
      let on = true;
      this.timers[name] = {
        show,
        id: setInterval(() => {
          if (performance.now() >= this.blinkUntil) return this.keepBlinking();
          on = !on;
          show(on);
          this.paint();
        }, periodMs),
      };
    }
    if (!wanted && timer) {
      clearInterval(timer.id);
      delete this.timers[name];
      timer.show(true);
      this.paint();
    }
  }

  // What blinks now: "cursor", "text", both or neither.
  blinking() {
    return Object.keys(this.timers);
  }
}
