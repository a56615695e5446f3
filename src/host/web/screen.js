// The PC's colour text screen on a canvas: 80 x 25 cells of 8 x 16 pixels in the
// CGA colours, drawn from the character generator's glyphs. Only the cells that
// changed are drawn. Blinking text blinks as the VGA blinks it, every 16 of its 70
// frames a second, while the blink clock says so; the cursor is not drawn here
// (cursor.js).
import { CELL_HEIGHT, CELL_WIDTH, COLUMNS, ROWS } from "./geometry.js";

const TEXT_BLINK_MS = 16000 / 70;

export class Screen {
  // `glyphs`: 256 glyphs of 16 scan lines, leftmost pixel in the top bit; `palette`:
  // the 16 colours as [red, green, blue]; `clock`: whether to blink (blink_clock.js).
  constructor(canvas, glyphs, palette, clock) {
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
    this.clock = clock;
    this.textOn = true;     // blinking text's phase
    this.dirty = null;      // the rectangle of cells drawn since the last paint
    this.textTimer = null;  // while text blinks
  }

  // The composed frame's cells (frame.js); draws what changed and paints it at once.
  // Answers whether any cell changed.
  present(cells) {
    let changed = false;
    for (let i = 0; i < cells.length; i += 2) {
      if (this.drawn && cells[i] === this.cells[i] && cells[i + 1] === this.cells[i + 1]) continue;
      this.cells[i] = cells[i];
      this.cells[i + 1] = cells[i + 1];
      this.drawCell((i >> 1) / COLUMNS | 0, (i >> 1) % COLUMNS);
      changed = true;
    }
    this.drawn = true;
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
    const width = this.canvas.width;
    let pixel = row * CELL_HEIGHT * width + column * CELL_WIDTH;
    for (let line = 0; line < CELL_HEIGHT; ++line, pixel += width) {
      const bits = this.glyphs[character * CELL_HEIGHT + line];
      for (let x = 0; x < CELL_WIDTH; ++x) this.pixels[pixel + x] = bits & (0x80 >> x) ? foreground : background;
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

  // A timer runs only while some text blinks: an idle page with none does nothing at
  // all. Each blink redraws only the cells that blink; a blink that stops leaves them
  // shown.
  keepBlinking() {
    let blinking = false;
    for (let i = 1; i < this.cells.length && !blinking; i += 2) blinking = (this.cells[i] & 0x80) !== 0;
    const wanted = blinking && this.clock.awake;
    if (wanted === (this.textTimer !== null)) return;
    if (wanted) {
      this.textTimer = setInterval(() => this.showText(!this.textOn), TEXT_BLINK_MS);
    } else {
      clearInterval(this.textTimer);
      this.textTimer = null;
      this.showText(true);
    }
  }

  showText(on) {
    this.textOn = on;
    for (let i = 1; i < this.cells.length; i += 2)
      if (this.cells[i] & 0x80) this.drawCell((i >> 1) / COLUMNS | 0, (i >> 1) % COLUMNS);
    this.paint();
  }

  // The colour a cell's foreground shows, as CSS.
  foregroundOf(row, column) {
    const colour = this.colours[this.cells[(row * COLUMNS + column) * 2 + 1] & 15];
    return `rgb(${colour & 0xff}, ${(colour >> 8) & 0xff}, ${(colour >> 16) & 0xff})`;
  }
}
