"""Checks of the terminal model that the end-to-end tests and the benchmark judge frames by."""

import os
import re
import unittest

from terminal_model import TerminalModel

CASES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "model_cases.txt")


def unescaped(text):
    """The bytes a case's BYTES column stands for: \\xHH a byte, \\\\ a backslash, the
    rest ASCII as it is."""
    parts = re.split(r"(\\x[0-9A-Fa-f]{2}|\\\\)", text)
    return b"".join(bytes([int(p[2:], 16)]) if p.startswith("\\x") else b"\\" if p == "\\\\"
                    else p.encode("ascii") for p in parts)


# The terminal's kinds a case may name, as this model's settings.
KINDS = {"": {}, "ascii-repeat": {"repeats": "ascii"}, "own-erase": {"background_erase": False}}


def shared_cases():
    """(bytes, where, kind, what) of each case in model_cases.txt, which the C++ model
    runs too: `where` a row, or a (row, column) for a case of colour."""
    cases = []
    with open(CASES, encoding="utf-8") as table:
        for line in table:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                output, where, what = line.split("|", 2)
                place, *kind = where.split()
                at = tuple(int(n) for n in place.split(","))
                cases.append((unescaped(output.strip(" ")), at if len(at) == 2 else at[0], "".join(kind),
                              what.removeprefix(" ").rstrip(" ")))
    return cases


def colour_name(colour):
    """A colour as the cases name it: an SGR number, #rrggbb, 256:n, or - for the terminal's own."""
    return "-" if colour is None else str(colour)


def screen_after(*chunks, **kwargs):
    term = TerminalModel(**kwargs)
    for chunk in chunks:
        term.feed(chunk)
    return term


class DrawingTest(unittest.TestCase):
    def test_the_cases_both_models_run(self):
        for output, where, kind, what in shared_cases():
            with self.subTest(output=output, where=where, kind=kind):
                term = screen_after(output, **KINDS[kind])
                if isinstance(where, tuple):
                    cell = term.cells[where[0]][where[1]]
                    shown = f"{colour_name(cell.fg)}/{colour_name(cell.bg)}" + (" blink" if cell.blink else "")
                else:
                    shown = term.row_text(where)
                self.assertEqual(shown, what)

    def test_moves_and_repeats_the_cpp_model_does_not_take(self):
        cases = [  # output, row, expected text of that row
            (b"\x1b[4;1Hx\x1b[31m\x1b[5bq", 3, "xxxxxxq"),
            (b"\x1b[5;10Hz\x1b[1Gy\x1b[6dw", 5, " w"),
        ]
        for output, row, text in cases:
            with self.subTest(output=output):
                self.assertEqual(screen_after(output).row_text(row), text)

    def test_autowrap_off_keeps_the_last_column(self):
        term = screen_after(b"\x1b[?7l\x1b[1;79Habcd")
        self.assertEqual(term.row_text(0)[-2:], "ad")
        self.assertEqual(term.row_text(1), "")
        wrapped = screen_after(b"\x1b[1;80Hab")
        self.assertEqual((wrapped.row_text(0)[-1], wrapped.row_text(1)), ("a", "b"))

    def test_erasing(self):
        full = b"".join(b"\x1b[%d;1H" % r + b"#" * 80 for r in range(1, 26))
        term = screen_after(full, b"\x1b[2;5H\x1b[K\x1b[3;5H\x1b[1K\x1b[4;1H\x1b[2K\x1b[5;3H\x1b[2X")
        self.assertEqual(term.lines()[1:5], ["#" * 4, " " * 5 + "#" * 75, "", "##  " + "#" * 76])
        self.assertEqual(screen_after(full, b"\x1b[2J").lines(), [""] * 25)
        self.assertEqual(screen_after(full, b"\x1b[24;1H\x1b[J").lines()[22:], ["#" * 80, "", ""])

    def test_scrolling_inside_a_region(self):
        rows = b"".join(b"\x1b[%d;1H%d" % (r, r) for r in range(1, 26))
        cases = [  # output, rows 1 to 5 afterwards, row 25 afterwards
            (b"\x1b[2;4r\x1b[S", ["1", "3", "4", "", "5"], "25"),
            (b"\x1b[2;4r\x1b[2T", ["1", "", "", "2", "5"], "25"),
            (b"\x1b[1;23r\x1b[23;1H\n", ["2", "3", "4", "5", "6"], "25"),
            (b"\x1b[2;1H\x1b[L", ["1", "", "2", "3", "4"], "24"),
            (b"\x1b[2;1H\x1b[2M", ["1", "4", "5", "6", "7"], ""),
            (b"\x1b[1;1H\x1bM", ["", "1", "2", "3", "4"], "24"),
        ]
        for output, top, bottom in cases:
            with self.subTest(output=output):
                lines = screen_after(rows, output).lines()
                self.assertEqual((lines[:5], lines[24]), (top, bottom))

    def test_a_sequence_split_across_writes(self):
        term = screen_after(b"\x1b[1", b"0;2", b"0Hx\xe2\x94", b"\x80")
        self.assertEqual(term.row_text(9), " " * 19 + "x─")

    def test_the_alternate_screen_leaves_the_main_one_as_it_was(self):
        term = screen_after(b"\x1b[1;1Hmain\x1b[?1049h\x1b[1;1Halt")
        self.assertEqual(term.row_text(0), "alt")
        term.feed(b"\x1b[?1049l")
        self.assertEqual(term.row_text(0), "main")


def looks(cell):
    return cell.glyph, cell.fg, cell.bg, cell.blink


class RenditionTest(unittest.TestCase):
    def test_glyphs_take_the_pen_and_erased_cells_its_background(self):
        term = screen_after(b"\x1b[1;1H\x1b[0;93;44;5mA\x1b[25;38;2;170;85;0mB\x1b[39;49mC\x1b[46m\x1b[K",
                            b"\x1b[2;1H\x1b[38;5;88;48;2;0;0;170mD\x1b[m\x1b[3X")
        self.assertEqual([looks(c) for c in term.cells[0][:4]],
                         [("A", 93, 44, True), ("B", "#aa5500", 44, False), ("C", None, None, False), (" ", None, 46, False)])
        self.assertEqual(looks(term.cells[0][79]), (" ", None, 46, False))
        self.assertEqual([looks(c) for c in term.cells[1][:3]],
                         [("D", "256:88", "#0000aa", False), (" ", None, None, False), (" ", None, None, False)])

    def test_rows_scrolled_in_take_the_background(self):
        term = screen_after(b"\x1b[1;1Hx\x1b[2;4r\x1b[41m\x1b[S\x1b[r\x1b[42m\x1b[25;1H\n")
        self.assertEqual(looks(term.cells[2][0]), (" ", None, 41, False))
        self.assertEqual(looks(term.cells[24][5]), (" ", None, 42, False))
        self.assertEqual(term.row_text(0), "")

    def test_cursor_and_autowrap_modes(self):
        term = screen_after(b"\x1b[?25l\x1b[?7l")
        self.assertEqual((term.cursor_visible, term.autowrap), (False, False))
        term.feed(b"\x1b[?25h\x1b[?7h\x1b[7;9H")
        self.assertEqual((term.cursor_visible, term.autowrap, term.cursor()), (True, True, (6, 8)))


class AnswerTest(unittest.TestCase):
    def test_queries_get_a_terminal_s_answers(self):
        cases = [  # output, announces sync, answer
            (b"\x1b[c", True, b"\x1b[?62;22c"),
            (b"\x1b[5n", True, b"\x1b[0n"),
            (b"\x1b[3;7H\x1b[6n", True, b"\x1b[3;7R"),
            (b"\x1b[?2026$p", True, b"\x1b[?2026;2$y"),
            (b"\x1b[?2026h\x1b[?2026$p", True, b"\x1b[?2026;1$y"),
            (b"\x1b[?2026$p", False, b"\x1b[?2026;0$y"),
            (b"\x1b[18t", True, b"\x1b[8;25;80t"),
            (b"\x1b[>0q", True, b"\x1bP>|XTerm(390)\x1b\\"),
            (b"\x1b[1;1Hplain text\x1b[0m", True, b""),
        ]
        for output, sync, answer in cases:
            with self.subTest(output=output, sync=sync):
                self.assertEqual(TerminalModel(announces_sync=sync).feed(output), answer)

    def test_unknown_queries_are_noted(self):
        term = screen_after(b"\x1b]11;?\x1b\\", b"\x1bP+q544e\x1b\\")
        self.assertEqual(term.unanswered, ["OSC 11;?", "DCS +q544e"])


if __name__ == "__main__":
    unittest.main()
