// The page's figures in headless Chromium, served from 127.0.0.1: the first frame
// after navigation, the whole page gzipped, a key to its frame (on the desktop and on
// a phone, where the screen is scaled by area), and the idle cost on each screen,
// while the cursor may blink and at rest, beside a blank page and a page that only
// blinks one 8 x 16 block, in the same browser, and beside an earlier build's page
// where one is given. Prints a table; asserts nothing (bench/web/run builds the pages
// first).
//
//   node bench/web/page_bench.mjs [--loads N] [--keys N] [--blinks N] [--idle SECONDS] [--before SITE]
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { parseArgs } from "node:util";
import { gzipSync } from "node:zlib";
import { launch, press, serve, siteDirectory, waitForWait } from "../../tests/host/web/page_support.mjs";

const { values: options } = parseArgs({
  options: {
    loads: { type: "string", default: "10" },
    keys: { type: "string", default: "40" },
    blinks: { type: "string", default: "2" },
    idle: { type: "string", default: "20" },
    before: { type: "string" },
  },
});

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const spread = (xs) => `${median(xs).toFixed(1)} (${Math.min(...xs).toFixed(1)}–${Math.max(...xs).toFixed(1)})`;

function pageSize(site) {
  let raw = 0;
  let gzipped = 0;
  const files = [];
  for (const name of readdirSync(site).sort()) {
    const data = readFileSync(join(site, name));
    const packed = gzipSync(data, { level: 9 }).length;
    raw += data.length;
    gzipped += packed;
    files.push(`${name} ${(packed / 1024).toFixed(1)}`);
  }
  return { raw, gzipped, files };
}

// Navigation to the first contentful paint (the canvas's first frame), each load
// from the server with the cache off; and to the program's first frame handed over.
async function firstFrames(browser, url, loads) {
  const painted = [];
  const presented = [];
  for (let i = 0; i < loads; ++i) {
    const page = await browser.newPage();
    await page.setCacheEnabled(false);
    await page.setViewport({ width: 800, height: 600, deviceScaleFactor: 1 });
    await page.goto(url);
    await page.waitForFunction(() => performance.getEntriesByName("first-contentful-paint").length > 0);
    painted.push(await page.evaluate(() => performance.getEntriesByName("first-contentful-paint")[0].startTime));
    presented.push(await page.evaluate(() => qvxnfoProbes.firstPaintMs));
    await page.close();
  }
  return { painted, presented };
}

// Each key from its keydown event to the frame drawn on the canvas, and whether that
// came before the next animation frame began, so that frame shows it.
async function keyFrames(browser, url, keys, viewport) {
  const drawn = [];
  let inFrame = 0;
  const timed = await browser.newPage();
  await timed.setViewport(viewport);
  await timed.goto(url);
  await waitForWait(timed, 0);
  await press(timed, " ");
  for (let i = 0; i < keys; ++i) {
    await timed.evaluate(() => {
      window.benchKey = {};
      addEventListener("keydown", (event) => {
        window.benchKey.down = event.timeStamp;
        // When the next frame's callbacks run: what is drawn before it is in that frame.
        requestAnimationFrame(() => { window.benchKey.frame = performance.now(); });
      }, { capture: true, once: true });
    });
    await press(timed, i % 2 === 0 ? "ArrowDown" : "ArrowUp");
    await timed.waitForFunction(() => window.benchKey.frame !== undefined);
    const { down, frame, painted } = await timed.evaluate(() => ({ ...window.benchKey, painted: qvxnfoProbes.lastKeyPaintedMs }));
    drawn.push(painted - down);
    if (painted <= frame) ++inFrame;
  }
  await timed.close();
  return { drawn, inFrame };
}

function processTree(root) {
  const children = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  const all = [];
  const walk = (pid) => {
    all.push(pid);
    for (const child of children.get(pid) ?? []) walk(child);
  };
  walk(root);
  return all;
}

// Each process's clock ticks (utime + stime), and whether it is a renderer, the
// process that runs a page.
function cpuTicks(pids) {
  const ticks = new Map();
  for (const pid of pids) {
    try {
      const renderer = readFileSync(`/proc/${pid}/cmdline`, "utf8").includes("--type=renderer");
      const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
      ticks.set(pid, { ticks: Number(fields[11]) + Number(fields[12]), renderer });
    } catch {
      // gone meanwhile
    }
  }
  return ticks;
}

// The ticks each process spent between two readings: a process that ended meanwhile
// (a page closed just before) counts for nothing, one that started counts whole.
function ticksSpent(before, after, renderers) {
  let spent = 0;
  for (const [pid, now] of after)
    if (!renderers || now.renderer) spent += now.ticks - (before.get(pid)?.ticks ?? 0);
  return spent;
}

// As a share of one core over `seconds` of a page left alone: the whole browser's CPU
// (every process of it), its renderers' (one open page at a time, so the page's own),
// and the page's main-thread time.
async function idleCost(browser, page, seconds) {
  const ticksPerSecond = 100;  // USER_HZ on Linux
  const taskBefore = (await page.metrics()).TaskDuration;
  const before = cpuTicks(processTree(browser.process().pid));
  const start = performance.now();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const wall = (performance.now() - start) / 1000;
  const after = cpuTicks(processTree(browser.process().pid));
  const share = (ticks) => (100 * ticks) / ticksPerSecond / wall;
  const task = (await page.metrics()).TaskDuration - taskBefore;
  return { browser: share(ticksSpent(before, after, false)), renderer: share(ticksSpent(before, after, true)), page: (100 * task) / wall };
}

const sleep = (seconds) => new Promise((resolve) => setTimeout(resolve, seconds * 1000));

// The simplest blink a browser can do: one 8 x 16 block on black, at the VGA cursor's
// rate, by a CSS animation of its opacity; and a blank page beside it.
const ONE_BLOCK = `<!doctype html><style>html, body { margin: 0; height: 100%; background: #000; }
  div { position: absolute; left: 0; top: 304px; width: 8px; height: 16px; background: #aaa;
        animation: blink calc(16s / 70) step-end infinite; }
  @keyframes blink { 50% { opacity: 0; } }</style><div></div>`;
const BLINK_SECONDS = 8;

// The mean of figures taken in turn.
function mean(figures) {
  const sum = (part) => figures.reduce((total, figure) => total + figure[part], 0) / figures.length;
  return { browser: sum("browser"), renderer: sum("renderer"), page: sum("page") };
}

// Each screen a person waits on, from 2 s after the load or the key: for 8 s, while
// the cursor may still blink (it stops 10 s after the last key), `blinks` times over
// (a Shift, which no screen takes, starts the blinking again), and then, from 12 s
// after the last, for `seconds` at rest. Beside them, in the same browser and run: a
// blank page, what the browser costs with nothing to do, and the one-block page for
// as long as a screen's blinking. Each browser is measured once its first 40 s are
// over: about 30 s in, it has some 200 ms of work of its own, which would fall on
// whichever page is measured then. One page open at a time, so that the renderers'
// share is that page's.
const WARM_UP_SECONDS = 40;

async function idleFigures(url, blinks, seconds) {
  const browser = await launch();
  try {
    await sleep(WARM_UP_SECONDS);
    const [blank] = await browser.pages();
    const nothing = await idleCost(browser, blank, BLINK_SECONDS);
    const block = await browser.newPage();
    await block.setViewport({ width: 800, height: 600, deviceScaleFactor: 1 });
    await block.setContent(ONE_BLOCK);
    await sleep(2);
    const oneBlock = [];
    for (let i = 0; i < blinks; ++i) oneBlock.push(await idleCost(browser, block, BLINK_SECONDS));
    await block.close();
    return { ...(await idleFiguresIn(browser, url, blinks, seconds)), blank: nothing, block: mean(oneBlock) };
  } finally {
    await browser.close();
  }
}

async function idleFiguresIn(browser, url, blinks, seconds) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600, deviceScaleFactor: 1 });
  const screen = async () => {
    const blinking = [];
    for (let i = 0; i < blinks; ++i) {
      if (i > 0) await page.keyboard.press("Shift");
      await sleep(2);
      blinking.push(await idleCost(browser, page, BLINK_SECONDS));
    }
    await sleep(2);
    return { blinking: mean(blinking), rest: await idleCost(browser, page, seconds) };
  };
  // Only the browser's own signs that a frame is in, so that an earlier build's page,
  // whose probes were otherwise, is measured the same way.
  await page.goto(url);
  await page.waitForFunction(() => performance.getEntriesByName("first-contentful-paint").length > 0);
  const intro = await screen();
  await page.keyboard.press(" ");
  const viewer = await screen();
  await page.keyboard.press("Escape");
  const end = await screen();
  await page.close();
  return { intro, viewer, end };
}

const site = siteDirectory();
const server = await serve(site);
const beforeServer = options.before ? await serve(options.before) : null;
const browser = await launch();
try {
  const size = pageSize(site);
  const first = await firstFrames(browser, server.url, Number(options.loads));
  const keys = await keyFrames(browser, server.url, Number(options.keys), { width: 680, height: 480, deviceScaleFactor: 1 });
  const phoneKeys = await keyFrames(browser, server.url, Number(options.keys), { width: 390, height: 844, deviceScaleFactor: 3 });
  const idle = await idleFigures(server.url, Number(options.blinks), Number(options.idle));
  const before = beforeServer ? await idleFigures(beforeServer.url, Number(options.blinks), Number(options.idle)) : null;
  // Whole browser, its renderer, the page's main thread: % of a core.
  const cost = (figure) => figure ? `${figure.browser.toFixed(2)} / ${figure.renderer.toFixed(2)} / ${figure.page.toFixed(2)}` : "";
  // The blink may cost what the simplest blink costs, and a fifth more, or 1 % of a
  // core where that costs less.
  const blinkTarget = ["browser", "renderer"].map((part) => idle.block[part] < 1 ? "< 1" : `<= ${(1.2 * idle.block[part]).toFixed(2)}`).join(" / ");
  const screens = [["intro", "intro"], ["viewer", "viewer"], ["end", "closing screen, cursor shown"]];
  const rows = [
    ["first frame painted after navigation (ms, median (min–max))", spread(first.painted), "", "<= 100"],
    ["  of which the program's first frame handed to the canvas (ms)", spread(first.presented), "", ""],
    ["whole page gzipped (KB)", `${(size.gzipped / 1024).toFixed(1)} (raw ${(size.raw / 1024).toFixed(1)})`, "", "<= 80"],
    ["key to its frame drawn, 680 x 480, whole pixels (ms, median (min–max))", spread(keys.drawn), "", ""],
    ["  keys drawn before the next animation frame", `${keys.inFrame} of ${keys.drawn.length}`, "", "all"],
    ["key to its frame drawn, 390 x 844 at 3x, scaled by area (ms)", spread(phoneKeys.drawn), "", ""],
    ["  keys drawn before the next animation frame", `${phoneKeys.inFrame} of ${phoneKeys.drawn.length}`, "", "all"],
    ["idle, % of a core (whole browser / its renderer / the page's main thread):", "", "", ""],
    ["  a blank page", cost(idle.blank), cost(before?.blank), ""],
    [`  a page that only blinks one 8 x 16 block (CSS), ${options.blinks} x ${BLINK_SECONDS} s`, cost(idle.block), cost(before?.block), ""],
    ...screens.flatMap(([key, screen]) => [
      [`  the ${screen}, 2–10 s after a key, ${options.blinks} x, while the cursor may blink`, cost(idle[key].blinking), cost(before?.[key].blinking), blinkTarget],
      [`  the ${screen}, from 12 s after, ${options.idle} s at rest`, cost(idle[key].rest), cost(before?.[key].rest), "< 1 / < 1"],
    ]),
  ];
  const width = Math.max(...rows.map((r) => r[0].length));
  console.log(`${"figure".padEnd(width)}  ${"measured".padEnd(24)}  ${(before ? "before" : "").padEnd(20)}  target`);
  for (const [name, value, old, target] of rows) console.log(`${name.padEnd(width)}  ${value.padEnd(24)}  ${old.padEnd(20)}  ${target}`);
  console.log(`files gzipped (KB): ${size.files.join(", ")}`);
  if (before) console.log(`before: ${options.before}`);
  console.log(`${first.painted.length} loads, ${keys.drawn.length} keys each, idle at 800 x 600, ${options.idle} s at rest; Chromium ${await browser.version()}`);
} finally {
  await browser.close();
  await server.close();
  await beforeServer?.close();
}
