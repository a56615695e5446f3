"""Measures the host on a pseudo-terminal: bytes of the frames the viewer sends, the
time a lone Escape takes to reach the program, and the CPU the waiting program uses.
Usage: measure_host.py BUILD_DIR [idle seconds]. Not a test: it prints figures."""

import sys
import time

import tmux_session  # first: it puts tests/terminal on the path
from pty_terminal import PtyTerminal

FRAME_END = b"\x1b[?2026l"
PROGRAM = sys.argv[1] + "/qvxnfo"
IDLE_SECONDS = float(sys.argv[2]) if len(sys.argv) > 2 else 5.0


def next_frame(terminal, key):
    start = len(terminal.output)
    terminal.send(key)
    terminal.read_until(FRAME_END, start=start)
    return len(terminal.output) - start


def frames(environment, label):
    terminal = PtyTerminal(PROGRAM, environment=environment)
    terminal.read_until(FRAME_END)
    first = terminal.output.index(FRAME_END) + len(FRAME_END)
    terminal.read_until(b"\x1b[c")
    terminal.send(b"\x1b[?2026;2$y\x1b[?62c")
    viewer = next_frame(terminal, b"x")
    page = next_frame(terminal, b"\x1b[6~")
    line = next_frame(terminal, b"\x1b[B")
    start = len(terminal.output)
    terminal.send(b"\x1b")
    terminal.finish()
    outro = len(terminal.output) - start
    print(f"{label}: intro {first} bytes, viewer {viewer} bytes, Page Down {page} bytes, "
          f"Down (one line) {line} bytes, outro and end {outro} bytes")


def escape_latency(trials=10):
    times = []
    for _ in range(trials):
        terminal = PtyTerminal(PROGRAM)
        terminal.read_until(b"\x1b[c")
        terminal.send(b"\x1b[?2026;2$y\x1b[?62c")
        terminal.send(b"x")
        terminal.read_until(FRAME_END, start=terminal.output.index(FRAME_END) + 1)
        time.sleep(0.2)
        start = len(terminal.output)
        began = time.monotonic()
        terminal.send(b"\x1b")
        terminal.read_until(b"\x1b", start=start)
        times.append((time.monotonic() - began) * 1000)
        terminal.finish()
    print(f"lone Escape to the program's next frame: min {min(times):.1f} ms, max {max(times):.1f} ms "
          f"over {trials} runs")


def idle_cpu():
    terminal = PtyTerminal(PROGRAM)
    terminal.read_until(b"\x1b[c")
    terminal.send(b"\x1b[?2026;2$y\x1b[?62c")
    terminal.send(b"x")
    time.sleep(0.5)
    before = terminal.cpu_seconds()
    time.sleep(IDLE_SECONDS)
    used = terminal.cpu_seconds() - before
    terminal.send(b"\x1b")
    terminal.finish()
    print(f"idle in the viewer for {IDLE_SECONDS:.0f} s: {used:.2f} s of CPU ({100 * used / IDLE_SECONDS:.2f}% of a core)")


frames({}, "16 colours")
frames({"COLORTERM": "truecolor"}, "24-bit colour")
escape_latency()
idle_cpu()
