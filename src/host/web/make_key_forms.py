"""Writes the page's key_forms.js from the terminal core's own table of sequences
(src/vt/key_sequence.cpp): for each PC key, the form xterm sends for it, the first
the table gives, so that what the page sends is what the key decoder reads.

Usage: make_key_forms.py KEY_SEQUENCE_CPP OUTPUT_JS"""

import json
import re
import sys

ROW = re.compile(r"\{\s*('(?P<letter>.)'|(?P<number>\d+))\s*,\s*\{\s*Key::(?P<key>k\w+)\s*(?P<shift>,\s*true)?\s*\}\s*\}")


def forms(source, table):
    """The key -> code of the named table's rows, first row first, Shift rows left out."""
    block = re.search(table + r"\s*=\s*\{\{(.*?)\}\};", source, re.S)
    if not block:
        sys.exit(f"make_key_forms.py: no {table} in the key sequence table")
    found = {}
    for row in ROW.finditer(block.group(1)):
        if row.group("shift"):
            continue
        code = row.group("letter") or int(row.group("number"))
        found.setdefault(row.group("key"), code)
    return found


def main(cpp, out):
    source = open(cpp, encoding="utf-8").read()
    table = {"letter": forms(source, "kLetterForms"), "tilde": forms(source, "kTildeForms")}
    with open(out, "w", encoding="utf-8") as f:
        f.write("// Made by make_key_forms.py from src/vt/key_sequence.cpp: each PC key's form,\n"
                "// the final byte of CSI 1;m X (letter) or the number of CSI n;m ~ (tilde).\n"
                f"const qvxnfoKeyForms = {json.dumps(table, indent=2, sort_keys=True)};\n"
                'if (typeof module !== "undefined") module.exports = qvxnfoKeyForms;\n')


if __name__ == "__main__":
    main(*sys.argv[1:])
