// The page to a person who does not see it, or not well: axe-core finds nothing at
// WCAG 2.2 AA on any screen, at 320 CSS pixels or at 400 % zoom; a skip link takes
// the keyboard past the intro to the document; Tab leaves the screen; and each row
// says its words in order, the frames' decoration silent.
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { describe, test } from "node:test";
import { BIOS, expectMachineScreen, openPage, press, sharedBrowser, shown, waitForWait, waits } from "./page_support.mjs";

const shared = sharedBrowser();
const AXE = createRequire(import.meta.url).resolve("axe-core/axe.min.js");
// WCAG 2.2 at A and AA, and axe's own best practice besides (a heading, landmarks).
const AA = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22a", "wcag22aa", "best-practice"];

// What axe can only flag for a person to look at, and what was looked at.
const REVIEWED = {
  // The text over the canvas is transparent by design, there to be read aloud, found
  // and selected; what is seen is the canvas, the PC's own colours. Its text in light
  // grey or bright white on black and blue passes 4.5:1; the closing signature's
  // shades from dark grey up, and the frames' dots, are part of the pictures.
  "color-contrast": "the screen's text layer, transparent over the canvas",
};

const SCREENS = [["the intro", []], ["the viewer", [" "]], ["the closing screen", [" ", "Escape"]]];
const VIEWPORTS = [
  ["320 CSS pixels wide", { width: 320, height: 568 }],
  ["400 % zoom of a 1280 x 1024 window", { width: 320, height: 256, ratio: 4 }],
];

describe("axe-core at WCAG 2.2 AA", () => {
  for (const [name, viewport] of VIEWPORTS) {
    test(`finds nothing on any screen at ${name}`, async () => {
      const page = await openPage(shared.browser, shared.server.url, viewport);
      for (const [screen, keys] of SCREENS) {
        for (const key of keys) await press(page, key);
        await page.addScriptTag({ path: AXE });
        const { violations, incomplete } = await page.evaluate((tags) => axe.run(document, { runOnly: { type: "tag", values: tags } }), AA);
        assert.deepEqual(violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(" ")}`), [], `on ${screen}`);
        const unreviewed = incomplete.filter((rule) => !REVIEWED[rule.id]).map((rule) => rule.id);
        assert.deepEqual(unreviewed, [], `on ${screen}: to look at by hand, then note in REVIEWED`);
        await page.reload();
        await waitForWait(page, 0);
      }
      await page.close();
    });
  }
});

describe("the keyboard", () => {
  test("comes first to a skip link, which leaves the intro and gives the document's text the focus", async () => {
    const page = await openPage(shared.browser, shared.server.url);
    await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    await page.keyboard.up("Shift");
    const link = await page.evaluate(() => {
      const box = document.activeElement.getBoundingClientRect();
      return { id: document.activeElement.id, inView: box.top >= 0 && box.left >= 0 && box.bottom <= innerHeight };
    });
    assert.deepEqual(link, { id: "skip", inView: true }, "the skip link, shown once it has the focus");
    const before = await waits(page);
    await page.keyboard.press("Enter");
    await waitForWait(page, before);
    await expectMachineScreen(page, [BIOS.Space], { pixels: false });
    assert.equal(await page.evaluate(() => document.activeElement.id), "text");
    // The keys still reach the program from there.
    await press(page, "ArrowDown");
    await expectMachineScreen(page, [BIOS.Space, BIOS.ArrowDown], { pixels: false });
    await page.close();
  });

  test("leaves the screen with Tab for the page's controls, and the program is not given it", async () => {
    const page = await openPage(shared.browser, shared.server.url);
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.id), "vga-look");
    await page.keyboard.press("Space");
    assert.equal(await page.evaluate(() => qvxnfoProbes.look), "9-dot", "the control's own key");
    await new Promise((resolve) => setTimeout(resolve, 200));
    await expectMachineScreen(page, [], { pixels: false });  // still the intro: no key reached it
    await page.evaluate(() => localStorage.clear());
    await page.close();
  });
});

// Each row of the screen's text as a screen reader says it: a picture's first row by
// its name, its other rows not at all, a row of text by its words.
async function spokenRows(page) {
  const rows = [];
  for (const row of await page.$$("#text > div")) {
    const node = await page.accessibility.snapshot({ root: row, interestingOnly: false });
    const words = [];
    const walk = (n) => {
      if (n.role === "StaticText") words.push(n.name);
      for (const child of n.children ?? []) walk(child);
    };
    if (node?.role === "image") rows.push(`image: ${node.name}`);
    else if (node) {
      walk(node);
      rows.push(words.join("").replace(/\s+/g, " ").trim());
    } else {
      rows.push(null);  // not there to a reader at all
    }
  }
  return rows;
}

describe("the screen's text, read", () => {
  test("says each row's words in order, each picture once as an image, the frames' decoration silent", async () => {
    const page = await openPage(shared.browser, shared.server.url);
    // Screen rows (from 0) and what they say.
    const screens = [
      [[" "], [
        [0, "image: The tag QVX in tall block letters"], [1, null], [9, null],
        [10, "Halcyonide Programming Team"], [11, "PRESENTS"], [12, "Vellix-Cairn [QVX]"], [13, "Credits"],
        [15, "Author<s> Zerko"], [18, "Z.E.P.H. Version v1.o1"], [19, "Release Date o3 14 1995"], [20, "Beta Test Rating"],
        [21, ""], [22, "Release Notes"],
      ]],
      [[" ", "PageDown"], [
        [1, ""], [6, "rather than KRYL. No big deal, this one just runs smoother and"],
        [7, "includes a few extra options that the old one was lacking."], [10, "Beta Testing"],
        [14, "Found a bug? Leave Zerko a note at The Copper Anchor."],
        [19, "The Copper Anchor [6o9] WHQ"], [20, "Silent Waterwheel [7i2] KoR.VANE EHQ"], [21, "TOR MEKA WHQ"],
      ]],
      [[" ", "Escape"], [[1, "image: The tag QVX in slanted block letters"], [2, null], [15, "QVX Scrollux Viewer - Coded by Zerko [qVx]"]]],
    ];
    for (const [keys, expected] of screens) {
      await page.reload();
      await waitForWait(page, 0);
      for (const key of keys) await press(page, key);
      const said = await spokenRows(page);
      for (const [row, words] of expected) assert.equal(said[row], words, `row ${row + 1} after ${keys}`);
      // And the screen's rows are all there to find and copy, decoration and all.
      assert.deepEqual((await shown(page)).rows.length, 25);
    }
    await page.close();
  });
});
