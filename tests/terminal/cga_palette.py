"""The CGA palette as the Python tests and benchmarks judge colours by: read whole from
the core's tables (the colours from src/hosting/cga_palette.h, the standard colours'
SGR numbers from src/vt/terminal_colours.h), whose C++ test holds them against the
CGA's rules, so that no copy of them can drift and no row can be left out unseen."""

import os
import sys

_ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir)
sys.path.insert(0, os.path.join(_ROOT, "tools"))
import macro_tables  # noqa: E402  (after the path it is found on)


def _by_number(header, name, columns):
    """The table's rows without their first column, the colour number, in its order:
    each of 0 to 15 exactly once."""
    path = os.path.join(_ROOT, "src", header)
    rows = macro_tables.table(path, name, columns)
    if sorted(row[0] for row in rows) != list(range(16)):
        raise macro_tables.TableError(f"{path}: {name} is not one row for each of colours 0 to 15")
    return [row[1:] for row in sorted(rows, key=lambda row: row[0])]


_COLOURS = _by_number(os.path.join("hosting", "cga_palette.h"), "QVXNFO_CGA_COLOURS", 5)
RGB = [tuple(row[:3]) for row in _COLOURS]  # by colour number
NAMES = [row[3] for row in _COLOURS]
SGR_FOREGROUND = [row[0] for row in _by_number(os.path.join("vt", "terminal_colours.h"), "QVXNFO_SGR_COLOURS", 2)]  # 30-37, 90-97; 10 more is the background


def hex_colour(rgb):
    """"#rrggbb", as tmux and the terminal model report a 24-bit colour."""
    return "#%02x%02x%02x" % rgb
