// What a row of the screen says to a screen reader. Its characters stay there, to be
// found, selected and copied as the screen shows them; what a reader hears is the
// row's words. Silent: the frames' decoration, which is the lines, blocks, dots and
// squares that draw, and the marks that touch them (a run of punctuation with a
// drawing character in it, "│:" or "═─══["); a closing bracket is silent or said as
// its opening one is. Where silence falls between two words, a space is said in its
// place ("TOR∙MEKA" is "TOR MEKA").
// Letters spaced apart, "P R E S E N T S" or "P·R·E·S", are said as the word they
// spell.

// Box drawing, blocks and the small dots and squares of a frame.
export function isDrawing(character) {
  const code = character.codePointAt(0);
  return (code >= 0x2500 && code <= 0x259f) || code === 0x2219 || code === 0x00b7 || code === 0x25a0;
}

export function isBlock(character) {
  const code = character.codePointAt(0);
  return code >= 0x2580 && code <= 0x259f;
}

// Three letters or more, each apart from the next by a space or a dot, and none
// against another letter: "P R E S", not the "s a f" of "includes a few".
const SPACED_LETTERS = /(?<!\p{L})\p{L}(?:[ \u00b7]\p{L}){2,}(?!\p{L})/gu;
const WORD = /[\p{L}\p{N}]/u;
const BRACKETS = { "]": "[", ")": "(", ">": "<" };

// Each character's part: "said", "silent", or "spelled" (within spaced letters).
function parts(characters) {
  const part = characters.map(() => "said");
  for (let at = 0; at < characters.length;) {
    if (characters[at] === " " || WORD.test(characters[at])) {
      ++at;
      continue;
    }
    let end = at;
    while (end < characters.length && characters[end] !== " " && !WORD.test(characters[end])) ++end;
    if (characters.slice(at, end).some(isDrawing)) part.fill("silent", at, end);
    at = end;
  }
  const open = [];
  characters.forEach((character, at) => {
    if (Object.values(BRACKETS).includes(character)) open.push(at);
    const partner = BRACKETS[character] && open.findLastIndex((o) => characters[o] === BRACKETS[character]);
    if (partner === undefined || partner < 0) return;
    const [first] = open.splice(partner, 1);
    part[at] = part[first];
  });
  for (const match of characters.join("").matchAll(SPACED_LETTERS)) {
    const start = [...characters.join("").slice(0, match.index)].length;
    part.fill("spelled", start, start + [...match[0]].length);
  }
  return part;
}

// Said, but neither shown, selected nor found: generated content.
function said(words) {
  const span = document.createElement("span");
  span.className = "said";
  span.dataset.said = words;
  return span;
}

function hidden(text) {
  const span = document.createElement("span");
  span.setAttribute("aria-hidden", "true");
  span.textContent = text;
  return span;
}

// The row's element, for `text` as the screen shows it.
export function rowElement(text) {
  const row = document.createElement("div");
  const characters = [...text];
  const part = parts(characters);
  for (let at = 0; at < characters.length;) {
    let end = at;
    while (end < characters.length && part[end] === part[at]) ++end;
    const run = characters.slice(at, end).join("");
    if (part[at] === "said") {
      row.append(run);
    } else if (part[at] === "spelled") {
      row.append(said(run.replace(/[ \u00b7]/g, "")), hidden(run));
    } else {
      const between = ![undefined, " "].includes(characters[at - 1]) && ![undefined, " "].includes(characters[end]);
      if (between) row.append(said(" "));
      row.append(hidden(run));
    }
    at = end;
  }
  return row;
}
