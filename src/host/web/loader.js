// The program's loading: emscripten's `Module` is told to wait for the glyphs before
// the program runs and to leave the fetch of the program to the page, so that what
// fails to load is named; then the program's own loader, qvxnfo.js, is started.
import { fail, failToLoad } from "./load_failure.js";

async function fetchFile(file) {
  const response = await fetch(file, { credentials: "same-origin" });
  if (!response.ok) throw { status: response.status, statusText: response.statusText };
  return response;
}

const failedFile = (file, what) => (reason) => failToLoad(file, what, reason);

// `host`: what page_library.js calls, the page's side of page.h; `glyphsLoaded(bytes)`
// is handed the font before the program starts.
export function loadProgram(host, glyphsLoaded) {
  globalThis.qvxnfoPage = host;
  const Module = {
    preRun: [() => {
      Module.addRunDependency("glyphs");
      fetchFile("glyphs.bin")
        .then((response) => response.arrayBuffer())
        .then((data) => {
          glyphsLoaded(new Uint8Array(data));
          Module.removeRunDependency("glyphs");
        })
        .catch(failedFile("glyphs.bin", "the screen's font"));
    }],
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
  globalThis.Module = Module;
  const script = document.createElement("script");
  script.src = "qvxnfo.js";
  script.onerror = () => failToLoad("qvxnfo.js", "its loader");
  document.body.append(script);
}
