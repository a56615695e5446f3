"""Writes the page's key_forms.js from the terminal core's own tables of sequences
(src/vt/key_forms.h, read whole: a line there that is not a row fails the build):
for each PC key, the form xterm sends for it, the first its table gives, so that what
the page sends is what the key decoder reads.

Usage: make_key_forms.py KEY_FORMS_H OUTPUT_JS"""

import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, os.pardir, "tools"))
import macro_tables  # noqa: E402  (after the path it is found on)


def forms(header, table):
    """The key -> code of the table's rows, first row first, Shift rows left out."""
    found = {}
    for code, key, shift in macro_tables.table(header, table, 3):
        if shift not in ("true", "false"):
            raise macro_tables.TableError(f"{table}: Shift is true or false, not {shift}")
        if shift == "false":
            found.setdefault(key, code)
    return found


def main(header, out):
    try:
        table = {"letter": forms(header, "QVXNFO_LETTER_FORMS"), "tilde": forms(header, "QVXNFO_TILDE_FORMS")}
    except macro_tables.TableError as error:
        sys.exit(f"make_key_forms.py: {error}")
    with open(out, "w", encoding="utf-8") as f:
        f.write("// Made by make_key_forms.py from src/vt/key_forms.h: each PC key's form,\n"
                "// the final byte of CSI 1;m X (letter) or the number of CSI n;m ~ (tilde).\n"
                f"export const letter = {json.dumps(table['letter'], indent=2, sort_keys=True)};\n"
                f"export const tilde = {json.dumps(table['tilde'], indent=2, sort_keys=True)};\n")


if __name__ == "__main__":
    main(*sys.argv[1:])
