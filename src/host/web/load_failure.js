// A page that cannot run says what did not load, and what to do about it, where the
// screen would be. Its words are the page's only ones for a failure: index.html asks
// them too, for a script of the page's own that did not load.

// The first failure is the cause; what follows is its echo.
export function fail(message) {
  const status = document.getElementById("status");
  if (!status.hidden) return;
  status.textContent = message;
  status.hidden = false;
  document.getElementById("room").hidden = true;
}

// `reason`: the failed response (with its status), the error that stopped the fetch,
// the compilation or the parse, or nothing where the browser says no more.
export function failToLoad(file, what, reason) {
  let why = "";
  let advice = "Reload the page. If it fails again, the server lacks the file: copy the page's whole folder to it again.";
  if (location.protocol === "file:") {
    advice = "A page opened as a file cannot load its program: serve its folder over HTTP " +
      "(for instance python3 -m http.server -d FOLDER) and open it from there.";
  } else if (reason?.status !== undefined) {
    why = `the server answered ${reason.status} ${reason.statusText}`.trim();
  } else if (reason instanceof WebAssembly.CompileError || reason instanceof WebAssembly.LinkError || reason instanceof SyntaxError) {
    why = reason.message;
    advice = "The file is damaged or from another build: copy the page's folder again, all of it, from one build.";
  } else if (reason) {
    why = reason.message ?? String(reason);
    advice = "The connection failed: check it, then reload the page.";
  }
  fail(`qvxnfo could not start: ${file}, ${what}, did not load${why ? ` (${why})` : ""}. ${advice}`);
}
