"""A tmux server of a test's own running a shell, read back as a person sees it."""

import os
import re
import signal
import subprocess
import sys
import time

# The terminal model and the pseudo-terminal driver, shared with the benchmark. Every
# end-to-end script imports this module, so this one line serves them all.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "terminal"))

import processes
from clean_environment import clean_environment
from terminal_model import Cell, apply_sgr

SGR = re.compile(r"\x1b\[([0-9;]*)m")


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
        self.shell = int(self.flag("pane_pid"))
        self.wait_for(lambda: "$" in self.text())

    def tmux(self, *arguments):
        # The server, and so every pane, takes the environment of the command that
        # starts it: not the caller's terminal.
        result = subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *arguments],
                                capture_output=True, text=True, env=clean_environment())
        if result.returncode != 0:
            raise AssertionError(f"tmux {' '.join(arguments)}: {result.stderr}")
        return result.stdout

    def close(self, hang_up=False):
        """Ends the server and every process of the pane's session, the shell too: a
        shell left alive goes on with the rest of its command line, writing into the
        test's directory while the test removes it. What runs in the pane is killed
        first, unless `hang_up`: then the terminal just goes, and the processes are
        waited for as they end by themselves. (A sanitized build's leak check at its
        end can hang for ever on the SIGCONT that a hangup brings.)"""
        if not hang_up:
            self.end_session(kill=True)
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)
        if os.path.exists(self.socket_path):
            os.unlink(self.socket_path)
        if hang_up:
            self.end_session(kill=False)

    def session_processes(self):
        """The processes of the session the pane's shell leads that have not ended."""
        return [p.pid for p in processes.processes() if p.session == self.shell and p.state != "Z"]

    def program_pid(self, name="qvxnfo"):
        """The program run from the pane's shell, however deep (GNU screen runs it in a
        session of its own), if one runs."""
        return processes.descendant_named(name, int(self.flag("pane_pid")))

    def end_session(self, kill, timeout=10.0):
        """Waits until the pane's session has no process left, killing them if `kill`:
        the shell first, so that it starts nothing more."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            alive = self.session_processes()
            if not alive:
                return
            if kill:
                for pid in sorted(alive, key=lambda pid: pid != self.shell):
                    try:
                        os.kill(pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
            time.sleep(0.01)

    def kill_pane_processes(self):
        """Kills what runs in the pane; the shell stays."""
        for pid in self.session_processes():
            if pid != self.shell:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass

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
