// The screen as text, over the canvas: one line per row of cells, in the glyphs of
// code page 437, so that a screen reader can read it, the browser's find can find it
// and a person can select and copy it. The characters are invisible; each takes one
// cell's width, so that a selection covers the cells it names.
//
// Rows that moved keep their elements: the layer is a live region that announces
// what is added, so when the viewer's window moves a line only the line that came
// into view is read. What a row says is row_speech.js's; a picture made of blocks is
// read as one image, by its name and its description.
import { CELL_HEIGHT, COLUMNS, ROWS } from "./geometry.js";
import { isBlock, rowElement } from "./row_speech.js";

export class TextLayer {
  static UNKNOWN_PICTURE = "Picture in block characters";

  // `pictures`: the program's, each { name, description, rows }, its rows' text as
  // shown, by which a picture on the screen is known; `descriptions`: where the
  // pictures' descriptions are kept for a reader, out of the screen's text.
  constructor(element, glyphs, pictures, descriptions, cellWidth) {
    this.element = element;
    this.glyphs = glyphs;  // the 256 characters' glyphs as strings; blank for 0x00
    this.rows = [];        // each row's text, as shown
    this.pictures = pictures.map((picture, i) => {
      const description = document.createElement("p");
      description.id = `picture-${i}`;
      description.textContent = picture.description;
      descriptions.append(description);
      return { name: picture.name, id: description.id, rows: new Set(picture.rows.map((row) => row.trim())) };
    });
    this.setCellWidth(cellWidth);
  }

  setCellWidth(cellWidth) {
    TextLayer.fitFont(this.element, cellWidth);
  }

  // The layer's font at the size whose line is a cell high, spaced to a cell's width a
  // character: a selection's box is then the cells' own.
  static fitFont(element, cellWidth) {
    const context = document.createElement("canvas").getContext("2d");
    const family = getComputedStyle(element).fontFamily;
    context.font = `${CELL_HEIGHT}px ${family}`;
    const line = context.measureText("M");
    const size = (CELL_HEIGHT * CELL_HEIGHT) / (line.fontBoundingBoxAscent + line.fontBoundingBoxDescent);
    context.font = `${size}px ${family}`;
    const advance = context.measureText("M".repeat(80)).width / 80;
    element.style.fontSize = `${size}px`;
    element.style.letterSpacing = `${cellWidth - advance}px`;
  }

  static rowText(cells, row, glyphs) {
    let text = "";
    for (let column = 0; column < COLUMNS; ++column) text += glyphs[cells[(row * COLUMNS + column) * 2]];
    return text.replace(/ +$/, "");
  }

  // How many rows the new screen is the old one moved up by (down when negative):
  // the move that keeps the most rows with text, or 0.
  static shiftOf(before, after) {
    let best = 0;
    let bestKept = 0;
    for (let shift = 1 - before.length; shift < before.length; ++shift) {
      let kept = 0;
      for (let row = 0; row < after.length; ++row) {
        const from = row + shift;
        if (from >= 0 && from < before.length && after[row] !== "" && after[row] === before[from]) ++kept;
      }
      if (kept > bestKept || (kept === bestKept && shift === 0)) {
        best = shift;
        bestKept = kept;
      }
    }
    return best;
  }

  present(cells) {
    const after = [];
    for (let row = 0; row < ROWS; ++row) after.push(TextLayer.rowText(cells, row, this.glyphs));
    const before = this.rows;
    if (before.length === ROWS && after.every((text, row) => text === before[row])) return;
    const old = [...this.element.children];
    const shift = before.length === ROWS ? TextLayer.shiftOf(before, after) : 0;
    const kept = new Set();
    let lastKept = -1;  // kept rows keep their order, so that none is moved
    const elements = after.map((text, row) => {
      // A blank row stays where it is; a row of text moves with the others.
      for (const from of text === "" ? [row, row + shift] : [row + shift]) {
        if (from > lastKept && old[from] && before[from] === text) {
          kept.add(old[from]);
          lastKept = from;
          return old[from];
        }
      }
      return rowElement(text);
    });
    for (const element of old) if (!kept.has(element)) element.remove();
    // Kept rows stay in their order; the new ones go in around them.
    let next = null;
    for (let row = ROWS - 1; row >= 0; --row) {
      if (!kept.has(elements[row])) this.element.insertBefore(elements[row], next);
      next = elements[row];
    }
    this.rows = after;
    this.describePictures();
  }

  // Each run of rows drawn with blocks is one picture: its first row is read as the
  // picture's description, and the rest not at all.
  describePictures() {
    const rows = this.rows;
    const elements = this.element.children;
    for (let row = 0; row < rows.length;) {
      if (![...rows[row]].some(isBlock)) {
        TextLayer.setPictureRow(elements[row], null, false);
        ++row;
        continue;
      }
      let last = row;
      while (last + 1 < rows.length && [...rows[last + 1]].some(isBlock)) ++last;
      const shown = rows.slice(row, last + 1).map((text) => text.trim());
      const picture = this.pictures.find((p) => shown.some((text) => p.rows.has(text)));
      const first = picture ? { name: picture.name, description: picture.id } : { name: TextLayer.UNKNOWN_PICTURE };
      for (let r = row; r <= last; ++r) TextLayer.setPictureRow(elements[r], r === row ? first : null, true);
      row = last + 1;
    }
  }

  // `picture`: { name, description (its element's id) } for a picture's first row;
  // a picture's later rows are hidden, and a row of text is left as it is.
  static setPictureRow(element, picture, inPicture) {
    const attributes = !inPicture ? {} : !picture ? { "aria-hidden": "true" }
      : { role: "img", "aria-label": picture.name, "aria-describedby": picture.description };
    for (const name of ["role", "aria-label", "aria-describedby", "aria-hidden"]) {
      if (attributes[name] === undefined) {
        if (element.hasAttribute(name)) element.removeAttribute(name);
      } else if (element.getAttribute(name) !== attributes[name]) {
        element.setAttribute(name, attributes[name]);
      }
    }
  }

  // The pictures as read, top to bottom, each its name and description: for the tests.
  descriptions() {
    return [...this.element.children].filter((e) => e.getAttribute("role") === "img").map((e) => ({
      name: e.getAttribute("aria-label"),
      description: document.getElementById(e.getAttribute("aria-describedby"))?.textContent ?? null,
    }));
  }
}

