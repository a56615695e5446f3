// The PC's colour text screen on a canvas: 80 x 25 cells of 16 scan lines in the CGA
// colours, drawn from the character generator's glyphs, 8 or 9 dots wide as the look
// has it (geometry.js). Only the cells that changed are drawn, into the picture at
// the PC's own pixels; the canvas shows that picture itself where the layout's fit is
// exact (the browser enlarges it by whole numbers), and that picture scaled by area
// to the screen's device pixels where it is not. Blinking text blinks as the VGA
// blinks it, every 16 of its 70 frames a second, while the blink clock says so; the
// cursor is not drawn here (cursor.js).
import { AreaScale } from "./area_scale.js";
import { CELL_HEIGHT, COLUMNS, ROWS } from "./geometry.js";

const TEXT_BLINK_MS = 16000 / 70;
// The VGA's line-drawing characters: their ninth column is their eighth again.
const LINE_DRAWING_FIRST = 0xc0;
const LINE_DRAWING_LAST = 0xdf;

export class Screen {
  // `glyphs`: 256 glyphs of 16 scan lines, leftmost pixel in the top bit; `palette`:
  // the 16 colours as [red, green, blue]; `clock`: whether to blink (blink_clock.js);
  // `look` (geometry.js) and `fit` (layout.js): how the cells are drawn and shown.
  constructor(canvas, glyphs, palette, clock, look, fit) {
    this.canvas = canvas;
    this.context = canvas.getContext("2d", { alpha: false });
    this.glyphs = glyphs;
    // As the canvas stores them: little-endian RGBA words, opaque.
    this.colours = palette.map(([r, g, b]) => (0xff000000 | (b << 16) | (g << 8) | r) >>> 0);
    this.cells = new Uint8Array(COLUMNS * ROWS * 2);  // what is drawn, as the frame gave it
    this.clock = clock;
    this.textOn = true;     // blinking text's phase
    this.dirty = null;      // the rectangle of the picture drawn since the last paint
    this.textTimer = null;  // while text blinks
    this.fit = fit;
    this.setLook(look);
  }

  // Draws every cell again in the look's cells.
  setLook(look) {
    this.cellWidth = look.cellWidth;
    this.picture = new ImageData(COLUMNS * this.cellWidth, ROWS * CELL_HEIGHT);
    this.pixels = new Uint32Array(this.picture.data.buffer);
    for (let i = 0; i < COLUMNS * ROWS; ++i) this.drawCell(i / COLUMNS | 0, i % COLUMNS);
    this.setView(this.fit);
  }

  // Shows the picture as `fit` (layout.js) has it; the canvas is drawn anew.
  setView(fit) {
    this.fit = fit;
    const { width, height } = this.picture;
    this.scale = fit.exact ? null : new AreaScale(width, height, fit.width, fit.height);
    this.shown = fit.exact ? this.picture : new ImageData(fit.width, fit.height);
    // One CSS pixel a canvas pixel, before the layout's transform.
    this.canvas.width = this.shown.width;
    this.canvas.height = this.shown.height;
    this.canvas.style.width = `${this.shown.width}px`;
    this.canvas.style.height = `${this.shown.height}px`;
    this.dirty = { left: 0, top: 0, right: width, bottom: height };
    this.paint();
  }

  // The cells of a frame the host composed; draws what changed and paints it
  // at once. Answers whether any cell changed.
  present(cells) {
    let changed = false;
    for (let i = 0; i < cells.length; i += 2) {
      if (cells[i] === this.cells[i] && cells[i + 1] === this.cells[i + 1]) continue;
      this.cells[i] = cells[i];
      this.cells[i + 1] = cells[i + 1];
      this.drawCell((i >> 1) / COLUMNS | 0, (i >> 1) % COLUMNS);
      changed = true;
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
    const ninth = this.cellWidth > 8 && character >= LINE_DRAWING_FIRST && character <= LINE_DRAWING_LAST;
    const width = this.picture.width;
    let pixel = row * CELL_HEIGHT * width + column * this.cellWidth;
    for (let line = 0; line < CELL_HEIGHT; ++line, pixel += width) {
      const bits = this.glyphs[character * CELL_HEIGHT + line];
      for (let x = 0; x < 8; ++x) this.pixels[pixel + x] = bits & (0x80 >> x) ? foreground : background;
      if (this.cellWidth > 8) this.pixels[pixel + 8] = ninth && bits & 1 ? foreground : background;
    }
    this.grow(column * this.cellWidth, row * CELL_HEIGHT);
  }

  grow(x, y) {
    const right = x + this.cellWidth;
    const bottom = y + CELL_HEIGHT;
    const d = this.dirty;
    if (!d) {
      this.dirty = { left: x, top: y, right, bottom };
      return;
    }
    d.left = Math.min(d.left, x);
    d.top = Math.min(d.top, y);
    d.right = Math.max(d.right, right);
    d.bottom = Math.max(d.bottom, bottom);
  }

  paint() {
    const d = this.dirty;
    if (!d || !this.fit) return;
    this.dirty = null;
    const shown = this.scale ? this.scale.scale(this.picture.data, this.shown.data, d) : d;
    this.context.putImageData(this.shown, 0, 0, shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top);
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
