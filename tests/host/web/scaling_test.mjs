// The page's layout and scaling as the site holds them, in node: which rooms get whole
// device pixels and which the scaling by area, and that scaling against the tests' own
// working of it, whole and for a changed part alone.
import assert from "node:assert/strict";
import { test } from "node:test";
import { scaledPicture, siteModule } from "./page_support.mjs";

const { fitScreen } = await siteModule("layout.js");
const { AreaScale } = await siteModule("area_scale.js");
const { LOOKS } = await siteModule("geometry.js");

test("whole device pixels where they fill 90 % of what the room could show, else the room filled", () => {
  const cases = [
    // room (device pixels), look, exact, across, down, width, height
    [[640, 400], "8-dot", true, 1, 1, 640, 400],
    [[700, 440], "8-dot", true, 1, 1, 640, 400],  // 91 % of 700
    [[720, 460], "8-dot", false, 1.125, 1.125, 720, 450],  // 89 %
    [[1280, 1040], "8-dot", true, 2, 2, 1280, 800],
    [[1920, 1040], "8-dot", false, 2.6, 2.6, 1664, 1040],  // the height bounds it: 2 is 77 % of 2.6
    [[1170, 2200], "8-dot", false, 1170 / 640, 731 / 400, 1170, 731],  // a 390 px phone at 3x, upright
    [[360, 600], "8-dot", false, 0.5625, 0.5625, 360, 225],  // below one device pixel a pixel
    [[2200, 1620], "9-dot", true, 3, 4, 2160, 1600],
    [[1920, 1040], "9-dot", false, 1386 / 720, 1040 / 400, 1386, 1040],
    [[640, 1000], "9-dot", false, 640 / 720, 480 / 400, 640, 480],  // narrower across, taller down
    [[100, 50], "8-dot", false, 80 / 640, 50 / 400, 80, 50],
  ];
  for (const [[width, height], look, exact, across, down, screenWidth, screenHeight] of cases)
    assert.deepEqual(fitScreen(width, height, LOOKS[look]), { exact, across, down, width: screenWidth, height: screenHeight }, `${width} x ${height}, ${look}`);
});

// A picture of random pixels, RGBA.
function randomPicture(width, height, seed) {
  const data = new Uint8ClampedArray(width * height * 4);
  let state = seed;
  for (let i = 0; i < data.length; ++i) {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    data[i] = i % 4 === 3 ? 255 : state >>> 24;
  }
  return { width, height, data };
}

test("scaling by area is the average of what each pixel covers, whole and where a part changed", () => {
  for (const [width, height, toWidth, toHeight] of [[64, 40, 117, 73], [64, 40, 36, 22], [72, 40, 64, 48], [72, 40, 131, 177], [64, 40, 64, 40]]) {
    const picture = randomPicture(width, height, width * toWidth);
    const scale = new AreaScale(width, height, toWidth, toHeight);
    const scaled = new Uint8ClampedArray(toWidth * toHeight * 4);
    assert.deepEqual(scale.scale(picture.data, scaled, { left: 0, top: 0, right: width, bottom: height }),
      { left: 0, top: 0, right: toWidth, bottom: toHeight });
    const fit = { exact: false, width: toWidth, height: toHeight };
    assert.deepEqual(Buffer.from(scaled), scaledPicture(picture, fit).data, `${width} x ${height} to ${toWidth} x ${toHeight}`);
    // A cell's worth changed: what is scaled again is what a whole scaling gives.
    const changed = { left: 17, top: 9, right: 25, bottom: 25 };
    const other = randomPicture(width, height, 7);
    for (let y = changed.top; y < changed.bottom; ++y)
      for (let x = changed.left * 4; x < changed.right * 4; ++x) picture.data[y * width * 4 + x] = other.data[y * width * 4 + x];
    scale.scale(picture.data, scaled, changed);
    assert.deepEqual(Buffer.from(scaled), scaledPicture(picture, fit).data, `${width} x ${height} to ${toWidth} x ${toHeight}, a part changed`);
  }
});
