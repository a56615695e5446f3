// What the page's tests and its benchmark share: the built folder served from
// 127.0.0.1, Debian's Chromium driven headless, the machine's own screens, and
// ansilove's pictures of them.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import { pathToFileURL } from "node:url";
import assert from "node:assert/strict";
import { after, before } from "node:test";
import { PNG } from "pngjs";
import puppeteer from "puppeteer-core";

export const COLUMNS = 80;
export const ROWS = 25;
export const CELL_WIDTH = 8;
export const CELL_HEIGHT = 16;

// The BIOS events a person's keys give, as the machine's script takes them.
export const BIOS = {
  Space: "20:39", Escape: "1b:01", z: "7a:2c", a: "61:1e", ArrowUp: "e0:48",
  ArrowDown: "e0:50", PageDown: "e0:51", AltF9: "00:70", AltF2: "00:69",
};

export function siteDirectory() {
  const site = process.env.QVXNFO_SITE ?? new URL("../../../build/web/site", import.meta.url).pathname;
  if (!existsSync(join(site, "index.html"))) throw new Error(`no page in ${site}: cmake --build --preset web`);
  return site;
}

// One of the page's modules, imported as the site holds it.
export function siteModule(file) {
  return import(pathToFileURL(join(siteDirectory(), file)).href);
}

const TYPES = {
  ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".bin": "application/octet-stream",
};

// A plain static server, as any host of the folder would be, on a free port.
export async function serve(directory) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname)).replace(/^\/+/, "");
    const file = join(directory, path === "" ? "index.html" : path);
    if (!file.startsWith(directory) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": TYPES[extname(file)] ?? "application/octet-stream" });
    response.end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  // The browser keeps its connections open for later requests, and a server's close
  // waits for them to end: they are ended here, or a closing test waits minutes.
  const close = () => new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  });
  return { url: `http://127.0.0.1:${server.address().port}/`, close };
}

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  // Debian's /usr/bin/chromium is a shell wrapper; the browser itself is here.
  if (existsSync("/usr/lib/chromium/chromium")) return "/usr/lib/chromium/chromium";
  for (const directory of (process.env.PATH ?? "").split(":")) {
    for (const name of ["chromium", "chromium-browser", "google-chrome"])
      if (existsSync(join(directory, name))) return join(directory, name);
  }
  throw new Error("no Chromium found: set CHROMIUM or apt-get install chromium");
}

export async function launch() {
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"];
  // Chromium will not start as root inside its sandbox; nobody else needs it off.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: chromiumPath(), headless: true, args });
}

// A desktop window where one device pixel a PC pixel fills the room near enough
// (more than 90 %): the screen exact, at scale 1.
export const DESKTOP = { width: 680, height: 480 };

// A page at `viewport` CSS pixels, `ratio` device pixels each (1 unless given).
export async function openPage(browser, url, { width, height, ratio = 1 } = DESKTOP) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: ratio });
  await page.goto(url);
  await waitForWait(page, 0);
  return page;
}

export async function waits(page) {
  return page.evaluate(() => qvxnfoProbes.waits);
}

// Until the program has waited for a key more than `before` times, or has ended, and
// the screen's text is laid out.
export async function waitForWait(page, before) {
  await page.waitForFunction((n) => (qvxnfoProbes.waits > n || qvxnfoProbes.shown().ended) && qvxnfoProbes.shown().rows !== null,
    { timeout: 10000 }, before);
}

// Presses one key (with Alt if asked) and waits for the program to take it.
export async function press(page, key, { alt = false } = {}) {
  const before = await waits(page);
  if (alt) await page.keyboard.down("Alt");
  await page.keyboard.press(key);
  if (alt) await page.keyboard.up("Alt");
  await waitForWait(page, before);
}

export async function shown(page) {
  return page.evaluate(() => qvxnfoProbes.shown());
}

// The machine's screen after the script of BIOS events: { cells, cursor, rows }, the
// rows as text without the spaces that end them.
export function machineScreen(events) {
  const tool = process.env.QVXNFO_MACHINE_SCREEN ??
    new URL("../../../build/web/tests/host/web/web_machine_screen.js", import.meta.url).pathname;
  const [hex, cursor, ...rows] = execFileSync(process.execPath, [tool, "--cells", ...events], { encoding: "utf8" }).split("\n");
  const [row, column, visible] = cursor.split(" ").map(Number);
  return { cells: Buffer.from(hex, "hex"), cursor: { row, column, visible: visible === 1 }, rows: rows.slice(0, ROWS) };
}

// The cells where page and machine differ, as "row,column" (1-based) for a message.
export function differingCells(pageCells, machineCells) {
  const differing = [];
  for (let i = 0; i < COLUMNS * ROWS; ++i) {
    if (pageCells[2 * i] !== machineCells[2 * i] || pageCells[2 * i + 1] !== machineCells[2 * i + 1])
      differing.push(`${Math.floor(i / COLUMNS) + 1},${(i % COLUMNS) + 1}`);
  }
  return differing;
}

// ansilove's picture of a 4000-byte screen dump, as RGBA pixels: in 8-dot cells, or
// with `bits` 9, in 9-dot cells as the VGA draws them.
export function ansilovePicture(cells, { bits = 8 } = {}) {
  const directory = mkdtempSync(join(tmpdir(), "qvxnfo-web-"));
  try {
    writeFileSync(join(directory, "screen.bin"), cells);
    execFileSync("ansilove", ["-q", "-t", "bin", "-c", "80", "-b", String(bits), "-o", join(directory, "screen.png"), join(directory, "screen.bin")]);
    return PNG.sync.read(readFileSync(join(directory, "screen.png")));
  } finally {
    rmSync(directory, { recursive: true, force: true });
  }
}

// The screen's canvas as it is on the page, in device pixels: cut from a picture of
// the whole window, at the device pixels the canvas covers.
export async function canvasPicture(page) {
  const { box, ratio } = await page.evaluate(() => ({
    box: document.getElementById("screen").getBoundingClientRect().toJSON(), ratio: devicePixelRatio,
  }));
  const window = PNG.sync.read(Buffer.from(await page.screenshot({ type: "png" })));
  const left = Math.round(box.x * ratio);
  const top = Math.round(box.y * ratio);
  const picture = new PNG({ width: Math.round(box.width * ratio), height: Math.round(box.height * ratio) });
  PNG.bitblt(window, picture, left, top, picture.width, picture.height, 0, 0);
  return picture;
}

// `picture` (RGBA, width x height) as the page should show it at `fit` (the probes'):
// each pixel repeated `across` x `down` times where the fit is exact; else each
// device pixel the average of the pixels it covers, weighted by how much of each it
// covers, rounded half up. Worked out here on its own, to check the page's.
export function scaledPicture(picture, fit) {
  const { width, height } = fit;
  const scaled = { width, height, data: Buffer.alloc(width * height * 4) };
  // Along a side of n pixels scaled to m: a source pixel is m units long, a result's n.
  const overlaps = (at, n, m) => {
    const list = [];
    for (let i = Math.floor((at * n) / m); i * m < (at + 1) * n && i < n; ++i)
      list.push([i, Math.min((at + 1) * n, (i + 1) * m) - Math.max(at * n, i * m)]);
    return list;
  };
  const total = picture.width * picture.height;
  for (let y = 0; y < height; ++y) {
    const rows = fit.exact ? [[Math.floor(y / fit.down), 1]] : overlaps(y, picture.height, height);
    for (let x = 0; x < width; ++x) {
      const columns = fit.exact ? [[Math.floor(x / fit.across), 1]] : overlaps(x, picture.width, width);
      for (let channel = 0; channel < 3; ++channel) {
        let sum = 0;
        for (const [sy, wy] of rows)
          for (const [sx, wx] of columns) sum += wx * wy * picture.data[(sy * picture.width + sx) * 4 + channel];
        scaled.data[(y * width + x) * 4 + channel] = fit.exact ? sum : Math.floor((sum + Math.floor(total / 2)) / total);
      }
      scaled.data[(y * width + x) * 4 + 3] = 255;
    }
  }
  return scaled;
}

// Pixels of `picture` that differ from `expected`, both RGBA of the same size, as
// "x,y", leaving out `skip` { left, top, right, bottom } (the cursor, which blinks).
export function differingPixels(picture, expected, skip = null) {
  if (picture.width !== expected.width || picture.height !== expected.height)
    return [`the picture is ${picture.width} x ${picture.height}, not ${expected.width} x ${expected.height}`];
  const differing = [];
  for (let y = 0; y < picture.height; ++y) {
    for (let x = 0; x < picture.width; ++x) {
      if (skip && x >= skip.left && x < skip.right && y >= skip.top && y < skip.bottom) continue;
      const at = (y * picture.width + x) * 4;
      if ([0, 1, 2].some((c) => picture.data[at + c] !== expected.data[at + c])) differing.push(`${x},${y}`);
    }
  }
  return differing;
}

// The device pixels the cursor's cell may touch on a screen shown at `fit`, with one
// more about it where the fit blends neighbours; null with no cursor.
export function cursorCell(cursor, fit, cellWidth) {
  if (!cursor?.visible) return null;
  const margin = fit.exact ? 0 : 1;
  return {
    left: Math.floor(cursor.column * cellWidth * fit.across) - margin, right: Math.ceil((cursor.column + 1) * cellWidth * fit.across) + margin,
    top: Math.floor(cursor.row * CELL_HEIGHT * fit.down) - margin, bottom: Math.ceil((cursor.row + 1) * CELL_HEIGHT * fit.down) + margin,
  };
}

// The page's server and browser for a file of tests: started before the first test,
// closed after the last. Its fields are set once the first test runs.
export function sharedBrowser() {
  const shared = { server: null, browser: null };
  before(async () => {
    shared.server = await serve(siteDirectory());
    shared.browser = await launch();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
  });
  return shared;
}

// The page's screen, cursor and text against the machine's after the same BIOS
// events, and its picture against ansilove's as the page's fit scales it, unless
// `pixels` is false.
export async function expectMachineScreen(page, events, { pixels = true } = {}) {
  const machine = machineScreen(events);
  const seen = await shown(page);
  assert.deepEqual(differingCells(seen.cells, machine.cells), [], `cells that differ after ${events.join(" ") || "no key"}`);
  const place = (cursor) => cursor && { row: cursor.row, column: cursor.column };
  assert.deepEqual(place(seen.cursor), machine.cursor.visible ? place(machine.cursor) : null, "the cursor");
  assert.deepEqual(seen.rows, machine.rows, "the text's rows");
  if (!pixels) return;
  const { fit, look } = await page.evaluate(() => ({ fit: qvxnfoProbes.fit, look: qvxnfoProbes.look }));
  const cellWidth = look === "9-dot" ? 9 : CELL_WIDTH;
  const expected = scaledPicture(ansilovePicture(machine.cells, { bits: cellWidth }), fit);
  const differing = differingPixels(await canvasPicture(page), expected, cursorCell(machine.cursor, fit, cellWidth));
  assert.equal(differing.length, 0, `${differing.length} pixels differ from ansilove's, first at ${differing.slice(0, 5)}`);
}
