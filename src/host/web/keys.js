// A keyboard event as the bytes xterm sends for that key: what the terminal core's
// key decoder reads. Keys that type text send it as UTF-8, Ctrl makes the control
// byte and Alt puts ESC before it; named keys send their CSI or SS3 sequences, with
// xterm's modifier parameter (1 + Shift 1 + Alt 2 + Ctrl 4) when one is held.
import * as forms from "./key_forms.js";

const ESC = "\x1b";
const CSI = ESC + "[";
// The sequences themselves are the terminal core's (key_forms.js, made from its
// tables): the page sends for each key what the key decoder reads as that key.

// The browser's names for the PC's named keys.
const PC_KEYS = {
  ArrowUp: "kUp", ArrowDown: "kDown", ArrowRight: "kRight", ArrowLeft: "kLeft", Clear: "kKpBegin",
  End: "kEnd", Home: "kHome", Insert: "kInsert", Delete: "kDelete", PageUp: "kPageUp", PageDown: "kPageDown",
  F1: "kF1", F2: "kF2", F3: "kF3", F4: "kF4", F5: "kF5", F6: "kF6", F7: "kF7", F8: "kF8", F9: "kF9",
  F10: "kF10", F11: "kF11", F12: "kF12",
};
// As xterm sends them: F1 to F4 with no modifier as SS3 and their letter.
const SS3_PLAIN = new Set(["F1", "F2", "F3", "F4"]);
// Ctrl with these typed characters: the control byte xterm sends.
const CTRL_PUNCTUATION = { " ": 0x00, "@": 0x00, "2": 0x00, "[": 0x1b, "\\": 0x1c, "]": 0x1d, "^": 0x1e, "6": 0x1e, "_": 0x1f, "-": 0x1f };

const encoder = new TextEncoder();

function modifierParameter(event) {
  return 1 + (event.shiftKey ? 1 : 0) + (event.altKey ? 2 : 0) + (event.ctrlKey ? 4 : 0);
}

function namedKey(event) {
  const m = modifierParameter(event);
  const key = event.key;
  const pcKey = PC_KEYS[key];
  if (pcKey in forms.letter) {
    if (m > 1) return CSI + "1;" + m + forms.letter[pcKey];
    return (SS3_PLAIN.has(key) ? ESC + "O" : CSI) + forms.letter[pcKey];
  }
  if (pcKey in forms.tilde) return CSI + forms.tilde[pcKey] + (m > 1 ? ";" + m : "") + "~";
  const alt = event.altKey ? ESC : "";
  switch (key) {
    case "Escape": return alt + ESC;
    case "Enter": return alt + "\r";
    case "Tab": return event.shiftKey ? CSI + "Z" : alt + "\t";
    case "Backspace": return alt + (event.ctrlKey ? "\x08" : "\x7f");
  }
  return null;
}

function typedKey(event) {
  const text = event.key;
  if ([...text].length !== 1) return null;  // a name such as "Shift" or "Dead"
  // AltGr reports Ctrl and Alt held; what it typed is the key.
  if (event.getModifierState && event.getModifierState("AltGraph")) return text;
  const alt = event.altKey ? ESC : "";
  if (!event.ctrlKey) return alt + text;
  const lower = text.toLowerCase();
  if (lower >= "a" && lower <= "z") return alt + String.fromCharCode(lower.charCodeAt(0) - 0x60);
  if (text in CTRL_PUNCTUATION) return alt + String.fromCharCode(CTRL_PUNCTUATION[text]);
  return alt + text;
}

// The bytes for `event` (keydown), or null for a key that sends nothing: a
// modifier alone, a dead key, a composition in progress, or one with Meta held,
// which belongs to the browser and the system.
export function bytesOf(event) {
  if (event.metaKey || event.isComposing) return null;
  const sequence = namedKey(event) ?? typedKey(event);
  return sequence === null ? null : encoder.encode(sequence);
}

// What the page sends where a person did something other than type and the program
// waits for a key press, any key: a tap on the intro, the skip link.
export const ANY_KEY = bytesOf({ key: " " });
