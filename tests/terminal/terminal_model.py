"""A model of the terminal a program draws on, for the end-to-end tests and the
benchmark: it interprets what a terminal of the xterm family receives (cursor moves,
SGR colours, erasing in the current background or in its own colours, scroll regions,
SU/SD, IL/DL, REP, autowrap, the alternate screen, UTF-8) into rows of Cells as a
person would see them, and answers the queries such a terminal answers, so that no
program waits for an answer that never comes.
"""

import codecs
from collections import namedtuple

ESC = "\x1b"

# Who the model says it is, and what it then does: its primary and secondary device
# attributes, its name and version as XTVERSION answers them (None: it does not), what
# its REP repeats ("every" glyph, "ascii" only, as tmux before 3.5, or None: nothing),
# and whether erased cells take the current background.
Kind = namedtuple("Kind", "attributes secondary version repeats background_erase")

# A small terminal of the family (it answers as xterm 390), xterm 379 (twelve
# parameters of device attributes, more than a parser with room for eight expects),
# tmux 3.3a and GNU screen 4.9.
DEVICE_ATTRIBUTES = {
    "short": Kind("\x1b[?62;22c", "\x1b[>41;390;0c", "XTerm(390)", "every", True),
    "xterm": Kind("\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", "\x1b[>41;379;0c", "XTerm(379)", "every", True),
    "tmux-3.3a": Kind("\x1b[?1;2c", "\x1b[>84;0;0c", "tmux 3.3a", "ascii", True),
    "screen": Kind("\x1b[?1;2c", "\x1b[>83;40900;0c", None, None, False),
}


class Cell:
    """A glyph and its rendition. A colour is an SGR number (30-37, 90-97 and 40-47,
    100-107), "#rrggbb" for 24-bit colour, "256:n" for a 256-colour entry, or None
    for the terminal's own default."""

    __slots__ = ("glyph", "fg", "bg", "blink")

    def __init__(self, glyph, fg, bg, blink):
        self.glyph, self.fg, self.bg, self.blink = glyph, fg, bg, blink

    def __repr__(self):
        return f"{self.glyph!r} fg={self.fg} bg={self.bg}{' blink' if self.blink else ''}"

    def look(self):
        """What a person sees in the cell: its glyph and the parts of its rendition that show."""
        return (self.glyph, *shown_parts(self.glyph, self.fg, self.bg, self.blink))


def one_colour(fg, bg):
    """Whether a rendition's two colours are one (SGR 30-37 and 40-47 name the same
    eight; other colours are equal)."""
    return bg == fg + 10 if isinstance(fg, int) and 30 <= fg <= 37 else fg == bg


def shown_parts(glyph, fg, bg, blink):
    """What a person sees of a cell's rendition: a blank shows only its background, a
    steady full block only its foreground, and blinking shows only where the two
    colours differ; the parts that do not show are None."""
    if glyph == " ":
        return None, bg, None
    blink = blink and not one_colour(fg, bg)
    return fg, bg if glyph != "\u2588" or blink else None, blink


def apply_sgr(parameters, fg, bg, blink):
    """The rendition after SGR `parameters` (the text between CSI and m)."""
    values = [int(v) if v else 0 for v in parameters.replace(":", ";").split(";")] if parameters else [0]
    i = 0
    while i < len(values):
        v = values[i]
        if v == 0:
            fg, bg, blink = None, None, False
        elif v in (38, 48) and i + 4 < len(values) and values[i + 1] == 2:
            colour = "#%02x%02x%02x" % tuple(values[i + 2:i + 5])
            fg, bg = (colour, bg) if v == 38 else (fg, colour)
            i += 4
        elif v in (38, 48) and i + 2 < len(values) and values[i + 1] == 5:
            colour = f"256:{values[i + 2]}"
            fg, bg = (colour, bg) if v == 38 else (fg, colour)
            i += 2
        elif 30 <= v <= 37 or 90 <= v <= 97:
            fg = v
        elif 40 <= v <= 47 or 100 <= v <= 107:
            bg = v
        elif v == 39:
            fg = None
        elif v == 49:
            bg = None
        elif v in (5, 25):
            blink = v == 5
        i += 1
    return fg, bg, blink


class TerminalModel:
    def __init__(self, columns=80, rows=25, announces_sync=True, answers="short", repeats="kind",
                 background_erase="kind"):
        """`repeats` and `background_erase` are the kind's unless given."""
        self.columns = columns
        self.rows = rows
        self.announces_sync = announces_sync  # answers DEC mode 2026 as one it knows
        self.fg, self.bg, self.blink = None, None, False
        self.answers = answers  # a key of DEVICE_ATTRIBUTES
        kind = DEVICE_ATTRIBUTES[answers]
        self.repeats = kind.repeats if repeats == "kind" else repeats
        self.background_erase = kind.background_erase if background_erase == "kind" else background_erase
        self.main = self._blank_screen()
        self.alternate = self._blank_screen()
        self.cells = self.main  # the buffer now shown: rows of Cells
        self.row = 0  # cursor, 0-based
        self.column = 0
        self.wrap_pending = False  # a glyph went into the last column
        self.autowrap = True
        self.cursor_visible = True
        self.top = 0  # scroll region, inclusive rows
        self.bottom = rows - 1
        self.saved = (0, 0)
        self.modes = {}  # DEC private mode number -> set
        self.bells = 0
        self.last_printed = None  # what REP repeats
        self.unanswered = []  # queries this model does not know how to answer
        self._decoder = codecs.getincrementaldecoder("utf-8")(errors="replace")
        self._state = self._ground
        self._sequence = ""
        self._pending_osc = False
        self._replies = []

    # -- the screen ------------------------------------------------------------------

    def row_text(self, row):
        """Row `row` (0-based) as text, trailing blanks dropped."""
        return "".join(cell.glyph for cell in self.cells[row]).rstrip(" ")

    def lines(self):
        return [self.row_text(r) for r in range(self.rows)]

    def cursor(self):
        return self.row, self.column

    # -- input -----------------------------------------------------------------------

    def feed(self, data):
        """Takes bytes the program wrote; returns the bytes a terminal would answer."""
        for ch in self._decoder.decode(bytes(data)):
            self._state(ch)
        replies, self._replies = self._replies, []
        return b"".join(replies)

    def _ground(self, ch):
        if ch == ESC:
            self._state, self._sequence = self._escape, ""
        elif ord(ch) < 0x20 or ch == "\x7f":
            self._forget_printed()
            self._control(ch)
        else:
            self._print(ch)

    def _forget_printed(self):
        """tmux before 3.5 repeats only a character printed just before the REP: any
        control, sequence or string that comes between makes it repeat nothing."""
        if self.repeats == "ascii":
            self.last_printed = None

    def _escape(self, ch):
        self._state = self._ground
        if ch != "[":
            self._forget_printed()
        if ch == "[":
            self._state, self._sequence = self._csi, ""
        elif ch == "]":
            self._state, self._sequence = self._osc, ""
        elif ch in "P_^X":
            self._state, self._sequence = self._string, ""
        elif ch in "()*+#% ":
            self._state = self._skip_one  # charset designation and the like
        else:
            self._escape_final(ch)

    def _skip_one(self, _ch):
        self._state = self._ground

    def _csi(self, ch):
        if ch == ESC:
            self._state = self._escape  # an aborted sequence
        elif 0x40 <= ord(ch) <= 0x7E:
            self._state = self._ground
            self._csi_final(self._sequence, ch)
            if ch != "b":
                self._forget_printed()
        else:
            self._sequence += ch

    def _osc(self, ch):
        if ch == "\x07":
            self._state = self._ground
            self._osc_done(self._sequence)
        elif ch == ESC:
            self._state = self._string_escape
            self._pending_osc = True
        else:
            self._sequence += ch

    def _string(self, ch):
        if ch == ESC:
            self._state = self._string_escape
            self._pending_osc = False
        elif ch == "\x07":
            self._state = self._ground
        else:
            self._sequence += ch

    def _string_escape(self, ch):
        self._state = self._ground
        if self._pending_osc:
            self._osc_done(self._sequence)
        elif self._sequence.startswith("$q") or self._sequence.startswith("+q"):
            self.unanswered.append("DCS " + self._sequence)
        if ch != "\\":
            self._escape(ch)

    # -- what the characters do ------------------------------------------------------

    def _control(self, ch):
        if ch == "\r":
            self.column, self.wrap_pending = 0, False
        elif ch in "\n\x0b\x0c":
            self._line_feed()
        elif ch == "\b":
            self.column, self.wrap_pending = max(0, self.column - 1), False
        elif ch == "\t":
            self.column, self.wrap_pending = min(self.columns - 1, (self.column // 8 + 1) * 8), False
        elif ch == "\x07":
            self.bells += 1

    def _print(self, ch):
        if self.wrap_pending and self.autowrap:
            self.column = 0
            self._line_feed()
        self.wrap_pending = False
        self.cells[self.row][self.column] = Cell(ch, self.fg, self.bg, self.blink)
        self.last_printed = ch if self.repeats == "every" or ch < "\x80" else None
        if self.column == self.columns - 1:
            self.wrap_pending = True
        else:
            self.column += 1

    def _escape_final(self, ch):
        if ch == "7":
            self.saved = (self.row, self.column)
        elif ch == "8":
            self.row, self.column = self.saved
            self.wrap_pending = False
        elif ch == "D":
            self._line_feed()
        elif ch == "E":
            self.column = 0
            self._line_feed()
        elif ch == "M":
            self._reverse_line_feed()
        elif ch == "c":
            self.__init__(self.columns, self.rows, self.announces_sync, self.answers, self.repeats,
                          self.background_erase)

    def _csi_final(self, body, final):
        private = body[:1] if body[:1] in "?<=>" else ""
        body = body[len(private):]
        intermediates = "".join(c for c in body if 0x20 <= ord(c) <= 0x2F)
        if final == "m" and not private and not intermediates:
            self.fg, self.bg, self.blink = apply_sgr(body, self.fg, self.bg, self.blink)
            return
        params = [int(p) if p.isdigit() else None for p in body.rstrip(intermediates).split(";")] if body else []
        if private or intermediates:
            self._csi_special(private, intermediates, params, final)
            return
        n = (params[0] if params and params[0] else 1)
        self.wrap_pending = False
        match final:
            case "@":  # insert characters
                line = self.cells[self.row]
                line[self.column:] = ([self._blank()] * n + line[self.column:])[: self.columns - self.column]
            case "A":  # cursor up
                self.row = max(self.top if self.row >= self.top else 0, self.row - n)
            case "B" | "e":  # cursor down
                self.row = min(self.bottom if self.row <= self.bottom else self.rows - 1, self.row + n)
            case "C" | "a":  # cursor forward
                self.column = min(self.columns - 1, self.column + n)
            case "D":  # cursor back
                self.column = max(0, self.column - n)
            case "E":  # cursor to the start of a later line
                self.row, self.column = min(self.rows - 1, self.row + n), 0
            case "F":  # cursor to the start of an earlier line
                self.row, self.column = max(0, self.row - n), 0
            case "G" | "`":  # cursor to a column
                self.column = min(self.columns, n) - 1
            case "d":  # cursor to a row
                self.row = min(self.rows, n) - 1
            case "H" | "f":  # cursor position
                self.row = min(self.rows, self._param(params, 0)) - 1
                self.column = min(self.columns, self._param(params, 1)) - 1
            case "J":  # erase in display
                self._erase_display(params[0] if params and params[0] is not None else 0)
            case "K":  # erase in line
                self._erase_line(params[0] if params and params[0] is not None else 0)
            case "L":  # insert lines
                if self.top <= self.row <= self.bottom:
                    self._scroll_down(self.row, self.bottom, n)
                    self.column = 0
            case "M":  # delete lines
                if self.top <= self.row <= self.bottom:
                    self._scroll_up(self.row, self.bottom, n)
                    self.column = 0
            case "P":  # delete characters
                line = self.cells[self.row]
                line[self.column:] = (line[self.column + n:] + [self._blank()] * n)[: self.columns - self.column]
            case "S":  # scroll up
                self._scroll_up(self.top, self.bottom, n)
            case "T":  # scroll down
                self._scroll_down(self.top, self.bottom, n)
            case "X":  # erase characters
                line = self.cells[self.row]
                for c in range(self.column, min(self.columns, self.column + n)):
                    line[c] = self._blank()
            case "b":  # repeat the last character
                repeated = self.last_printed if self.repeats else None
                for _ in range(n if repeated else 0):
                    self._print(repeated)
                self._forget_printed()
            case "r":  # scroll region
                top = self._param(params, 0) - 1
                bottom = (params[1] if len(params) > 1 and params[1] else self.rows) - 1
                if top < bottom:
                    self.top, self.bottom = top, min(bottom, self.rows - 1)
                    self.row, self.column = 0, 0
            case "s":  # save cursor
                self.saved = (self.row, self.column)
            case "u":  # restore cursor
                self.row, self.column = self.saved
            case "n":  # device status report
                if n == 5:
                    self._reply("\x1b[0n")
                elif n == 6:
                    self._reply(f"\x1b[{self.row + 1};{self.column + 1}R")
            case "c":  # primary device attributes
                self._reply(DEVICE_ATTRIBUTES[self.answers].attributes)
            case "t":  # window operations
                if params and params[0] == 18:
                    self._reply(f"\x1b[8;{self.rows};{self.columns}t")
            case "h" | "l" | "q":  # ANSI modes, cursor style: no cells change
                pass

    def _csi_special(self, private, intermediates, params, final):
        if private == "?" and final in "hl":
            for mode in params:
                self._set_mode(mode, final == "h")
        elif private == "?" and intermediates == "$" and final == "p":  # request a mode
            mode = params[0] if params else None
            self._reply(f"\x1b[?{mode};{self._mode_report(mode)}$y")
        elif private == ">" and final == "c":  # secondary device attributes
            self._reply(DEVICE_ATTRIBUTES[self.answers].secondary)
        elif private == ">" and final == "q" and DEVICE_ATTRIBUTES[self.answers].version:  # XTVERSION
            self._reply(f"\x1bP>|{DEVICE_ATTRIBUTES[self.answers].version}\x1b\\")
        elif private == "?" and final == "n" and params and params[0] == 6:
            self._reply(f"\x1b[?{self.row + 1};{self.column + 1}R")
        elif final in "nc" or (final == "q" and private == ">") or (final == "u" and private == "?"):
            self.unanswered.append(f"CSI {private}{';'.join(map(str, params))}{intermediates}{final}")

    def _osc_done(self, body):
        if body.endswith(";?"):
            self.unanswered.append("OSC " + body)

    def _set_mode(self, mode, on):
        self.modes[mode] = on
        if mode == 7:
            self.autowrap = on
        elif mode == 25:
            self.cursor_visible = on
        elif mode in (47, 1047, 1049):
            if mode == 1049 and on:
                self.saved = (self.row, self.column)
            self.cells = self.alternate if on else self.main
            if on:
                self.alternate[:] = self._blank_screen()
            elif mode == 1049:
                self.row, self.column = self.saved

    def _mode_report(self, mode):
        known = {7, 25, 47, 1047, 1049, 1, 12}
        if mode == 2026:
            if not self.announces_sync:
                return 0
            return 1 if self.modes.get(mode) else 2
        if mode in known:
            return 1 if self.modes.get(mode, mode in (7, 25)) else 2
        return 0

    # -- screen operations -----------------------------------------------------------

    def _blank(self):
        """An erased cell: it takes the current background, as xterm's erase does, or
        the terminal's own colours, as GNU screen's."""
        return Cell(" ", None, self.bg if self.background_erase else None, False)

    def _blank_row(self):
        return [self._blank() for _ in range(self.columns)]

    def _blank_screen(self):
        return [self._blank_row() for _ in range(self.rows)]

    @staticmethod
    def _param(params, i):
        return params[i] if len(params) > i and params[i] else 1

    def _line_feed(self):
        self.wrap_pending = False
        if self.row == self.bottom:
            self._scroll_up(self.top, self.bottom, 1)
        elif self.row < self.rows - 1:
            self.row += 1

    def _reverse_line_feed(self):
        self.wrap_pending = False
        if self.row == self.top:
            self._scroll_down(self.top, self.bottom, 1)
        elif self.row > 0:
            self.row -= 1

    def _scroll_up(self, top, bottom, n):
        n = min(n, bottom - top + 1)
        del self.cells[top:top + n]
        for _ in range(n):
            self.cells.insert(bottom - n + 1, self._blank_row())

    def _scroll_down(self, top, bottom, n):
        n = min(n, bottom - top + 1)
        del self.cells[bottom - n + 1:bottom + 1]
        for _ in range(n):
            self.cells.insert(top, self._blank_row())

    def _erase_display(self, how):
        if how == 0:
            self._erase_line(0)
            rows = range(self.row + 1, self.rows)
        elif how == 1:
            self._erase_line(1)
            rows = range(0, self.row)
        else:
            rows = range(self.rows)
        for r in rows:
            self.cells[r] = self._blank_row()

    def _erase_line(self, how):
        line = self.cells[self.row]
        span = {0: range(self.column, self.columns), 1: range(0, self.column + 1)}.get(how, range(self.columns))
        for c in span:
            line[c] = self._blank()

    def _reply(self, text):
        self._replies.append(text.encode("ascii"))
