"""One program run on a pseudo-terminal of 80 x 25: keys in, timed output out.

The program is started through the exec probe (bench_exec_probe), which reports the
moment just before the exec and, at the end, the program's peak resident size and
CPU time from wait4. The pseudo-terminal is the tests' own driver
(tests/terminal/pty_terminal.py): every chunk read is timestamped with the same
monotonic clock, and the terminal model answers any query at once, as a terminal
would.
"""

import os
import select
import signal
import time
from dataclasses import dataclass

from pty_terminal import PtyTerminal

ROWS, COLS = 25, 80


def now_ns():
    return time.monotonic_ns()


@dataclass
class Output:
    """What arrived after one key: its bytes and when the last one came."""

    sent_ns: int
    nbytes: int = 0
    last_ns: int | None = None  # None: nothing arrived
    ended: bool = False  # the program's end closed the output

    @property
    def latency_ms(self):
        return None if self.last_ns is None else (self.last_ns - self.sent_ns) / 1e6


@dataclass
class Usage:
    """The probe's closing report."""

    status: int
    ended_ns: int
    maxrss_kib: int
    user_us: int
    system_us: int
    killed: bool  # the harness had to stop the program


class Session:
    def __init__(self, probe, argv, env, terminal):
        self.term = terminal
        self.usage = None
        report_r, report_w = os.pipe()
        self.pty = PtyTerminal([probe, *argv], columns=COLS, rows=ROWS, environment=env,
                               inherit_environment=False, model=terminal, descriptors={3: report_w})
        os.close(report_w)
        self.report = report_r
        self._report_text = b""
        started = self._report_line(5.0)
        if not started or not started.startswith("started "):
            raise RuntimeError(f"could not start {argv[0]}: {started!r}")
        _, pid, ns = started.split()
        self.pid, self.exec_ns = int(pid), int(ns)

    @property
    def closed(self):
        """The terminal's other side is gone: the program ended."""
        return self.pty.closed

    # -- output --------------------------------------------------------------------

    def model(self):
        """Gives what was read to the terminal model and sends back its answers."""
        self.pty.modelled()

    def collect(self, sent_ns, first_timeout, quiet):
        """Reads until the output has been quiet for `quiet` seconds after its last
        byte, or until `first_timeout` seconds pass with nothing at all."""
        out = Output(sent_ns)
        deadline = time.monotonic() + first_timeout
        while not self.closed:
            wait = deadline - time.monotonic()
            if wait <= 0:
                break
            n = self.pty.read(wait)
            if n < 0:
                break
            if n > 0:
                out.nbytes += n
                out.last_ns = self.pty.last_chunk_ns
                deadline = time.monotonic() + quiet
        out.ended = self.closed
        self.model()
        return out

    def drain(self, seconds):
        """Keeps reading (and answering) for `seconds`; returns the bytes that came."""
        nbytes = self.pty.read_for(seconds)
        self.model()
        return nbytes

    # -- input ---------------------------------------------------------------------

    def send(self, keys):
        """Types `keys`; returns the time just before they were written."""
        return self.pty.send(keys)

    def key(self, keys, first_timeout, quiet):
        return self.collect(self.send(keys), first_timeout, quiet)

    def in_raw_mode(self):
        return self.pty.in_raw_mode()

    def wait_for_raw_mode(self, timeout):
        """Waits until the program has taken the terminal out of line mode, so that
        typed-ahead keys reach it rather than the line discipline."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and not self.closed:
            if self.in_raw_mode():
                return True
            self.pty.read(0.0002)
        return False

    # -- the process ---------------------------------------------------------------

    def cpu_ticks(self):
        """User plus system time so far, in clock ticks (None once it has ended)."""
        seconds = self.pty.cpu_seconds(self.pid)
        return None if seconds is None else round(seconds * os.sysconf("SC_CLK_TCK"))

    def context_switches(self):
        try:
            with open(f"/proc/{self.pid}/status") as f:
                rows = dict(line.split(":", 1) for line in f if ":" in line)
        except OSError:
            return None
        return int(rows["voluntary_ctxt_switches"]) + int(rows["nonvoluntary_ctxt_switches"])

    def finish(self, timeout):
        """Waits for the program's end, stopping it after `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while not self.closed and time.monotonic() < deadline:
            self.collect(now_ns(), deadline - time.monotonic(), 0.05)
        ended = self._report_line(0.5)
        killed = False
        for sig in (signal.SIGTERM, signal.SIGKILL):
            if ended:
                break
            killed = True
            try:
                os.kill(self.pid, sig)
            except ProcessLookupError:
                pass
            ended = self._report_line(1.0)
        self.pty.close()
        os.close(self.report)
        if not ended or not ended.startswith("ended "):
            raise RuntimeError(f"the probe gave no closing report: {ended!r}")
        status, ended_ns, rss, user, system = map(int, ended.split()[1:])
        self.usage = Usage(status, ended_ns, rss, user, system, killed)
        return self.usage

    def _report_line(self, timeout):
        deadline = time.monotonic() + timeout
        while b"\n" not in self._report_text:
            wait = deadline - time.monotonic()
            if wait <= 0 or not select.select([self.report], [], [], wait)[0]:
                return None
            data = os.read(self.report, 4096)
            if not data:
                return None
            self._report_text += data
        line, self._report_text = self._report_text.split(b"\n", 1)
        return line.decode()
