"""The binary on a pseudo-terminal of its own, played by the test: every byte it
writes is seen, and the terminal's answers are the test's to give."""

import fcntl
import os
import select
import struct
import subprocess
import termios
import time


class PtyTerminal:
    def __init__(self, program, columns=80, rows=25, environment=None):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        env = {key: value for key, value in os.environ.items() if key != "COLORTERM"}
        env.update(environment or {})
        self.process = subprocess.Popen(
            [program], stdin=slave, stdout=slave, stderr=slave, env=env, start_new_session=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)
        self.output = b""

    def read_until(self, marker, timeout=5.0, start=0):
        """Reads until `marker` appears at or after `start`; the time it took."""
        began = time.monotonic()
        while marker not in self.output[start:]:
            left = timeout - (time.monotonic() - began)
            if left <= 0:
                raise AssertionError(f"no {marker!r} in {self.output[start:][-300:]!r}")
            if select.select([self.master], [], [], left)[0]:
                try:
                    self.output += os.read(self.master, 65536)
                except OSError:
                    raise AssertionError(f"the terminal closed before {marker!r}")
        return time.monotonic() - began

    def read_quiet(self, quiet=0.3, timeout=5.0, start=0):
        """Reads until something came at or after `start` and then nothing for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if select.select([self.master], [], [], quiet)[0]:
                try:
                    self.output += os.read(self.master, 65536)
                except OSError:
                    return
            elif len(self.output) > start:
                return
        raise AssertionError(f"the output never went quiet: {self.output[start:][-300:]!r}")

    def send(self, data):
        os.write(self.master, data)

    def cpu_seconds(self):
        with open(f"/proc/{self.process.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def finish(self, timeout=5.0):
        """Reads what is left until the program ends; its exit code."""
        deadline = time.monotonic() + timeout
        while self.process.poll() is None or select.select([self.master], [], [], 0)[0]:
            if time.monotonic() > deadline:
                self.process.kill()
                raise AssertionError("the program did not end")
            if select.select([self.master], [], [], 0.05)[0]:
                try:
                    self.output += os.read(self.master, 65536)
                except OSError:
                    break
        code = self.process.wait()
        os.close(self.master)
        return code
