// The page's figures in headless Chromium, served from 127.0.0.1: the first frame
// after navigation, the whole page gzipped, a key to its frame, and the idle cost,
// this page's beside an earlier build's where one is given. Prints a table; asserts
// nothing (bench/web/run builds the pages first).
//
//   node bench/web/page_bench.mjs [--loads N] [--keys N] [--idle SECONDS] [--before SITE]
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { parseArgs } from "node:util";
import { gzipSync } from "node:zlib";
import { launch, press, serve, siteDirectory, waitForWait } from "../../tests/host/web/page_support.mjs";

const { values: options } = parseArgs({
  options: {
    loads: { type: "string", default: "10" },
    keys: { type: "string", default: "40" },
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
async function keyFrames(browser, url, keys) {
  const drawn = [];
  let inFrame = 0;
  const timed = await browser.newPage();
  await timed.setViewport({ width: 800, height: 600, deviceScaleFactor: 1 });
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

function cpuTicks(pids) {
  let ticks = 0;
  for (const pid of pids) {
    try {
      const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
      ticks += Number(fields[11]) + Number(fields[12]);  // utime, stime
    } catch {
      // gone meanwhile
    }
  }
  return ticks;
}

// The whole browser's CPU (every process of it) and the page's own main-thread time,
// as a share of one core, over `seconds` of a page left alone.
async function idleCost(browser, page, seconds) {
  const ticksPerSecond = 100;  // USER_HZ on Linux
  const pids = processTree(browser.process().pid);
  const taskBefore = (await page.metrics()).TaskDuration;
  const ticksBefore = cpuTicks(pids);
  const start = performance.now();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const wall = (performance.now() - start) / 1000;
  const ticks = cpuTicks(pids) - ticksBefore;
  const task = (await page.metrics()).TaskDuration - taskBefore;
  return { browser: (100 * ticks) / ticksPerSecond / wall, page: (100 * task) / wall };
}

const sleep = (seconds) => new Promise((resolve) => setTimeout(resolve, seconds * 1000));

// Each screen a person waits on, from 2 s after the load or the key: for 8 s, while
// the cursor may still blink (it stops 10 s after the last key), and then, from 12 s,
// for `seconds` of a page left alone. Each page in a browser of its own, measured
// once the browser's first 40 s are over: about 30 s in, it has some 200 ms of work of
// its own, which would fall on whichever screen is measured then. Beside them, a
// blank page: what the browser costs with nothing to do.
const WARM_UP_SECONDS = 40;

async function idleFigures(url, seconds) {
  const browser = await launch();
  try {
    const blank = await browser.newPage();
    await sleep(WARM_UP_SECONDS);
    const nothing = await idleCost(browser, blank, seconds);
    await blank.close();
    return { ...(await idleFiguresIn(browser, url, seconds)), blank: { alone: nothing } };
  } finally {
    await browser.close();
  }
}

async function idleFiguresIn(browser, url, seconds) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600, deviceScaleFactor: 1 });
  const screen = async () => {
    await sleep(2);
    const soon = await idleCost(browser, page, 8);
    await sleep(2);
    return { soon, alone: await idleCost(browser, page, seconds) };
  };
  await page.goto(url);
  await waitForWait(page, 0);
  const intro = await screen();
  await press(page, " ");
  const viewer = await screen();
  await press(page, "Escape");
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
  const keys = await keyFrames(browser, server.url, Number(options.keys));
  const idle = await idleFigures(server.url, Number(options.idle));
  const before = beforeServer ? await idleFigures(beforeServer.url, Number(options.idle)) : null;
  const screens = [["intro", "intro"], ["viewer", "viewer"], ["end", "closing screen, cursor shown"]];
  const blankRows = [["idle on a blank page: whole browser (% of a core)", idle.blank.alone.browser.toFixed(2),
    before ? before.blank.alone.browser.toFixed(2) : "", ""]];
  const rows = [
    ["first frame painted after navigation (ms, median (min–max))", spread(first.painted), "", "<= 100"],
    ["  of which the program's first frame handed to the canvas (ms)", spread(first.presented), "", ""],
    ["whole page gzipped (KB)", `${(size.gzipped / 1024).toFixed(1)} (raw ${(size.raw / 1024).toFixed(1)})`, "", "<= 80"],
    ["key to its frame drawn (ms, median (min–max))", spread(keys.drawn), "", ""],
    ["keys drawn before the next animation frame", `${keys.inFrame} of ${keys.drawn.length}`, "", "all"],
    ...blankRows,
    ...screens.flatMap(([key, screen]) => [["soon", "2–10 s after"], ["alone", `from 12 s after, ${options.idle} s`]].flatMap(([phase, when]) => [
      [`idle on the ${screen}, ${when}: whole browser (% of a core)`, idle[key][phase].browser.toFixed(2),
        before ? before[key][phase].browser.toFixed(2) : "", phase === "alone" ? "< 1" : ""],
      [`idle on the ${screen}, ${when}: the page's main thread (%)`, idle[key][phase].page.toFixed(2),
        before ? before[key][phase].page.toFixed(2) : "", ""],
    ])),
  ];
  const width = Math.max(...rows.map((r) => r[0].length));
  console.log(`${"figure".padEnd(width)}  ${"measured".padEnd(24)}  ${(before ? "before" : "").padEnd(8)}  target`);
  for (const [name, value, old, target] of rows) console.log(`${name.padEnd(width)}  ${value.padEnd(24)}  ${old.padEnd(8)}  ${target}`);
  console.log(`files gzipped (KB): ${size.files.join(", ")}`);
  if (before) console.log(`before: ${options.before}`);
  console.log(`${first.painted.length} loads, ${keys.drawn.length} keys, ${options.idle} s idle each; Chromium ${await browser.version()}`);
} finally {
  await browser.close();
  await server.close();
  await beforeServer?.close();
}
