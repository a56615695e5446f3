// The page in headless Chromium, as a person uses it: each screen is the machine's
// cell for cell and ansilove's picture of it pixel for pixel, and its text the
// machine's rows; the viewer's keys, the touch keys and the offer to run again do
// what the PC's keys do; the text is there to read aloud and to select; a page left
// alone stops blinking; a page that cannot start says why.
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, test } from "node:test";
import { PNG } from "pngjs";
import {
  BIOS, ansilovePicture, canvasPicture, cursorCell, differingPixels, expectMachineScreen, machineScreen, openPage, press,
  serve, sharedBrowser, shown, siteDirectory, waitForWait, waits,
} from "./page_support.mjs";

const shared = sharedBrowser();


describe("the three screens", () => {
  test("are the machine's cell for cell and ansilove's pixel for pixel, and the end keeps the cursor on row 20", async () => {
    const page = await openPage(shared.browser, shared.server.url);
    await expectMachineScreen(page, []);
    await press(page, " ");
    await expectMachineScreen(page, [BIOS.Space]);
    await press(page, "Escape");
    await expectMachineScreen(page, [BIOS.Space, BIOS.Escape]);
    const end = await shown(page);
    assert.equal(end.ended, true);
    assert.deepEqual(end.cursor, { row: 19, column: 0, top: 13, bottom: 14 }, "the underline, on row 20");
    await page.close();
  });

  test("stay crisp at a larger whole scale, and fill a window no whole scale fills near enough, scaled by area", async () => {
    for (const [viewport, fit] of [[{ width: 1400, height: 900 }, { exact: true, across: 2 }], [{ width: 800, height: 600 }, { exact: false, across: 1.25 }]]) {
      const page = await openPage(shared.browser, shared.server.url, viewport);
      const { exact, across } = await page.evaluate(() => qvxnfoProbes.fit);
      assert.deepEqual({ exact, across }, fit);
      await expectMachineScreen(page, []);
      await press(page, " ");
      await expectMachineScreen(page, [BIOS.Space]);
      await page.close();
    }
  });
});

describe("the 9-dot look", () => {
  test("is ansilove's 9-dot picture of each screen pixel for pixel before the stretch, at 4:3 by whole device pixels where they fit", async () => {
    const page = await openPage(shared.browser, `${shared.server.url}?look=9-dot`, { width: 1100, height: 850, ratio: 2 });
    // 3 device pixels across and 4 down a pixel: 2160 x 1600, 1.2 % off 4:3.
    assert.deepEqual(await page.evaluate(() => qvxnfoProbes.fit), { exact: true, across: 3, down: 4, width: 2160, height: 1600 });
    const events = [];
    for (const key of [null, " ", "Escape"]) {
      if (key) {
        await press(page, key);
        events.push(key === " " ? BIOS.Space : BIOS.Escape);
      }
      const machine = machineScreen(events);
      const expected = ansilovePicture(machine.cells, { bits: 9 });
      const picture = await page.evaluate(() => qvxnfoProbes.picture());
      const differing = differingPixels(picture, expected, cursorCell(machine.cursor, { exact: true, across: 1, down: 1 }, 9));
      assert.equal(differing.length, 0, `${differing.length} pixels differ after ${events}, first at ${differing.slice(0, 5)}`);
      await expectMachineScreen(page, events);
    }
    await page.close();
  });

  test("is chosen by its control, remembered for the next visit and carried by the address; the link's choice wins", async () => {
    const page = await openPage(shared.browser, shared.server.url);
    assert.equal(await page.evaluate(() => qvxnfoProbes.look), "8-dot");
    await press(page, " ");
    await page.click("#vga-look");
    assert.equal(await page.evaluate(() => qvxnfoProbes.look), "9-dot");
    assert.equal(await page.evaluate(() => document.activeElement.id), "screen", "the keys stay with the screen");
    assert.match(page.url(), /[?&]look=9-dot/);
    await expectMachineScreen(page, [BIOS.Space]);
    await press(page, "ArrowDown");
    await expectMachineScreen(page, [BIOS.Space, BIOS.ArrowDown]);
    await page.goto(shared.server.url);
    await waitForWait(page, 0);
    assert.equal(await page.evaluate(() => qvxnfoProbes.look), "9-dot", "remembered");
    assert.equal(await page.$eval("#vga-look", (box) => box.checked), true);
    await page.goto(`${shared.server.url}?look=8-dot`);
    await waitForWait(page, 0);
    assert.equal(await page.evaluate(() => qvxnfoProbes.look), "8-dot", "the link's");
    await expectMachineScreen(page, []);
    await page.evaluate(() => localStorage.clear());
    await page.close();
  });
});

describe("the viewer's keys", () => {
  test("Down, Page Down, Alt+F9, Alt+F2, Z and A move the document as on the PC", async () => {
    const page = await openPage(shared.browser, shared.server.url);
    const events = [BIOS.Space];
    await press(page, " ");
    const keys = [
      ["ArrowDown", BIOS.ArrowDown], ["PageDown", BIOS.PageDown], ["F9", BIOS.AltF9, true],
      ["PageDown", BIOS.PageDown], ["F2", BIOS.AltF2, true], ["z", BIOS.z], ["z", BIOS.z], ["a", BIOS.a],
    ];
    for (const [key, event, alt] of keys) {
      await press(page, key, { alt });
      events.push(event);
      await expectMachineScreen(page, events, { pixels: false });
    }
    await press(page, "Escape");
    await expectMachineScreen(page, [...events, BIOS.Escape], { pixels: false });
    await page.close();
  });

  test("Escape and Down typed in one go are two keys, not Alt+Down", async () => {
    const page = await openPage(shared.browser, shared.server.url);
    await press(page, " ");
    const before = await waits(page);
    await page.evaluate(() => {
      for (const key of ["Escape", "ArrowDown"])
        document.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));
    });
    await waitForWait(page, before);
    await expectMachineScreen(page, [BIOS.Space, BIOS.Escape], { pixels: false });
    await page.close();
  });
});

describe("the page around the screen", () => {
  test("offers to run again after the end, and the run starts afresh", async () => {
    const page = await openPage(shared.browser, shared.server.url);
    await press(page, " ");
    await press(page, "Escape");
    assert.equal(await page.$eval("#run-again", (b) => b.hidden), false);
    const before = await waits(page);
    await page.click("#run-again");
    await waitForWait(page, before);
    assert.equal(await page.$eval("#run-again", (b) => b.hidden), true);
    await expectMachineScreen(page, [], { pixels: false });
    await press(page, " ");
    await expectMachineScreen(page, [BIOS.Space], { pixels: false });
    await page.close();
  });

  test("leaves find and, with text selected, copy to the browser", async () => {
    const page = await openPage(shared.browser, shared.server.url);
    await page.evaluate(() => getSelection().selectAllChildren(document.getElementById("text").children[10]));
    for (const key of ["f", "c", "Insert"]) {
      await page.keyboard.down("Control");
      await page.keyboard.press(key);
      await page.keyboard.up("Control");
    }
    await new Promise((resolve) => setTimeout(resolve, 200));
    await expectMachineScreen(page, [], { pixels: false });  // still the intro: no key reached it
    // With nothing selected, Ctrl+C is the program's key, as on the PC.
    await page.evaluate(() => getSelection().removeAllRanges());
    await page.keyboard.down("Control");
    await press(page, "c");
    await page.keyboard.up("Control");
    await expectMachineScreen(page, ["03:2e"], { pixels: false });
    await page.close();
  });

  test("fetches all its modules from its head at once, the ones it imports and no more", async () => {
    const page = await openPage(shared.browser, shared.server.url);
    const { preloaded, loaded } = await page.evaluate(() => ({
      preloaded: [...document.querySelectorAll("link[rel=modulepreload]")].map((link) => link.href).sort(),
      loaded: performance.getEntriesByType("resource").map((entry) => entry.name)
        .filter((name) => name.endsWith(".js") && !name.endsWith("/qvxnfo.js")).sort(),
    }));
    assert.deepEqual(preloaded, loaded);
    await page.close();
  });

  test("a click gives the keys back to the screen", async () => {
    const page = await openPage(shared.browser, shared.server.url);
    await page.evaluate(() => document.activeElement.blur());
    await page.mouse.click(5, 5);
    assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
    await press(page, " ");
    await expectMachineScreen(page, [BIOS.Space], { pixels: false });
    await page.close();
  });

  test("on a touch screen, a tap leaves the intro and the on-screen keys move the document", async () => {
    const page = await shared.browser.newPage();
    await page.emulate({
      viewport: { width: 800, height: 600, deviceScaleFactor: 1, isMobile: true, hasTouch: true },
      userAgent: await shared.browser.userAgent(),
    });
    await page.goto(shared.server.url);
    await waitForWait(page, 0);
    assert.equal(await page.$eval("#touch-keys", (k) => k.hidden), false);
    let before = await waits(page);
    await page.tap("#screen");
    await waitForWait(page, before);
    const events = [BIOS.Space];
    await expectMachineScreen(page, events, { pixels: false });
    for (const [button, event] of [["Down", BIOS.ArrowDown], ["PgDn", BIOS.PageDown], ["Esc", BIOS.Escape]]) {
      before = await waits(page);
      const [handle] = await page.$$(`xpath/.//button[text()="${button}" or @aria-label="${button}"]`);
      await handle.tap();
      await waitForWait(page, before);
      events.push(event);
      await expectMachineScreen(page, events, { pixels: false });
    }
    await page.close();
  });

  // A copy of the folder with one file missing or spoilt, and the page's first words.
  const BROKEN = [
    ["the program missing", (dir) => rmSync(join(dir, "qvxnfo.wasm")),
      /^qvxnfo could not start: qvxnfo\.wasm, the program, did not load \(the server answered 404 Not Found\)\. Reload the page\./],
    ["the program damaged", (dir) => writeFileSync(join(dir, "qvxnfo.wasm"), readFileSync(join(dir, "qvxnfo.wasm")).subarray(0, 1000)),
      /^qvxnfo could not start: qvxnfo\.wasm, the program, did not load \(.+\)\. The file is damaged/],
    ["the font missing", (dir) => rmSync(join(dir, "glyphs.bin")),
      /^qvxnfo could not start: glyphs\.bin, the screen's font, did not load \(the server answered 404 Not Found\)/],
    ["the loader missing", (dir) => rmSync(join(dir, "qvxnfo.js")),
      /^qvxnfo could not start: qvxnfo\.js, its loader, did not load\. Reload the page\./],
    ["a module of the page missing", (dir) => rmSync(join(dir, "text_layer.js")),
      /^qvxnfo could not start: page\.js, the page's scripts, did not load\. Reload the page\./],
    ["a module of the page damaged", (dir) => writeFileSync(join(dir, "text_layer.js"), readFileSync(join(dir, "text_layer.js")).subarray(0, 500)),
      /^qvxnfo could not start: page\.js, the page's scripts, did not load \(.+\)\. The file is damaged/],
    ["the page's words for a failure missing too", (dir) => ["text_layer.js", "load_failure.js"].forEach((f) => rmSync(join(dir, f))),
      /^qvxnfo could not start: its scripts did not load\. Reload the page\.$/],
  ];
  for (const [name, spoil, message] of BROKEN) {
    test(`says what did not load and what to do, with ${name}`, async () => {
      const broken = mkdtempSync(join(tmpdir(), "qvxnfo-web-broken-"));
      cpSync(siteDirectory(), broken, { recursive: true });
      spoil(broken);
      const brokenServer = await serve(broken);
      try {
        const page = await shared.browser.newPage();
        await page.goto(brokenServer.url);
        await page.waitForSelector("#status:not([hidden])", { timeout: 10000 });
        const said = await page.$eval("#status", (s) => s.textContent);
        assert.match(said, message);
        assert.doesNotMatch(said, /ASSERTIONS|Aborted/, "emscripten's own words");
        assert.equal(await page.$eval("#room", (r) => r.hidden), true, "no black screen beside it");
        await page.close();
      } finally {
        await brokenServer.close();
        rmSync(broken, { recursive: true, force: true });
      }
    });
  }

});

describe("the screen's text", () => {
  test("is read as words: the frames' lines unsaid, each picture by its description, the signature as text", async () => {
    const page = await openPage(shared.browser, shared.server.url);
    const spoken = async () => {
      const lines = [];
      const walk = (node) => {
        if (node.name && node.role !== "RootWebArea") lines.push(node.name);
        for (const child of node.children ?? []) walk(child);
      };
      walk(await page.accessibility.snapshot({ root: await page.$("#text"), interestingOnly: false }));
      return lines.join("\n");
    };
    const DRAWING = /[\u2500-\u259f\u2219\u00b7\u25a0]/;
    // Each picture by the name and the description the program gives it beside its art.
    const screens = [
      [[], ["The tag QVX in large block letters"], []],
      [[" "], ["The tag QVX in tall block letters"], ["Halcyonide", "Programming", "Team", "PRESENTS", "Credits", "Vellix-Cairn [QVX]", "Release Date"]],
      [[" ", "ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown"], ["The tag QVX in tall block letters"], ["Credits"]],
      [[" ", "PageDown"], [], ["This is an update from the previous releases version", "qVx Board Sites"]],
      [[" ", "Escape"], ["The tag QVX in slanted block letters"], ["QVX Scrollux Viewer - Coded by Zerko [qVx]"]],
    ];
    for (const [keys, names, words] of screens) {
      if (keys.length > 0) await page.reload();
      await waitForWait(page, 0);
      for (const key of keys) await press(page, key);
      const pictures = (await shown(page)).pictures;
      assert.deepEqual(pictures.map((p) => p.name), names, `the pictures after ${keys}`);
      for (const picture of pictures) assert.match(picture.description, /^The .{60,}\.$/, `${picture.name} described`);
      const said = await spoken();
      assert.doesNotMatch(said, DRAWING, `nothing that draws is said after ${keys}`);
      for (const name of names) assert.ok(said.includes(name), `"${name}" said`);
      for (const word of words) assert.ok(said.includes(word), `"${word}" said after ${keys}: ${said}`);
    }
    await page.close();
  });

  test("announces only the line that comes into view when the viewer moves a line", async () => {
    const page = await openPage(shared.browser, shared.server.url);
    await press(page, " ");
    await page.evaluate(() => {
      window.added = [];
      new MutationObserver((records) => {
        for (const record of records) for (const node of record.addedNodes) window.added.push(node.textContent);
      }).observe(document.getElementById("text"), { childList: true });
    });
    await press(page, "ArrowDown");
    const rows = (await shown(page)).rows;
    assert.deepEqual(await page.evaluate(() => window.added), [rows[22]], "the new bottom line, and nothing else");
    await page.evaluate(() => { window.added = []; });
    await press(page, "ArrowUp");
    assert.deepEqual(await page.evaluate(() => window.added), [(await shown(page)).rows[0]], "the new top line only");
    await page.close();
  });

  test("a selection covers the cells it names, and copies their text, in either look", async () => {
    for (const [viewport, look] of [[{ width: 680, height: 480 }, "8-dot"], [{ width: 1400, height: 900 }, "8-dot"], [{ width: 800, height: 600 }, "9-dot"]]) {
      const page = await openPage(shared.browser, `${shared.server.url}?look=${look}`, viewport);
      await press(page, " ");
      // Row 16, "Author<s>" and what follows it up to the name: columns 13 to 39.
      const { selected, box, cells } = await page.evaluate(() => {
        const row = document.getElementById("text").children[15];
        const range = document.createRange();
        const start = 12;
        const end = 39;
        let offset = 0;
        for (const node of [...row.childNodes].flatMap((n) => (n.nodeType === 3 ? [n] : [...n.childNodes]))) {
          const length = node.textContent.length;
          if (start >= offset && start <= offset + length) range.setStart(node, start - offset);
          if (end >= offset && end <= offset + length) range.setEnd(node, end - offset);
          offset += length;
        }
        getSelection().removeAllRanges();
        getSelection().addRange(range);
        const canvas = document.getElementById("screen").getBoundingClientRect();
        const cell = canvas.width / 80;  // either look: the canvas is 80 cells wide
        return {
          selected: getSelection().toString(),
          box: range.getBoundingClientRect().toJSON(),
          cells: { left: canvas.left + start * cell, right: canvas.left + end * cell, top: canvas.top + 15 * (canvas.height / 25), bottom: canvas.top + 16 * (canvas.height / 25) },
        };
      });
      assert.equal(selected, (await shown(page)).rows[15].slice(12, 39));
      for (const side of ["left", "right", "top", "bottom"])
        assert.ok(Math.abs(box[side] - cells[side]) <= 1, `the selection's ${side} at ${box[side]}, the cells' at ${cells[side]}`);
      await page.close();
    }
  });
});

describe("a page left alone", () => {
  test("blinks the cursor alone, drawing nothing on the canvas, and stops, shown steady, until a key", async () => {
    const page = await openPage(shared.browser, shared.server.url);
    await press(page, " ");
    await press(page, "Escape");
    assert.deepEqual((await shown(page)).blinking, ["cursor"]);
    // Some blinks' worth of pictures of the screen (a blink is 114 ms), with the
    // canvas watched meanwhile: every pixel that changes is the cursor's cell's.
    await page.evaluate(() => {
      window.canvasCalls = [];
      const context = CanvasRenderingContext2D.prototype;
      for (const name of ["putImageData", "drawImage", "fillRect", "clearRect"]) {
        const call = context[name];
        context[name] = function (...args) {
          window.canvasCalls.push(name);
          return call.apply(this, args);
        };
      }
    });
    const box = await page.evaluate(() => document.getElementById("screen").getBoundingClientRect().toJSON());
    const pictures = [];
    for (let i = 0; i < 10; ++i) {
      pictures.push(PNG.sync.read(Buffer.from(await page.screenshot({ type: "png", clip: box }))));
      await new Promise((resolve) => setTimeout(resolve, 70));
    }
    assert.deepEqual(await page.evaluate(() => window.canvasCalls), [], "nothing drawn on the canvas");
    const changed = new Set();
    for (const picture of pictures.slice(1)) {
      for (let i = 0; i < picture.data.length; i += 4)
        if (picture.data.readUInt32BE(i) !== pictures[0].data.readUInt32BE(i)) changed.add(i / 4);
    }
    assert.ok(changed.size > 0, "the cursor blinks");
    const cell = { left: 0, top: 19 * 16, right: 8, bottom: 20 * 16 };  // row 20, column 1
    const outside = [...changed].map((i) => [i % pictures[0].width, Math.floor(i / pictures[0].width)])
      .filter(([x, y]) => x < cell.left || x >= cell.right || y < cell.top || y >= cell.bottom);
    assert.deepEqual(outside.slice(0, 5), [], "pixels that changed outside the cursor's cell");
    // As if the timeout were over: the next input finds it so.
    await page.evaluate(() => qvxnfoProbes.setBlinkTimeout(300));
    await page.keyboard.press("Shift");  // any key, which the ended run does not take
    await page.waitForFunction(() => qvxnfoProbes.shown().blinking.length === 0, { timeout: 5000 });
    // Steady means shown: the cursor is there, as ansilove has no cursor.
    const machine = machineScreen([BIOS.Space, BIOS.Escape]);
    const picture = await canvasPicture(page);
    const cursorLine = (machine.cursor.row * 16 + 14) * picture.width;  // the underline's lower line
    assert.equal(picture.data[cursorLine * 4], 0xaa, "the cursor shown, in the cell's light grey");
    await page.keyboard.press("Shift");
    assert.deepEqual((await shown(page)).blinking, ["cursor"], "a key starts it again");
    await page.close();
  });

  test("while hidden, the cursor does not blink and the program is not woken", async () => {
    const page = await openPage(shared.browser, shared.server.url);
    await press(page, " ");
    const hide = (hidden) => page.evaluate((hidden) => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    await hide(true);
    const before = await waits(page);
    await new Promise((resolve) => setTimeout(resolve, 1200));
    assert.equal(await waits(page), before, "no idle wake-ups while hidden");
    await hide(false);
    await waitForWait(page, before);
    // A key while hidden is still a key.
    await hide(true);
    await press(page, "ArrowDown");
    await expectMachineScreen(page, [BIOS.Space, BIOS.ArrowDown], { pixels: false });
    await page.close();
  });
});
