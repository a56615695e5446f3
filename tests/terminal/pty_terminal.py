"""A program on a pseudo-terminal of its own, played by a test or the benchmark: every
byte it writes is seen, timed and kept, and the terminal's answers are the player's
to give, by hand or by a TerminalModel that answers as a terminal would.

The window's size is set before the program starts, so that it never sees another:
a program (tmux attaching, say) that asked for the size before it was set would take
the default of 80 x 24 and resize whatever it shows.
"""

import fcntl
import os
import re
import select
import signal
import struct
import termios
import time

from clean_environment import clean_environment
from processes import process

# What a terminal must answer: device attributes and status, mode, size and colour
# requests. Output that holds none of these is given to the model only when someone
# looks at it, so that modelling it does not delay the reading of what follows.
QUERY = re.compile(rb"\x1b\[[?>]?[0-9;]*\$?[cnpt]|\x1b\[>[0-9;]*q|\x1b\][0-9;]*;\?|\x1bP[$+]q")


class PtyTerminal:
    def __init__(self, command, columns=80, rows=25, environment=None, inherit_environment=True,
                 model=None, descriptors=None):
        """Starts `command` (a program, or a list of it and its arguments). Its
        environment is ours less the caller's terminal (clean_environment), that of an
        xterm that names 16 colours (TERM=xterm), updated with `environment`; or, with
        `inherit_environment` false, `environment` alone. `descriptors` maps a
        descriptor number of the program's to one of ours it is given."""
        argv = [command] if isinstance(command, str) else list(command)
        if inherit_environment:
            env = clean_environment({"TERM": "xterm", **(environment or {})})
        else:
            env = dict(environment or {})
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self.pid = os.fork()
        if self.pid == 0:
            try:
                os.close(self.master)
                os.login_tty(slave)  # a session of its own, with this terminal as its controlling one
                for number, ours in (descriptors or {}).items():
                    if ours == number:
                        os.set_inheritable(number, True)
                    else:
                        os.dup2(ours, number)
                os.execvpe(argv[0], argv, env)
            finally:
                os._exit(127)
        os.close(slave)
        self.model = model
        self.output = bytearray()  # everything the program wrote
        self.closed = False  # every holder of the terminal's other side has gone
        self.last_chunk_ns = None  # when the last chunk came, on time.monotonic_ns's clock
        self.returncode = None
        self._modelled = 0  # how much of the output the model has been given

    # -- output ----------------------------------------------------------------------

    def read(self, timeout):
        """Reads one chunk if one comes within `timeout` seconds: its length; 0 at the
        end of the output, -1 if nothing came."""
        if self.closed or self.master is None or not select.select([self.master], [], [], max(timeout, 0))[0]:
            return 0 if self.closed else -1
        try:
            data = os.read(self.master, 65536)
        except OSError:  # EIO: every holder of the terminal has gone
            data = b""
        if not data:
            self.closed = True
            return 0
        self.last_chunk_ns = time.monotonic_ns()
        self.output += data
        # A query may have begun in the chunk before.
        if self.model is not None and QUERY.search(self.output, max(0, len(self.output) - len(data) - 32)):
            self.modelled()
        return len(data)

    def modelled(self):
        """The model, given everything read so far; its answers are sent at once."""
        if self.model is not None and self._modelled < len(self.output):
            answer = self.model.feed(self.output[self._modelled:])
            self._modelled = len(self.output)
            if answer and not self.closed:
                os.write(self.master, answer)
        return self.model

    def read_until(self, marker, timeout=5.0, start=0):
        """Reads until `marker` appears at or after `start`; the time it took."""
        began = time.monotonic()
        while marker not in self.output[start:]:
            left = timeout - (time.monotonic() - began)
            if left <= 0:
                raise AssertionError(f"no {marker!r} in {bytes(self.output[start:][-300:])!r}")
            if self.read(left) == 0:
                raise AssertionError(f"the terminal closed before {marker!r}")
        return time.monotonic() - began

    def read_quiet(self, quiet=0.3, timeout=5.0, start=0):
        """Reads until something came at or after `start` and then nothing for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            n = self.read(quiet)
            if n == 0:
                return
            if n < 0 and len(self.output) > start:
                return
        raise AssertionError(f"the output never went quiet: {bytes(self.output[start:][-300:])!r}")

    def read_for(self, seconds):
        """Reads (and answers) for `seconds`; the bytes that came."""
        start = len(self.output)
        deadline = time.monotonic() + seconds
        while not self.closed and time.monotonic() < deadline:
            self.read(deadline - time.monotonic())
        return len(self.output) - start

    # -- input -----------------------------------------------------------------------

    def send(self, data):
        """Types `data`; the time just before it was written, in time.monotonic_ns."""
        sent = time.monotonic_ns()
        os.write(self.master, data)
        return sent

    def in_raw_mode(self):
        return not termios.tcgetattr(self.master)[3] & termios.ICANON

    # -- the process -----------------------------------------------------------------

    def poll(self):
        """The program's exit code once it has ended (minus the signal that ended it), else None."""
        if self.returncode is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.returncode = os.waitstatus_to_exitcode(status)
        return self.returncode

    def wait(self):
        if self.returncode is None:
            self.returncode = os.waitstatus_to_exitcode(os.waitpid(self.pid, 0)[1])
        return self.returncode

    def kill(self, sig=signal.SIGKILL):
        if self.returncode is None:
            try:
                os.kill(self.pid, sig)
            except ProcessLookupError:
                pass

    def cpu_seconds(self, pid=None):
        """User and system time of the program (or of `pid`) so far; None once it has gone."""
        found = process(pid or self.pid)
        return found.cpu_seconds if found else None

    def finish(self, timeout=5.0):
        """Reads what is left until the program ends; its exit code."""
        deadline = time.monotonic() + timeout
        while self.poll() is None or self.read(0) > 0:
            if time.monotonic() > deadline:
                self.kill()
                self.close()
                raise AssertionError("the program did not end")
            self.read(0.05)
        self.modelled()
        self.close()
        return self.returncode

    def close(self):
        """Lets go of the terminal; the program, if it still runs, is waited for."""
        if self.master is not None:
            os.close(self.master)
            self.master = None
        self.closed = True
        self.wait()
