"""The CGA palette as the Python tests and benchmarks judge colours by: read from the
core's one table (src/hosting/cga_palette.h), whose C++ test holds it against the CGA's
rules, so that no copy of it can drift."""

import os
import re

HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "src", "hosting", "cga_palette.h")

# One row of kCgaColours: {0xRR, 0xGG, 0xBB, SGR},  // NUMBER NAME
_ROW = re.compile(r"\{0x([0-9A-Fa-f]{2}), 0x([0-9A-Fa-f]{2}), 0x([0-9A-Fa-f]{2}), (\d+)\},\s*// (\d+) (.+)")


def _rows():
    with open(HEADER, encoding="utf-8") as header:
        rows = [_ROW.search(line) for line in header]
    rows = [row for row in rows if row]
    if [int(row.group(5)) for row in rows] != list(range(16)):
        raise ValueError(f"{HEADER}: not the 16 rows of colours 0 to 15 in order")
    return rows


_TABLE = _rows()
RGB = [tuple(int(row.group(i), 16) for i in (1, 2, 3)) for row in _TABLE]  # by colour number
SGR_FOREGROUND = [int(row.group(4)) for row in _TABLE]  # 30-37, 90-97; 10 more is the background
NAMES = [row.group(6).strip() for row in _TABLE]


def hex_colour(rgb):
    """"#rrggbb", as tmux and the terminal model report a 24-bit colour."""
    return "#%02x%02x%02x" % rgb
