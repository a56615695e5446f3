// Writes one of the page's modules as the site serves it: its tokens as they are, and
// between them no comment and no more space than a line break or a blank, where the
// source had either. The source keeps its comments for the people who read it; the
// page is smaller by a third, gzipped. Tokens are found by acorn, the parser Debian's
// emscripten brings (node-acorn), so strings, templates and regular expressions pass
// untouched.
//
// Usage: node shrink_script.mjs ACORN_MJS SOURCE_JS OUTPUT_JS
import { readFileSync, writeFileSync } from "node:fs";
import { pathToFileURL } from "node:url";

const [acornPath, source, output] = process.argv.slice(2);
const acorn = await import(pathToFileURL(acornPath).href);
const text = readFileSync(source, "utf8");
let shrunk = "";
let at = 0;
for (const token of acorn.tokenizer(text, { ecmaVersion: "latest", sourceType: "module", onComment: () => {} })) {
  // What lies between two tokens is blanks and comments; a line break there may end a
  // statement, so it stays one.
  const between = text.slice(at, token.start);
  if (/[\n\r\u2028\u2029]/.test(between)) shrunk += "\n";
  else if (between !== "") shrunk += " ";
  shrunk += text.slice(token.start, token.end);
  at = token.end;
}
writeFileSync(output, shrunk.trimStart() + "\n");
