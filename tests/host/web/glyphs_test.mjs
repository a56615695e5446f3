// The page's glyphs against ansilove's font, the VGA's as the project's oracle draws
// it: every glyph the same but one. The VGA font in code page 865 draws Å (0x8F)
// with the ring apart from the letter and the bar a line lower (6 pixels); no screen
// of the program shows it.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { CELL_HEIGHT, CELL_WIDTH, COLUMNS, ROWS, ansilovePicture, siteDirectory } from "./page_support.mjs";

const KNOWN_DIFFERENT = [0x8f];

test("the glyphs are ansilove's but for the one the font draws otherwise", () => {
  const glyphs = readFileSync(join(siteDirectory(), "glyphs.bin"));
  assert.equal(glyphs.length, 256 * CELL_HEIGHT);
  // Every character once, bright white on black, from the top left.
  const cells = Buffer.alloc(COLUMNS * ROWS * 2);
  for (let i = 0; i < COLUMNS * ROWS; ++i) {
    cells[2 * i] = i < 256 ? i : 0x20;
    cells[2 * i + 1] = 0x0f;
  }
  const picture = ansilovePicture(cells);
  const differing = [];
  for (let character = 0; character < 256; ++character) {
    const x0 = (character % COLUMNS) * CELL_WIDTH;
    const y0 = Math.floor(character / COLUMNS) * CELL_HEIGHT;
    let same = true;
    for (let line = 0; line < CELL_HEIGHT; ++line) {
      for (let x = 0; x < CELL_WIDTH; ++x) {
        const lit = picture.data[((y0 + line) * picture.width + x0 + x) * 4] !== 0;
        same &&= lit === ((glyphs[character * CELL_HEIGHT + line] & (0x80 >> x)) !== 0);
      }
    }
    if (!same) differing.push(character);
  }
  assert.deepEqual(differing, KNOWN_DIFFERENT);
});
