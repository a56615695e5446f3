// The page's keyboard events as xterm's bytes: the table the key decoder expects.
import assert from "node:assert/strict";
import { test } from "node:test";
import { siteModule } from "./page_support.mjs";

// As the site has it, beside the key forms made from the terminal core's tables.
const { bytesOf } = await siteModule("keys.js");

// A byte string, one character a byte.
const bytes = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
const key = (name, modifiers = {}) => ({ key: name, shiftKey: false, altKey: false, ctrlKey: false, metaKey: false, ...modifiers });
const alt = { altKey: true };
const ctrl = { ctrlKey: true };
const shift = { shiftKey: true };

test("each key sends what xterm sends for it", () => {
  const cases = [
    // event, bytes
    [key("a"), "a"],
    [key("A", shift), "A"],
    [key("z", alt), "\x1bz"],
    [key("c", ctrl), "\x03"],
    [key("C", { ...ctrl, ...shift }), "\x03"],
    [key(" ", ctrl), "\x00"],
    [key("[", ctrl), "\x1b"],
    [key("é"), "\xc3\xa9"],
    [key("Escape"), "\x1b"],
    [key("Escape", alt), "\x1b\x1b"],
    [key("Enter"), "\r"],
    [key("Tab"), "\t"],
    [key("Tab", shift), "\x1b[Z"],
    [key("Backspace"), "\x7f"],
    [key("Backspace", ctrl), "\x08"],
    [key("ArrowUp"), "\x1b[A"],
    [key("ArrowDown"), "\x1b[B"],
    [key("ArrowDown", ctrl), "\x1b[1;5B"],
    [key("Home"), "\x1b[H"],
    [key("End", shift), "\x1b[1;2F"],
    [key("PageUp"), "\x1b[5~"],
    [key("PageDown"), "\x1b[6~"],
    [key("PageDown", alt), "\x1b[6;3~"],
    [key("Insert"), "\x1b[2~"],
    [key("Delete"), "\x1b[3~"],
    [key("F1"), "\x1bOP"],
    [key("F2", alt), "\x1b[1;3Q"],
    [key("F5"), "\x1b[15~"],
    [key("F9", alt), "\x1b[20;3~"],
    [key("F12", { ...ctrl, ...shift }), "\x1b[24;6~"],
  ];
  for (const [event, sent] of cases) assert.deepEqual(bytesOf(event), bytes(sent), JSON.stringify(event));
});

test("keys that send nothing: a modifier alone, a dead key, Meta, a composition", () => {
  for (const event of [key("Shift", shift), key("Alt", alt), key("Dead"), key("c", { metaKey: true }), { ...key("a"), isComposing: true }])
    assert.equal(bytesOf(event), null, event.key);
});

test("AltGr types its character, though it reports Ctrl and Alt", () => {
  const event = { ...key("@", { ...ctrl, ...alt }), getModifierState: (name) => name === "AltGraph" };
  assert.deepEqual(bytesOf(event), bytes("@"));
});
