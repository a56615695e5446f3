// The page around the program: it loads the glyphs and the module, shows the
// machine's frames on the screen, queues the keys the person types (one whole key
// sequence each) and wakes the program when it waits for them. `Module` is how
// emscripten's loader is told what to do.
"use strict";

const qvxnfoPage = (() => {
  const canvas = document.getElementById("screen");
  const runAgain = document.getElementById("run-again");
  const keys = [];          // typed and not yet taken, oldest first
  let palette = null;
  let glyphs = null;
  let screen = null;
  let wake = null;          // resumes the program waiting for a key
  let wakeTimer = null;
  let runEnded = null;      // resumes the program once the person asks to run again
  const stats = { waits: 0, bells: 0, firstPaintMs: null, lastKeyMs: null, lastKeyPaintedMs: null, shownCursor: null };

  function resume() {
    if (!wake) return;
    const wakeUp = wake;
    wake = null;
    clearTimeout(wakeTimer);
    wakeUp();
  }

  function type(bytes) {
    if (!bytes || runEnded) return false;
    keys.push(bytes);
    stats.lastKeyMs = performance.now();
    // Once the event is handled: keys that come in one go are queued together, and
    // the program takes them one at a time.
    queueMicrotask(resume);
    return true;
  }

  // Each of the PC's pixels is the same whole number of device pixels, the most
  // that fit beside the controls, so that none is drawn wider than another.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const height = innerHeight - document.getElementById("controls").offsetHeight;
    const scale = Math.max(1, Math.floor(Math.min((innerWidth * ratio) / canvas.width, (height * ratio) / canvas.height)));
    canvas.style.width = (canvas.width * scale) / ratio + "px";
    canvas.style.height = (canvas.height * scale) / ratio + "px";
  }

  function present(cells, row, column, start, end) {
    if (!screen) {
      screen = new QvxnfoScreen(canvas, glyphs, palette);
      fit();
    }
    screen.present(cells, { row, column, start, end });
    stats.shownCursor = { row, column, visible: (start & 0x20) === 0 };
    if (stats.firstPaintMs === null) stats.firstPaintMs = performance.now();
    // The first frame after the last key is the one that shows it.
    if (stats.lastKeyMs !== null && !(stats.lastKeyPaintedMs >= stats.lastKeyMs)) stats.lastKeyPaintedMs = performance.now();
  }

  // The PC speaker's beep: a square wave at the BIOS's 896 Hz, one after another.
  const BEEP_HZ = 896;
  const BEEP_SECONDS = 0.125;
  let audio = null;
  function ringBell(count) {
    stats.bells += count;
    if (typeof AudioContext === "undefined") return;
    audio ??= new AudioContext();
    for (let i = 0; i < count; ++i) {
      const tone = audio.createOscillator();
      tone.type = "square";
      tone.frequency.value = BEEP_HZ;
      const gain = audio.createGain();
      gain.gain.value = 0.1;
      tone.connect(gain).connect(audio.destination);
      const start = audio.currentTime + i * 2 * BEEP_SECONDS;
      tone.start(start);
      tone.stop(start + BEEP_SECONDS);
    }
  }

  function waitForKey(timeoutMs, wakeUp) {
    ++stats.waits;
    wake = wakeUp;
    if (keys.length > 0) return resume();
    if (timeoutMs >= 0) wakeTimer = setTimeout(resume, timeoutMs);
  }

  function takeKey() {
    return keys.shift() || null;
  }

  function waitToRunAgain(wakeUp) {
    runEnded = wakeUp;
    keys.length = 0;
    runAgain.hidden = false;
    runAgain.focus();
  }

  runAgain.addEventListener("click", () => {
    const wakeUp = runEnded;
    if (!wakeUp) return;
    runEnded = null;
    runAgain.hidden = true;
    canvas.focus();
    wakeUp();
  });

  document.addEventListener("keydown", (event) => {
    if (runEnded) return;  // the keys are the page's again: Enter takes the offer
    if (type(qvxnfoKeys.bytesOf(event))) event.preventDefault();
  });

  // Focus comes back with a click anywhere; on a touch screen a tap on the screen
  // is a key press (Space), which is all the intro waits for.
  document.addEventListener("click", (event) => {
    if (!event.target.closest("button")) canvas.focus();
  });
  canvas.addEventListener("pointerdown", (event) => {
    if (event.pointerType === "touch") type(new Uint8Array([0x20]));
  });

  // The on-screen keys, for a screen without a keyboard.
  for (const button of document.querySelectorAll("[data-key]")) {
    button.addEventListener("pointerdown", (event) => event.preventDefault());  // keep the focus on the screen
    button.addEventListener("click", () => type(qvxnfoKeys.bytesOf({ key: button.dataset.key })));
  }
  if (matchMedia("(hover: none) and (pointer: coarse)").matches) document.getElementById("touch-keys").hidden = false;

  addEventListener("resize", fit);
  canvas.focus();

  // A page that cannot run says so, where the screen would be.
  function fail(what) {
    const status = document.getElementById("status");
    status.textContent = `qvxnfo could not start: ${what}. Serve this folder over HTTP ` +
      "(python3 -m http.server --bind 127.0.0.1 -d DIR) and open it from there.";
    status.hidden = false;
  }

  window.Module = {
    preRun: [() => {
      Module.addRunDependency("glyphs");
      fetch("glyphs.bin")
        .then((response) => {
          if (!response.ok) throw new Error(`glyphs.bin: ${response.status} ${response.statusText}`);
          return response.arrayBuffer();
        })
        .then((data) => {
          glyphs = new Uint8Array(data);
          Module.removeRunDependency("glyphs");
        })
        .catch((error) => fail(error.message));
    }],
    onAbort: (what) => fail(String(what)),
  };

  return {
    setPalette: (rgb) => { palette = rgb; },
    present,
    ringBell,
    waitForKey,
    takeKey,
    waitToRunAgain,
    // For the tests and the benchmark: what is shown and when.
    shown: () => ({ cells: screen ? Array.from(screen.cells) : null, cursor: stats.shownCursor, ended: runEnded !== null }),
    stats,
  };
})();
