"""The pane as a person sees it: a tmux client attached on a pseudo-terminal of the
test's own redraws the whole pane, and its output is read as an xterm would show it.
Unlike capture-pane this shows the background of blanks that a row ends in."""

import fcntl
import os
import pty
import re
import select
import struct
import termios
import time

from tmux_session import Cell, apply_sgr

CSI = re.compile(rb"\x1b\[([<=>?]?)([0-9;:]*)([ -/]*)([@-~])")


class ClientScreen:
    def __init__(self, columns, rows):
        self.columns, self.rows = columns, rows
        self.cells = [[Cell(" ", None, None, False) for _ in range(columns)] for _ in range(rows)]
        self.row = self.column = 0
        self.fg, self.bg, self.blink = None, None, False
        self.last = " "

    def put(self, glyph):
        if self.column < self.columns:
            self.cells[self.row][self.column] = Cell(glyph, self.fg, self.bg, self.blink)
            self.column += 1
        self.last = glyph

    def erase(self, row, first, last):
        for column in range(first, min(last, self.columns)):
            self.cells[row][column] = Cell(" ", None, self.bg, False)

    def move(self, row, column):
        self.row = max(0, min(row, self.rows - 1))
        self.column = max(0, min(column, self.columns - 1))

    def csi(self, private, parameters, final):
        values = [int(v) if v.isdigit() else 0 for v in parameters.split(";")] if parameters else []
        first = values[0] if values else 0
        count = max(first, 1)
        if private:
            return  # modes and queries: no cell changes
        if final in "Hf":
            self.move((values[0] if values else 1) - 1, (values[1] if len(values) > 1 and values[1] else 1) - 1)
        elif final == "K":
            begin, end = {0: (self.column, self.columns), 1: (0, self.column + 1), 2: (0, self.columns)}[first]
            self.erase(self.row, begin, end)
        elif final == "J":
            for row in range(self.row + 1 if first == 0 else 0, self.rows):
                self.erase(row, 0, self.columns)
            if first == 0:
                self.erase(self.row, self.column, self.columns)
        elif final == "X":
            self.erase(self.row, self.column, self.column + count)
        elif final == "b":
            for _ in range(count):
                self.put(self.last)
        elif final == "m":
            self.fg, self.bg, self.blink = apply_sgr(parameters.replace(":", ";"), self.fg, self.bg, self.blink)
        elif final in "ABCDGd":
            row, column = {"A": (self.row - count, self.column), "B": (self.row + count, self.column),
                           "C": (self.row, self.column + count), "D": (self.row, self.column - count),
                           "G": (self.row, count - 1), "d": (count - 1, self.column)}[final]
            self.move(row, column)
        elif final == "r":
            self.move(0, 0)

    def feed(self, data):
        text = data
        position = 0
        while position < len(text):
            byte = text[position]
            if byte == 0x1B:
                match = CSI.match(text, position)
                if match:
                    self.csi(match.group(1).decode(), match.group(2).decode(), match.group(4).decode())
                    position = match.end()
                else:
                    position += 3 if text[position + 1:position + 2] in (b"(", b")") else 2
            elif byte == 0x0D:
                self.column = 0
                position += 1
            elif byte == 0x0A:
                self.move(self.row + 1, self.column)
                position += 1
            elif byte == 0x08:
                self.move(self.row, self.column - 1)
                position += 1
            elif byte < 0x20:
                position += 1
            else:
                length = 1 if byte < 0x80 else 2 if byte < 0xE0 else 3 if byte < 0xF0 else 4
                self.put(text[position:position + length].decode("utf-8", "replace"))
                position += length


def client_view(session, quiet=0.4, timeout=5.0):
    """The pane's rows of Cells as an attached client draws them (16 colours only: the
    client's terminal is told to be an xterm-256color)."""
    pid, master = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        os.execvp("tmux", ["tmux", "-L", session.socket, "-f", "/dev/null", "attach", "-r", "-t", "e2e"])
    # One row more than the pane, for the status line.
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", session.rows + 1, session.columns, 0, 0))
    output = b""
    deadline = time.monotonic() + timeout
    try:
        while time.monotonic() < deadline:
            if select.select([master], [], [], quiet)[0]:
                try:
                    output += os.read(master, 65536)
                except OSError:
                    break
            elif output:
                break
    finally:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        os.close(master)
    screen = ClientScreen(session.columns, session.rows + 1)
    screen.feed(output)
    return screen.cells[:session.rows]
