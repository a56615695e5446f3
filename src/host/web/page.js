// The page around the program: it loads the glyphs and the module, shows the
// machine's frames on the screen and as text, queues the keys the person types (one
// whole key sequence each, the wheel and a swipe as Up and Down) and wakes the
// program when it waits for them. `Module` is how emscripten's loader is told what
// to do.
"use strict";

const qvxnfoPage = (() => {
  const room = document.getElementById("room");
  const canvas = document.getElementById("screen");
  const textElement = document.getElementById("text");
  const runAgain = document.getElementById("run-again");
  const keys = [];          // typed and not yet taken, oldest first
  let palette = null;
  let glyphs = null;
  let codePage = null;      // each character byte's glyph, as a string
  const pictures = [];      // the program's, each { name, description, rows }
  let screen = null;
  let text = null;
  let wake = null;          // resumes the program waiting for a key
  let wakeTimer = null;
  let runEnded = null;      // resumes the program once the person asks to run again
  let keysTaken = 0;        // this run's: none yet is the intro
  const stats = {
    waits: 0, bells: 0, firstPaintMs: null, lastKeyMs: null, lastKeyPaintedMs: null, shownCursor: null, scale: null, linesScrolled: 0,
  };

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

  // Each of the PC's pixels is the same whole number of device pixels, the most that
  // fit in the room the controls leave, so that none is drawn wider than another; a
  // window too small for one device pixel each gets the largest picture that fits.
  // The room is measured without the screen in it, and the screen is placed on whole
  // device pixels.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const { width, height } = room.getBoundingClientRect();
    const roomWidth = Math.floor(width * ratio);
    const roomHeight = Math.floor(height * ratio);
    const fits = Math.min(roomWidth / canvas.width, roomHeight / canvas.height);
    const scale = fits >= 1 ? Math.floor(fits) : fits;
    const drawnWidth = Math.floor(canvas.width * scale);
    const drawnHeight = Math.floor(canvas.height * scale);
    const left = Math.floor((roomWidth - drawnWidth) / 2) / ratio;
    const top = Math.floor((roomHeight - drawnHeight) / 2) / ratio;
    // A transform, not a size: a size is kept in 64ths of a CSS pixel, and a third of
    // one is not, so the canvas would be resampled into a box a fraction too small.
    const placed = `translate(${left}px, ${top}px) scale(${drawnWidth / ratio / canvas.width}, ${drawnHeight / ratio / canvas.height})`;
    canvas.style.transform = placed;
    textElement.style.transform = placed;
    stats.scale = scale;
  }

  function present(cells, row, column, start, end) {
    if (!screen) {
      screen = new QvxnfoScreen(canvas, glyphs, palette);
      screen.setHidden(document.hidden);
      // The first text is laid out once the first frame is painted: its fonts and
      // 2000 characters would hold that frame back by some 20 ms.
      requestAnimationFrame(() => setTimeout(() => {
        text = new QvxnfoTextLayer(textElement, codePage, pictures, document.getElementById("picture-descriptions"));
        text.present(screen.cells);
      }));
    }
    // The program wakes twice a second and mostly finds nothing new.
    if (screen.present(cells, { row, column, start, end })) text?.present(cells);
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

  // A page nobody sees wakes the program only for a key; it checks again once shown.
  function waitForKey(timeoutMs, wakeUp) {
    ++stats.waits;
    wake = wakeUp;
    if (keys.length > 0) return resume();
    if (timeoutMs >= 0 && !document.hidden) wakeTimer = setTimeout(resume, timeoutMs);
  }

  document.addEventListener("visibilitychange", () => {
    screen?.setHidden(document.hidden);
    if (document.hidden) clearTimeout(wakeTimer);
    else resume();
  });

  function takeKey() {
    const key = keys.shift() || null;
    if (key) ++keysTaken;
    return key;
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
    keysTaken = 0;
    screen?.wake();
    runAgain.hidden = true;
    canvas.focus();
    wakeUp();
  });

  // The browser's own keys, which the screen's text needs: find, and copy while some
  // of it is selected.
  function isBrowsers(event) {
    if (!event.ctrlKey || event.altKey) return false;
    const key = event.key.toLowerCase();
    return key === "f" || ((key === "c" || key === "insert") && !getSelection().isCollapsed);
  }

  document.addEventListener("keydown", (event) => {
    screen?.wake();
    if (runEnded || isBrowsers(event)) return;  // after the end, the keys are the page's: Enter takes the offer
    gestures.stopFling();
    if (type(qvxnfoKeys.bytesOf(event))) event.preventDefault();
  });

  // Focus comes back with a click anywhere but on a button or the text being selected.
  document.addEventListener("click", (event) => {
    if (!event.target.closest("button") && getSelection().isCollapsed) canvas.focus();
  });

  // The wheel and a finger on the screen move the viewer a line at a time, as its Up
  // and Down keys do. The intro is left with a tap, never a wheel or a swipe, and the
  // closing screen takes no keys.
  const UP = qvxnfoKeys.bytesOf({ key: "ArrowUp" });
  const DOWN = qvxnfoKeys.bytesOf({ key: "ArrowDown" });
  function scrollLines(lines) {
    if (keysTaken === 0 || runEnded) return false;
    for (let i = 0; i < Math.abs(lines); ++i) type(lines > 0 ? DOWN : UP);
    stats.linesScrolled += lines;
    return true;
  }
  const rowHeight = () => canvas.getBoundingClientRect().height / QvxnfoScreen.ROWS;
  const gestures = qvxnfoGestures.attach(textElement, {
    rowHeight,
    lines: scrollLines,
    // A fling goes on only while the program keeps up, a line a frame at most.
    idle: () => keys.length === 0,
    tap: () => {
      canvas.focus();
      type(new Uint8Array([0x20]));  // a key press, which is all the intro waits for
    },
    touched: () => screen?.wake(),
  });

  // The on-screen keys, for a screen without a keyboard.
  for (const button of document.querySelectorAll("[data-key]")) {
    button.addEventListener("pointerdown", (event) => event.preventDefault());  // keep the focus on the screen
    button.addEventListener("click", () => type(qvxnfoKeys.bytesOf({ key: button.dataset.key })));
  }
  if (matchMedia("(hover: none) and (pointer: coarse)").matches) document.getElementById("touch-keys").hidden = false;

  // The room changes with the window, the zoom and the controls shown below it.
  new ResizeObserver(fit).observe(room);
  fit();
  canvas.focus();

  // A page that cannot run says what did not load, and what to do about it, where
  // the screen would be.
  function fail(message) {
    const status = document.getElementById("status");
    if (!status.hidden) return;  // the first failure is the cause; what follows is its echo
    status.textContent = message;
    status.hidden = false;
    room.hidden = true;
  }

  // `reason`: the failed response (with its status), the error that stopped the
  // fetch or the compilation, or nothing where the browser says no more.
  function failToLoad(file, what, reason) {
    let why = "";
    let advice = "Reload the page. If it fails again, the server lacks the file: copy the page's whole folder to it again.";
    if (location.protocol === "file:") {
      advice = "A page opened as a file cannot load its program: serve its folder over HTTP " +
        "(for instance python3 -m http.server -d FOLDER) and open it from there.";
    } else if (reason?.status !== undefined) {
      why = `the server answered ${reason.status} ${reason.statusText}`.trim();
    } else if (reason instanceof WebAssembly.CompileError || reason instanceof WebAssembly.LinkError) {
      why = reason.message;
      advice = "The file is damaged or from another build: copy the page's folder again, all of it, from one build.";
    } else if (reason) {
      why = reason.message ?? String(reason);
      advice = "The connection failed: check it, then reload the page.";
    }
    fail(`qvxnfo could not start: ${file}, ${what}, did not load${why ? ` (${why})` : ""}. ${advice}`);
  }

  async function fetchFile(file) {
    const response = await fetch(file, { credentials: "same-origin" });
    if (!response.ok) throw { status: response.status, statusText: response.statusText };
    return response;
  }

  const failedFile = (file, what) => (reason) => failToLoad(file, what, reason);

  window.Module = {
    preRun: [() => {
      Module.addRunDependency("glyphs");
      fetchFile("glyphs.bin")
        .then((response) => response.arrayBuffer())
        .then((data) => {
          glyphs = new Uint8Array(data);
          Module.removeRunDependency("glyphs");
        })
        .catch(failedFile("glyphs.bin", "the screen's font"));
    }],
    // The page fetches the module itself, to say what went wrong if it cannot.
    instantiateWasm: (imports, receiveInstance) => {
      fetchFile("qvxnfo.wasm")
        .then((response) => response.headers.get("Content-Type") === "application/wasm"
          ? WebAssembly.instantiateStreaming(response, imports)
          : response.arrayBuffer().then((bytes) => WebAssembly.instantiate(bytes, imports)))
        // Only the fetch and the compilation: what the program does once it runs is not a load's failure.
        .then((result) => receiveInstance(result.instance), failedFile("qvxnfo.wasm", "the program"));
      return {};
    },
    onAbort: (what) => fail(`qvxnfo stopped: ${what}. Reload the page to start it again.`),
  };

  return {
    setPalette: (rgb) => { palette = rgb; },
    setCodePage: (characters) => { codePage = characters; },
    addPicture: (name, description) => { pictures.push({ name, description, rows: [] }); },
    addPictureRow: (characters) => { pictures.at(-1).rows.push(Array.from(characters, (c) => codePage[c]).join("")); },
    present,
    ringBell,
    waitForKey,
    takeKey,
    waitToRunAgain,
    failToLoad,
    // For the tests and the benchmark: what is shown and when.
    shown: () => ({
      cells: screen ? Array.from(screen.cells) : null,
      cursor: stats.shownCursor,
      ended: runEnded !== null,
      // Null until the first text is laid out, just after the first frame.
      rows: text ? [...textElement.children].map((row) => row.textContent) : null,
      pictures: text ? text.descriptions() : null,
      blinking: screen ? Object.keys(screen.timers) : [],
    }),
    stats,
  };
})();
