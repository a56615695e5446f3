"""One program run on a pseudo-terminal of 80 x 25: keys in, timed output out.

The program is started through the exec probe (bench_exec_probe), which reports the
moment just before the exec and, at the end, the program's peak resident size and
CPU time from wait4. Every chunk read from the terminal is timestamped with the same
monotonic clock, fed to the terminal model, and any answer the model gives to a query
is written back at once, as a terminal would.
"""

import fcntl
import os
import re
import select
import signal
import struct
import termios
import time
from dataclasses import dataclass

ROWS, COLS = 25, 80

# What a terminal must answer: device attributes and status, mode, size and colour
# requests. Output that holds none of these is given to the terminal model only once
# the frame is over, so that modelling it does not delay the reading of what follows.
QUERY = re.compile(rb"\x1b\[[?>]?[0-9;]*\$?[cnpt]|\x1b\[>[0-9;]*q|\x1b\][0-9;]*;\?|\x1bP[$+]q")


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
        self.closed = False  # the terminal's other side is gone: the program ended
        self.usage = None
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        report_r, report_w = os.pipe()
        self.probe_pid = os.fork()
        if self.probe_pid == 0:
            self._child(master, slave, report_r, report_w, probe, argv, env)
        os.close(slave)
        os.close(report_w)
        self.master = master
        self.report = report_r
        self._report_text = b""
        self._unmodelled = []  # output read but not yet given to the terminal model
        self._tail = b""  # the end of the last chunk, where a query may have begun
        os.set_blocking(master, False)
        started = self._report_line(5.0)
        if not started or not started.startswith("started "):
            raise RuntimeError(f"could not start {argv[0]}: {started!r}")
        _, pid, ns = started.split()
        self.pid, self.exec_ns = int(pid), int(ns)

    @staticmethod
    def _child(master, slave, report_r, report_w, probe, argv, env):
        try:
            os.close(master)
            os.close(report_r)
            os.login_tty(slave)
            os.dup2(report_w, 3)
            os.execve(probe, [probe, *argv], env)
        finally:
            os._exit(127)

    # -- output --------------------------------------------------------------------

    def _read_chunk(self):
        """Reads what is there; returns its byte count (0 at the end)."""
        try:
            data = os.read(self.master, 65536)
        except BlockingIOError:
            return -1
        except OSError:  # EIO: every holder of the terminal has gone
            data = b""
        if not data:
            self.closed = True
            return 0
        self.last_chunk_ns = now_ns()
        self._unmodelled.append(data)
        if QUERY.search(self._tail + data):
            self.model()
        self._tail = data[-32:]
        return len(data)

    def model(self):
        """Gives what was read to the terminal model and sends back its answers."""
        answer = self.term.feed(b"".join(self._unmodelled))
        self._unmodelled.clear()
        if answer and not self.closed:
            os.write(self.master, answer)

    def collect(self, sent_ns, first_timeout, quiet):
        """Reads until the output has been quiet for `quiet` seconds after its last
        byte, or until `first_timeout` seconds pass with nothing at all."""
        out = Output(sent_ns)
        deadline = time.monotonic() + first_timeout
        while not self.closed:
            wait = deadline - time.monotonic()
            if wait <= 0:
                break
            ready, _, _ = select.select([self.master], [], [], wait)
            if not ready:
                break
            n = self._read_chunk()
            if n > 0:
                out.nbytes += n
                out.last_ns = self.last_chunk_ns
                deadline = time.monotonic() + quiet
        out.ended = self.closed
        self.model()
        return out

    def drain(self, seconds):
        """Keeps reading (and answering) for `seconds`; returns the bytes that came."""
        deadline = time.monotonic() + seconds
        nbytes = 0
        while not self.closed:
            wait = deadline - time.monotonic()
            if wait <= 0:
                break
            if select.select([self.master], [], [], wait)[0]:
                nbytes += max(0, self._read_chunk())
        self.model()
        return nbytes

    # -- input ---------------------------------------------------------------------

    def send(self, keys):
        """Types `keys`; returns the time just before they were written."""
        t = now_ns()
        os.write(self.master, keys)
        return t

    def key(self, keys, first_timeout, quiet):
        return self.collect(self.send(keys), first_timeout, quiet)

    def in_raw_mode(self):
        return not termios.tcgetattr(self.master)[3] & termios.ICANON

    def wait_for_raw_mode(self, timeout):
        """Waits until the program has taken the terminal out of line mode, so that
        typed-ahead keys reach it rather than the line discipline."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and not self.closed:
            if self.in_raw_mode():
                return True
            if select.select([self.master], [], [], 0.0002)[0]:
                self._read_chunk()
        return False

    # -- the process ---------------------------------------------------------------

    def cpu_ticks(self):
        """User plus system time so far, in clock ticks (None once it has ended)."""
        try:
            with open(f"/proc/{self.pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            return None
        return int(fields[11]) + int(fields[12])  # utime, stime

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
        os.waitpid(self.probe_pid, 0)
        os.close(self.master)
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
