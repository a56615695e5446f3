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

// A page at 800 x 600 CSS pixels, one device pixel each: the screen at scale 1.
export async function openPage(browser, url, viewport = { width: 800, height: 600 }) {
  const page = await browser.newPage();
  await page.setViewport({ ...viewport, deviceScaleFactor: 1 });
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

// ansilove's picture of a 4000-byte screen dump, as RGBA pixels.
export function ansilovePicture(cells) {
  const directory = mkdtempSync(join(tmpdir(), "qvxnfo-web-"));
  try {
    writeFileSync(join(directory, "screen.bin"), cells);
    execFileSync("ansilove", ["-q", "-t", "bin", "-c", "80", "-o", join(directory, "screen.png"), join(directory, "screen.bin")]);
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

// Pixels of `picture` (drawn at `scale` device pixels a pixel) that differ from
// `expected` (at scale 1), leaving out the cursor's cell, which blinks. At a whole
// scale each pixel is its source pixel's; at any other, nearest-neighbour: the copy of
// one of the source pixels it covers (which one, the browser rounds its own way).
export function differingPixels(picture, expected, scale, cursor) {
  const width = Math.floor(expected.width * scale);
  const height = Math.floor(expected.height * scale);
  if (picture.width !== width || picture.height !== height)
    return [`the picture is ${picture.width} x ${picture.height}, not ${width} x ${height}`];
  const covered = (at, size, sourceSize) => {
    const first = Math.floor((at * sourceSize) / size);
    const last = Math.min(sourceSize - 1, Math.ceil(((at + 1) * sourceSize) / size) - 1);
    return Number.isInteger(scale) ? [first] : Array.from({ length: last - first + 1 }, (_, i) => first + i);
  };
  const differing = [];
  for (let y = 0; y < picture.height; ++y) {
    const sourceRows = covered(y, height, expected.height);
    for (let x = 0; x < picture.width; ++x) {
      const sourceColumns = covered(x, width, expected.width);
      const [ex, ey] = [sourceColumns[0], sourceRows[0]];
      if (cursor?.visible && Math.floor(ey / CELL_HEIGHT) === cursor.row && Math.floor(ex / CELL_WIDTH) === cursor.column) continue;
      const a = (y * picture.width + x) * 4;
      const copied = sourceRows.some((sy) => sourceColumns.some((sx) => {
        const b = (sy * expected.width + sx) * 4;
        return picture.data[a] === expected.data[b] && picture.data[a + 1] === expected.data[b + 1] && picture.data[a + 2] === expected.data[b + 2];
      }));
      if (!copied) differing.push(`${x},${y}`);
    }
  }
  return differing;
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
// events, and its picture against ansilove's unless `pixels` is false.
export async function expectMachineScreen(page, events, { pixels = true, scale = 1 } = {}) {
  const machine = machineScreen(events);
  const seen = await shown(page);
  assert.deepEqual(differingCells(seen.cells, machine.cells), [], `cells that differ after ${events.join(" ") || "no key"}`);
  const place = (cursor) => cursor && { row: cursor.row, column: cursor.column };
  assert.deepEqual(place(seen.cursor), machine.cursor.visible ? place(machine.cursor) : null, "the cursor");
  assert.deepEqual(seen.rows, machine.rows, "the text's rows");
  if (!pixels) return;
  const differing = differingPixels(await canvasPicture(page), ansilovePicture(machine.cells), scale, machine.cursor);
  assert.equal(differing.length, 0, `${differing.length} pixels differ from ansilove's, first at ${differing.slice(0, 5)}`);
}
