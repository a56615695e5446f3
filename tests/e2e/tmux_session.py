"""A tmux server of a test's own running a shell, read back as a person sees it."""

import os
import re
import signal
import subprocess
import time

SGR = re.compile(r"\x1b\[([0-9;]*)m")


class Cell:
    __slots__ = ("glyph", "fg", "bg", "blink")

    def __init__(self, glyph, fg, bg, blink):
        self.glyph, self.fg, self.bg, self.blink = glyph, fg, bg, blink

    def __repr__(self):
        return f"{self.glyph!r} fg={self.fg} bg={self.bg}{' blink' if self.blink else ''}"


def parse_screen(captured, columns):
    """capture-pane -e -N output as rows of Cells; colours as "#rrggbb", an SGR number or
    None. The rendition carries on from one line to the next, as tmux writes it."""
    rows = []
    fg, bg, blink = None, None, False
    for line in captured.split("\n"):
        cells = []
        position = 0
        for match in SGR.finditer(line):
            cells += [Cell(ch, fg, bg, blink) for ch in line[position:match.start()]]
            position = match.end()
            fg, bg, blink = apply_sgr(match.group(1), fg, bg, blink)
        cells += [Cell(ch, fg, bg, blink) for ch in line[position:]]
        rows.append(cells[:columns])
    return rows


def apply_sgr(parameters, fg, bg, blink):
    values = [int(v) if v else 0 for v in parameters.split(";")] if parameters else [0]
    i = 0
    while i < len(values):
        v = values[i]
        if v == 0:
            fg, bg, blink = None, None, False
        elif v in (38, 48) and i + 4 < len(values) and values[i + 1] == 2:
            colour = "#%02x%02x%02x" % tuple(values[i + 2:i + 5])
            fg, bg = (colour, bg) if v == 38 else (fg, colour)
            i += 4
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


class TmuxSession:
    opened = 0  # sessions of this process so far: each gets a server of its own

    def __init__(self, name, columns=80, rows=25, environment=None):
        TmuxSession.opened += 1
        self.socket = f"qvxnfo-e2e-{name}-{os.getpid()}-{TmuxSession.opened}"
        self.columns, self.rows = columns, rows
        # TERM names no more than the 16 standard colours unless a test says otherwise:
        # tmux itself would name 256.
        env = " ".join(f"{key}={value}" for key, value in {"TERM": "screen", **(environment or {})}.items())
        self.tmux("new-session", "-d", "-x", str(columns), "-y", str(rows), "-s", "e2e",
                  f"env -u TMUX -u COLORTERM {env} PS1='$ ' bash --norc --noprofile")
        self.socket_path = self.flag("socket_path")
        self.wait_for(lambda: "$" in self.text())

    def tmux(self, *arguments):
        result = subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *arguments],
                                capture_output=True, text=True)
        if result.returncode != 0:
            raise AssertionError(f"tmux {' '.join(arguments)}: {result.stderr}")
        return result.stdout

    def close(self, hang_up=False):
        """Ends the server. What still runs in the pane is killed first, unless `hang_up`:
        a program that sees its terminal vanish ends normally, and a sanitized build's
        leak check at its end can hang for ever on the SIGCONT that the hangup brings."""
        if not hang_up:
            self.kill_pane_processes()
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)
        if os.path.exists(self.socket_path):
            os.unlink(self.socket_path)

    def kill_pane_processes(self):
        try:
            shell = int(self.flag("pane_pid"))
        except (AssertionError, ValueError):
            return
        for entry in os.listdir("/proc"):
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(") ", 1)[1].split()
                if int(fields[3]) == shell and int(entry) != shell:  # in the session the shell leads
                    os.kill(int(entry), signal.SIGKILL)
            except (OSError, ValueError, IndexError):
                continue

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def type(self, text, enter=True):
        self.tmux("send-keys", "-t", "e2e", "-l", text)
        if enter:
            self.tmux("send-keys", "-t", "e2e", "Enter")

    def keys(self, *names):
        self.tmux("send-keys", "-t", "e2e", *names)

    def resize(self, columns, rows):
        self.tmux("resize-window", "-t", "e2e", "-x", str(columns), "-y", str(rows))
        self.columns, self.rows = columns, rows

    def text(self, history=False):
        extra = ["-S", "-"] if history else []
        return self.tmux("capture-pane", "-t", "e2e", "-p", *extra)

    def lines(self):
        return self.text().split("\n")

    def cells(self):
        return parse_screen(self.tmux("capture-pane", "-t", "e2e", "-p", "-e", "-N"), self.columns)

    def flag(self, name):
        return self.tmux("display", "-t", "e2e", "-p", "#{" + name + "}").strip()

    def cursor(self):
        x, y = self.flag("cursor_x"), self.flag("cursor_y")
        return int(y), int(x)

    def command(self):
        return self.flag("pane_current_command")

    def wait_for(self, condition, timeout=10.0, what="the screen", interval=0.05):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(interval)
        raise AssertionError(f"timed out waiting for {what}:\n" + self.text())

    def wait_stable(self, quiet=0.3, timeout=10.0):
        """Waits until the screen has not changed for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        last, since = None, time.monotonic()
        while time.monotonic() < deadline:
            now = self.tmux("capture-pane", "-t", "e2e", "-p", "-e") + self.flag("cursor_x") + self.flag("cursor_y")
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return
            time.sleep(0.05)
        raise AssertionError("the screen never settled:\n" + self.text())
