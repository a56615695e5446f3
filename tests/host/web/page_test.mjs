// The page in headless Chromium, as a person uses it: each screen is the machine's
// cell for cell and ansilove's picture of it pixel for pixel; the viewer's keys, the
// touch keys and the offer to run again do what the PC's keys do.
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import {
  BIOS, ansilovePicture, canvasPicture, differingCells, differingPixels, launch, machineScreen, openPage, press,
  serve, shown, siteDirectory, waitForWait, waits,
} from "./page_support.mjs";

let server;
let browser;

before(async () => {
  server = await serve(siteDirectory());
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// The page's screen against the machine's after the same BIOS events.
async function expectMachineScreen(page, events, { pixels = true, scale = 1 } = {}) {
  const machine = machineScreen(events);
  const seen = await shown(page);
  assert.deepEqual(differingCells(seen.cells, machine.cells), [], `cells that differ after ${events.join(" ") || "no key"}`);
  assert.deepEqual(seen.cursor, machine.cursor, "the cursor");
  if (!pixels) return;
  const differing = differingPixels(await canvasPicture(page), ansilovePicture(machine.cells), scale, machine.cursor);
  assert.equal(differing.length, 0, `${differing.length} pixels differ from ansilove's, first at ${differing.slice(0, 5)}`);
}

describe("the three screens", () => {
  test("are the machine's cell for cell and ansilove's pixel for pixel, and the end keeps the cursor on row 20", async () => {
    const page = await openPage(browser, server.url);
    await expectMachineScreen(page, []);
    await press(page, " ");
    await expectMachineScreen(page, [BIOS.Space]);
    await press(page, "Escape");
    await expectMachineScreen(page, [BIOS.Space, BIOS.Escape]);
    const end = await shown(page);
    assert.equal(end.ended, true);
    assert.deepEqual(end.cursor, { row: 19, column: 0, visible: true });
    await page.close();
  });

  test("stay crisp at a larger integer scale", async () => {
    const page = await openPage(browser, server.url, { width: 1400, height: 900 });
    await expectMachineScreen(page, [], { scale: 2 });
    await page.close();
  });
});

describe("the viewer's keys", () => {
  test("Down, Page Down, Alt+F9, Alt+F2, Z and A move the document as on the PC", async () => {
    const page = await openPage(browser, server.url);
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
    const page = await openPage(browser, server.url);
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
    const page = await openPage(browser, server.url);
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

  test("a click gives the keys back to the screen", async () => {
    const page = await openPage(browser, server.url);
    await page.evaluate(() => document.activeElement.blur());
    await page.mouse.click(5, 5);
    assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
    await press(page, " ");
    await expectMachineScreen(page, [BIOS.Space], { pixels: false });
    await page.close();
  });

  test("on a touch screen, a tap leaves the intro and the on-screen keys move the document", async () => {
    const page = await browser.newPage();
    await page.emulate({
      viewport: { width: 800, height: 600, deviceScaleFactor: 1, isMobile: true, hasTouch: true },
      userAgent: await browser.userAgent(),
    });
    await page.goto(server.url);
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

  test("says so where the screen would be when the module cannot be loaded", async () => {
    const broken = mkdtempSync(join(tmpdir(), "qvxnfo-web-broken-"));
    cpSync(siteDirectory(), broken, { recursive: true, filter: (file) => !file.endsWith(".wasm") });
    const brokenServer = await serve(broken);
    try {
      const page = await browser.newPage();
      await page.goto(brokenServer.url);
      await page.waitForSelector("#status:not([hidden])", { timeout: 10000 });
      assert.match(await page.$eval("#status", (s) => s.textContent), /could not start.*Serve this folder over HTTP/s);
      await page.close();
    } finally {
      await brokenServer.close();
      rmSync(broken, { recursive: true, force: true });
    }
  });
});
