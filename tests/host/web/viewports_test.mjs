// The page on phones, upright and on their side: the whole screen in view with no
// sideways scroll, at whole device pixels where they fill the room near enough and
// scaled by area to fill it where they do not, in either look, its text the
// machine's rows, and the wheel and the finger moving the viewer as its Up and Down
// keys do.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import {
  BIOS, expectMachineScreen, machineScreen, openPage, press, sharedBrowser, shown, waitForWait, waits,
} from "./page_support.mjs";

const shared = sharedBrowser();

// CSS pixels, device pixels per CSS pixel, and the screen each look is shown at:
// device pixels across, and whether by whole device pixels a PC pixel.
const VIEWPORTS = [
  { name: "320 x 568 at 2x, the narrowest, one device pixel each exactly", width: 320, height: 568, ratio: 2,
    "8-dot": { exact: true, width: 640 }, "9-dot": { exact: false, width: 640 } },
  { name: "360 x 640 at 1x, too narrow for one device pixel each", width: 360, height: 640, ratio: 1,
    "8-dot": { exact: false, width: 360 }, "9-dot": { exact: false, width: 360 } },
  { name: "390 x 844 at 3x, where one device pixel each fills 55 % of the width", width: 390, height: 844, ratio: 3,
    "8-dot": { exact: false, width: 1170 }, "9-dot": { exact: false, width: 1170 } },
  { name: "412 x 915 at 2.625x", width: 412, height: 915, ratio: 2.625,
    "8-dot": { exact: false, width: 1081 }, "9-dot": { exact: false, width: 1081 } },
  { name: "844 x 390 at 3x, on its side", width: 844, height: 390, ratio: 3,
    "8-dot": { exact: false, width: 1656 }, "9-dot": { exact: false, width: 1380 } },
];

async function openPhone(viewport, look = "8-dot") {
  const page = await shared.browser.newPage();
  await page.emulate({
    viewport: { width: viewport.width, height: viewport.height, deviceScaleFactor: viewport.ratio, isMobile: true, hasTouch: true },
    userAgent: await shared.browser.userAgent(),
  });
  await page.goto(`${shared.server.url}?look=${look}`);
  await waitForWait(page, 0);
  return page;
}


// Everything the person needs is inside the window, and nothing is wider than it.
async function expectInView(page, viewport) {
  const layout = await page.evaluate(() => {
    const inside = (id) => {
      const box = document.getElementById(id).getBoundingClientRect();
      return box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight;
    };
    return {
      width: innerWidth, scrollWidth: document.documentElement.scrollWidth, scrollHeight: document.documentElement.scrollHeight,
      height: innerHeight, screen: inside("screen"), keys: inside("touch-keys"),
    };
  });
  assert.equal(layout.width, viewport.width, "the window's width as the page measures it");
  assert.ok(layout.scrollWidth <= layout.width, `no sideways scroll: ${layout.scrollWidth} wide in ${layout.width}`);
  assert.ok(layout.scrollHeight <= layout.height, `no scroll down: ${layout.scrollHeight} high in ${layout.height}`);
  assert.ok(layout.screen, "the whole screen in the window");
  assert.ok(layout.keys, "the on-screen keys in the window");
}

// The screen takes at least 90 % of the room's width or of its height, whichever
// bounds it.
async function expectFilled(page, fit) {
  const room = await page.evaluate(() => {
    const box = document.getElementById("room").getBoundingClientRect();
    return { width: Math.floor(box.width * devicePixelRatio), height: Math.floor(box.height * devicePixelRatio) };
  });
  const filled = Math.max(fit.width / room.width, fit.height / room.height);
  assert.ok(filled >= 0.9, `${fit.width} x ${fit.height} in a room of ${room.width} x ${room.height}`);
}

// A finger on the screen's middle, travelling up (down where negative) `rows` rows
// and half a row more, in `steps` moves `msApart`, let go `heldMs` after the last.
// A finger that stops before it lets go flings nothing; one that lets go moving does.
// Each touch carries the time it is meant to happen at, so that the page sees the same
// finger however long the browser takes to get each one.
async function swipe(page, rows, { steps = 12, msApart = 40, heldMs = 150 } = {}) {
  const box = await page.evaluate(() => document.getElementById("screen").getBoundingClientRect().toJSON());
  const rowHeight = box.height / 25;
  const travel = (rows + Math.sign(rows) / 2) * rowHeight;
  const x = box.x + box.width / 2;
  const y0 = box.y + box.height / 2 + travel / 2;
  const client = await page.createCDPSession();
  let at = Date.now() / 1000;
  const touch = (type, y) => client.send("Input.dispatchTouchEvent", {
    type, timestamp: at, touchPoints: type === "touchEnd" ? [] : [{ x, y }],
  });
  const later = async (ms) => {
    at += ms / 1000;
    await new Promise((resolve) => setTimeout(resolve, ms));
  };
  await touch("touchStart", y0);
  for (let i = 1; i <= steps; ++i) {
    await later(msApart);
    await touch("touchMove", y0 - (travel * i) / steps);
  }
  await later(heldMs);
  await touch("touchEnd");
  await client.detach();
}

// Until the program has taken every key queued and the page has shown it.
async function settle(page) {
  await page.waitForFunction(() => {
    const settled = window.lastWaits === qvxnfoProbes.waits;
    window.lastWaits = qvxnfoProbes.waits;
    return settled;
  }, { polling: 300, timeout: 10000 });
}

for (const viewport of VIEWPORTS) {
  describe(viewport.name, () => {
    test("shows every screen whole, as ansilove's scaled the page's way, and as its text", async () => {
      const page = await openPhone(viewport);
      await expectInView(page, viewport);
      const fit = await page.evaluate(() => qvxnfoProbes.fit);
      assert.deepEqual({ exact: fit.exact, width: fit.width }, viewport["8-dot"]);
      await expectFilled(page, fit);
      await expectMachineScreen(page, []);
      let before = await waits(page);
      await page.tap("#screen");
      await waitForWait(page, before);
      await expectMachineScreen(page, [BIOS.Space]);
      before = await waits(page);
      const [esc] = await page.$$(`xpath/.//button[text()="Esc"]`);
      await esc.tap();
      await waitForWait(page, before);
      await expectMachineScreen(page, [BIOS.Space, BIOS.Escape]);
      // The offer to run again comes below the screen, and in view.
      assert.equal(await page.evaluate(() => {
        const box = document.getElementById("run-again").getBoundingClientRect();
        return box.bottom <= innerHeight && box.right <= innerWidth && box.left >= 0;
      }), true);
      await page.close();
    });
  });
}

describe("the 9-dot look at 4:3", () => {
  for (const viewport of VIEWPORTS) {
    test(`fills ${viewport.name} at 4:3, in view, as ansilove's 9-dot picture scaled the page's way`, async () => {
      const page = await openPhone(viewport, "9-dot");
      await expectInView(page, viewport);
      const fit = await page.evaluate(() => qvxnfoProbes.fit);
      assert.deepEqual({ exact: fit.exact, width: fit.width }, viewport["9-dot"]);
      assert.ok(Math.abs(fit.height - (fit.width * 3) / 4) <= 1, `${fit.width} x ${fit.height} is 4:3`);
      await expectFilled(page, fit);
      await expectMachineScreen(page, []);
      await page.close();
    });
  }
});

describe("the wheel and the finger", () => {
  const phone = VIEWPORTS[2];

  test("a wheel notch is one line, down or up, on the viewer only", async () => {
    const page = await openPage(shared.browser, shared.server.url);
    const box = await page.evaluate(() => document.getElementById("screen").getBoundingClientRect().toJSON());
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    // The intro takes no wheel: a nudge does not end it.
    await page.mouse.wheel({ deltaY: 100 });
    await new Promise((resolve) => setTimeout(resolve, 200));
    await expectMachineScreen(page, [], { pixels: false });
    await press(page, " ");
    const events = [BIOS.Space];
    for (const [deltaY, event] of [[100, BIOS.ArrowDown], [120, BIOS.ArrowDown], [-100, BIOS.ArrowUp]]) {
      const before = await waits(page);
      await page.mouse.wheel({ deltaY });
      await waitForWait(page, before);
      events.push(event);
      await expectMachineScreen(page, events, { pixels: false });
    }
    await page.close();
  });

  test("a touchpad's small steps make a line a row's height of travel", async () => {
    const page = await openPage(shared.browser, shared.server.url);
    await press(page, " ");
    const box = await page.evaluate(() => document.getElementById("screen").getBoundingClientRect().toJSON());
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    const rowHeight = box.height / 25;
    // Three rows and a half of travel, in steps smaller than a row.
    const step = rowHeight / 4;
    for (let i = 0; i < 14; ++i) await page.mouse.wheel({ deltaY: step });
    await settle(page);
    await expectMachineScreen(page, [BIOS.Space, BIOS.ArrowDown, BIOS.ArrowDown, BIOS.ArrowDown], { pixels: false });
    await page.close();
  });

  test("a slow swipe moves a line a row's travel, up as Down and down as Up, and a tap is no line", async () => {
    const page = await openPhone(phone);
    // The intro takes no swipe, only a tap.
    await swipe(page, 3);
    await new Promise((resolve) => setTimeout(resolve, 200));
    await expectMachineScreen(page, [], { pixels: false });
    let before = await waits(page);
    await page.tap("#screen");
    await waitForWait(page, before);
    await swipe(page, 4);
    await settle(page);
    const down = [BIOS.Space, ...Array(4).fill(BIOS.ArrowDown)];
    await expectMachineScreen(page, down, { pixels: false });
    await swipe(page, -2);
    await settle(page);
    await expectMachineScreen(page, [...down, BIOS.ArrowUp, BIOS.ArrowUp], { pixels: false });
    before = await waits(page);
    await page.tap("#screen");  // Space, which the viewer ignores
    await waitForWait(page, before);
    await expectMachineScreen(page, [...down, BIOS.ArrowUp, BIOS.ArrowUp, BIOS.Space], { pixels: false });
    await page.close();
  });

  test("a fast swipe carries on, as Down keys and never past them", async () => {
    const page = await openPhone(phone);
    await page.tap("#screen");
    await waitForWait(page, 0);
    await swipe(page, 10, { steps: 3, msApart: 8, heldMs: 8 });
    await settle(page);
    const lines = await page.evaluate(() => qvxnfoProbes.linesScrolled);
    assert.ok(lines > 10, `a fling of 10 rows' travel moved ${lines} lines`);
    await expectMachineScreen(page, [BIOS.Space, ...Array(lines).fill(BIOS.ArrowDown)], { pixels: false });
    // At the end of the document a fling queues nothing: the next Up is the next line up.
    const events = [BIOS.Space, ...Array(lines).fill(BIOS.ArrowDown), BIOS.PageDown, BIOS.PageDown];
    await press(page, "PageDown");
    await press(page, "PageDown");
    await swipe(page, 10, { steps: 3, msApart: 8, heldMs: 8 });
    await settle(page);
    const more = (await page.evaluate(() => qvxnfoProbes.linesScrolled)) - lines;
    await press(page, "ArrowUp");
    await settle(page);
    await expectMachineScreen(page, [...events, ...Array(more).fill(BIOS.ArrowDown), BIOS.ArrowUp], { pixels: false });
    assert.equal((await shown(page)).rows[0], machineScreen([BIOS.Space, BIOS.PageDown, BIOS.PageDown, BIOS.ArrowUp]).rows[0],
      "one line up from the last window");
    await page.close();
  });
});
