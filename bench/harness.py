"""qvxnfo and less side by side on an 80 x 25 pseudo-terminal: bytes on the wire,
key-to-last-byte latency, start-up, idle cost and peak memory, as one table.

Both programs are run in one invocation, alternating, `--runs` times each; the table
shows medians with the minimum and maximum. `bench/run` builds what this needs and
calls it; see bench/README.md for the method.
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time
from dataclasses import dataclass, field

# The terminal model and the pseudo-terminal driver are the end-to-end tests' own.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "tests", "terminal"))

from pty_session import Session
from terminal_model import DEVICE_ATTRIBUTES, TerminalModel

PAGE_DOWN = b"\x1b[6~"
PAGE_UP = b"\x1b[5~"
REGIONS = ("top", "middle", "bottom")
MOVES = ("line down", "line up", "page down", "page up")
SCRIPT_SETTLE_S = 0.01  # a quiet gap this long ends the first frame of a scripted run


@dataclass
class Viewer:
    """One program as a viewer of the document: its keys and its window."""

    name: str
    argv: list
    keys: dict  # move -> bytes typed
    window: int  # document lines in view
    checked_rows: int  # screen rows that show document lines or blanks only
    max_top: int  # the last line that can be on top
    first_key: bytes | None  # the key that leaves a start picture, if there is one
    leave: bytes
    outro: bool  # leaving draws a closing screen

    def moved(self, top, move):
        step = {"line down": 1, "line up": -1, "page down": self.window, "page up": -self.window}[move]
        return max(1, min(self.max_top, top + step))

    def plan(self):
        """The scroll part of a run: (region, move, top before, top after), where a
        move of None is a step that is not measured."""
        steps, top = [], 1
        for region in REGIONS:
            start = {"top": 1, "middle": 12, "bottom": self.max_top - 1}[region]
            if start != top:
                steps.append((region, None, top, start))
                top = start
            moves = MOVES if region != "bottom" else ("line down", "line up", None, "page up", "page down")
            for move in moves:
                after = self.moved(top, move or "line down")
                steps.append((region, move, top, after))
                top = after
        return steps

    def keys_for(self, move, top, after):
        return self.keys[move] if move else self.keys["line down"] * (after - top)

    def lines_moved(self, region, move):
        n = next(abs(after - top) for r, m, top, after in self.plan() if (r, m) == (region, move))
        return f"{n} line" if n == 1 else f"{n} lines"

    def expected_rows(self, document, top):
        lines = [document[i] if i < len(document) else "" for i in range(top - 1, top - 1 + self.window)]
        return (lines + [""] * self.checked_rows)[: self.checked_rows]


@dataclass
class Results:
    values: dict = field(default_factory=dict)  # (metric, program) -> list of figures
    notes: list = field(default_factory=list)
    frame_checks: int = 0
    floor_ms: float | None = None  # the latency of a bare echo on the same terminal
    mismatches: list = field(default_factory=list)

    def add(self, metric, program, value):
        self.values.setdefault((metric, program), [])
        if value is not None:
            self.values[(metric, program)].append(value)

    def note(self, text):
        if text not in self.notes:
            self.notes.append(text)


class Bench:
    def __init__(self, args, document, screens):
        self.args = args
        self.document = document
        self.screens = screens  # name -> the rows a screen of qvxnfo's must show
        self.results = Results()
        self.quiet = args.quiet_ms / 1000
        self.home = tempfile.mkdtemp(prefix="qvxnfo-bench-home-")
        self.env = {
            "TERM": "xterm-256color",
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "HOME": self.home,  # no user settings for either program
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "LESS": "",
            "LESSHISTFILE": "-",
        }
        if args.colorterm:
            self.env["COLORTERM"] = args.colorterm

    # -- running ---------------------------------------------------------------------

    def start(self, viewer):
        term = TerminalModel(announces_sync=not self.args.no_sync, answers=self.args.answers)
        return Session(self.args.probe, viewer.argv, self.env, term)

    def key(self, session, keys):
        return session.key(keys, self.args.first_timeout, self.quiet)

    def check(self, session, viewer, top, context):
        """Whether the screen shows the window with line `top` on top; the figures of
        a wrong frame say nothing, so they are left out of the table."""
        want = viewer.expected_rows(self.document, top)
        return self.check_rows(session, viewer, want, context)

    def check_rows(self, session, viewer, want, context):
        self.results.frame_checks += 1
        got = session.term.lines()[: len(want)]
        for row, (w, g) in enumerate(zip(want, got), start=1):
            if w.rstrip(" ") != g:
                self.results.mismatches.append(f"{viewer.name}, {context}: row {row} shows {g!r}, expected {w!r}")
                return False
        return True

    def idle(self, session, viewer, metric_prefix):
        clock_tick = os.sysconf("SC_CLK_TCK")
        started = time.monotonic()
        ticks, switches = session.cpu_ticks(), session.context_switches()
        nbytes = session.drain(self.args.idle)
        elapsed = time.monotonic() - started
        ticks_after, switches_after = session.cpu_ticks(), session.context_switches()
        if ticks is None or ticks_after is None:
            return
        self.results.add(f"{metric_prefix}: CPU, % of a core", viewer.name, 100 * (ticks_after - ticks) / clock_tick / elapsed)
        self.results.add(f"{metric_prefix}: wake-ups per second", viewer.name, (switches_after - switches) / elapsed)
        if nbytes:
            self.results.note(f"{viewer.name} wrote {nbytes} bytes while waiting ({metric_prefix})")

    def record_key(self, viewer, metric, out):
        self.results.add(f"{metric}, bytes", viewer.name, out.nbytes)
        self.results.add(f"{metric}, key to last byte, ms", viewer.name, out.latency_ms)
        if out.nbytes == 0:
            self.results.note(f"{viewer.name} sent nothing for {metric}")

    def session(self, viewer):
        """One measured run: start-up, waiting, the scrolls, the way out."""
        s = self.start(viewer)
        first = s.collect(s.exec_ns, self.args.first_timeout, self.quiet)
        if self.first_frame_shown(s, viewer):
            self.results.add("start-up: exec to first frame, ms", viewer.name, first.latency_ms)
            self.results.add("start-up: first frame, bytes", viewer.name, first.nbytes)
        steps = [lambda: self.idle(s, viewer, "idle at the start")]
        if viewer.first_key is not None:
            steps.append(lambda: self.leave_intro(s, viewer))
        steps += [lambda: self.scroll_region(s, viewer, "top"),
                  lambda: self.idle(s, viewer, "idle in the viewer"),
                  lambda: self.scroll_region(s, viewer, "middle"),
                  lambda: self.scroll_region(s, viewer, "bottom"),
                  lambda: self.leave(s, viewer)]
        ended_early = False
        for step in steps:
            if s.closed:
                ended_early = True
                break
            step()
        usage = self.finish(s, viewer)
        if ended_early:
            self.results.note(f"{viewer.name} ended before its run was over: {describe_status(usage.status)}, "
                              f"{(usage.ended_ns - s.exec_ns) / 1e6:.1f} ms after exec")

    def first_frame_shown(self, s, viewer):
        if viewer.first_key is None:
            return self.check(s, viewer, 1, "first page")
        if self.screens.get("intro") is None:
            return True  # a picture the harness was not given: taken as drawn
        return self.check_rows(s, viewer, self.screens["intro"], "the intro")

    def leave_intro(self, s, viewer):
        out = self.key(s, viewer.first_key)
        if self.check(s, viewer, 1, "first window"):
            self.record_key(viewer, "intro to viewer", out)

    def scroll_region(self, s, viewer, region):
        for r, move, top, after in viewer.plan():
            if r != region:
                continue
            if s.closed:
                return
            out = self.key(s, viewer.keys_for(move, top, after))
            shown = self.check(s, viewer, after, f"{region} after {move or f'{after - top} lines down'}")
            if move and shown:
                self.record_key(viewer, f"{region}: {move}", out)

    def leave(self, s, viewer):
        """Types the leave key; qvxnfo's outro is complete once the program has ended."""
        if not viewer.outro:
            s.send(viewer.leave)
            return
        out = self.key(s, viewer.leave)
        usage = self.finish(s, viewer)
        if usage.killed:
            self.results.note("qvxnfo did not end after Escape, so no outro figures")
        elif self.screens.get("outro") is None or self.check_rows(s, viewer, self.screens["outro"], "the outro"):
            self.record_key(viewer, "Escape to the outro", out)

    def finish(self, s, viewer):
        if s.usage:
            return s.usage
        usage = s.finish(self.args.first_timeout)
        if usage.killed:
            self.results.note(f"{viewer.name} did not end by itself; it was stopped")
        self.results.add("peak resident memory, MB", viewer.name, usage.maxrss_kib / 1024)
        self.note_unanswered(s, viewer)
        return usage

    def note_unanswered(self, s, viewer):
        for query in sorted(set(s.term.unanswered)):
            self.results.note(f"{viewer.name} sent a query this harness does not answer: {query}")

    def scripted_run(self, viewer):
        """The whole run typed in one go once the first frame is out; the time the
        harness waited for that is taken off, so the figure is the program's own."""
        keys = [] if viewer.first_key is None else [viewer.first_key]
        keys += [viewer.keys_for(move, top, after) for _, move, top, after in viewer.plan()]
        keys.append(viewer.leave)
        s = self.start(viewer)
        first = s.collect(s.exec_ns, self.args.first_timeout, SCRIPT_SETTLE_S)
        if not s.in_raw_mode():
            self.results.note(f"{viewer.name} was still in line mode after its first frame")
        sent = s.send(b"".join(keys))
        usage = s.finish(self.args.first_timeout + 10)
        if usage.killed:
            self.results.note(f"{viewer.name} did not end by itself in the scripted run; it was stopped")
            return
        waited = sent - (first.last_ns or s.exec_ns)
        self.results.add("whole scripted run, exec to exit, ms", viewer.name, (usage.ended_ns - s.exec_ns - waited) / 1e6)

    def floor(self):
        """Key to last byte for a program that only echoes the key, raw: what the
        pseudo-terminal and this harness add to every latency in the table."""
        s = Session(self.args.probe, ["/bin/sh", "-c", "stty raw -echo && exec cat"], self.env, TerminalModel())
        s.wait_for_raw_mode(self.args.first_timeout)
        latencies = [s.key(b"z", self.args.first_timeout, 0.02).latency_ms for _ in range(31)]
        s.send(b"\x04")
        s.finish(self.args.first_timeout)
        latencies = [t for t in latencies if t is not None]
        return statistics.median(latencies) if latencies else None

    def run(self, viewers):
        self.results.floor_ms = self.floor()
        for n in range(self.args.runs):
            for viewer in viewers if n % 2 == 0 else reversed(viewers):
                self.session(viewer)
                self.scripted_run(viewer)
            print(f"run {n + 1} of {self.args.runs} done", file=sys.stderr)
        return self.results


# CP437's pictures for the control bytes, as a text screen shows them.
CONTROL_GLYPHS = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def cell_text(byte):
    if byte < 0x20:
        return CONTROL_GLYPHS[byte]
    return "⌂" if byte == 0x7F else bytes([byte]).decode("cp437")


def read_screens(folder):
    """The rows of each screen dump in `folder`, as text."""
    screens = {}
    for name in ("intro", "outro"):
        path = os.path.join(folder or "", name + ".bin")
        if not folder or not os.path.exists(path):
            continue
        with open(path, "rb") as f:
            cells = f.read()[0::2]
        screens[name] = ["".join(cell_text(b) for b in cells[r * 80:(r + 1) * 80]) for r in range(25)]
    return screens


def describe_status(status):
    if os.WIFSIGNALED(status):
        return f"signal {os.WTERMSIG(status)}"
    return f"exit code {os.WEXITSTATUS(status)}"


# -- the table -----------------------------------------------------------------------


def table_rows(results, viewers):
    """(label, metric) in table order; scroll rows say how many lines each program moved."""
    rows = [("start-up: exec to first frame complete, ms", "start-up: exec to first frame, ms"),
            ("start-up: first frame, bytes", "start-up: first frame, bytes"),
            ("intro to viewer (space), key to last byte, ms", "intro to viewer, key to last byte, ms"),
            ("intro to viewer (space), bytes", "intro to viewer, bytes")]
    for region in REGIONS:
        for move in MOVES:
            counts = [v.lines_moved(region, move) for v in viewers]
            moved = counts[0] if len(set(counts)) == 1 else " | ".join(c.split()[0] for c in counts) + " lines"
            for suffix in (", bytes", ", key to last byte, ms"):
                rows.append((f"{region}: {move}, {moved}{suffix}", f"{region}: {move}{suffix}"))
    rows += [("idle at the start (qvxnfo: the intro), CPU % of a core", "idle at the start: CPU, % of a core"),
             ("idle in the viewer, CPU % of a core", "idle in the viewer: CPU, % of a core"),
             ("idle at the start (qvxnfo: the intro), wake-ups a second", "idle at the start: wake-ups per second"),
             ("idle in the viewer, wake-ups a second", "idle in the viewer: wake-ups per second")]
    for metric in ("peak resident memory, MB", "Escape to the outro, key to last byte, ms",
                   "Escape to the outro, bytes"):
        rows.append((metric, metric))
    rows.append(("whole scripted run, exec to exit less the wait to type, ms", "whole scripted run, exec to exit, ms"))
    return [(label, metric) for label, metric in rows if any((metric, v.name) in results.values for v in viewers)]


def format_figure(metric, value):
    if metric.endswith("bytes"):
        return f"{value:,.0f}"
    return f"{value:.2f}" if value >= 0.995 or value == 0 else f"{value:.3f}"


def cell(metric, values):
    if not values:
        return "-"
    text = format_figure(metric, statistics.median(values))
    if len(values) > 1:
        text += f" ({format_figure(metric, min(values))}-{format_figure(metric, max(values))})"
    return text


def print_table(results, viewers, out):
    rows = []
    for label, metric in table_rows(results, viewers):
        values = [results.values.get((metric, v.name), []) for v in viewers]
        meds = [statistics.median(v) if v else None for v in values]
        a, b = meds
        ratio = "-" if a is None or b is None or b == 0 else f"{a / b:.2f}"
        rows.append((label, *(cell(metric, v) for v in values), ratio))
    header = ("metric: median (min-max)", *(v.name for v in viewers), "ratio")
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]
    for r in [header] + rows:
        print("  ".join(c.ljust(w) if i == 0 else c.rjust(w) for i, (c, w) in enumerate(zip(r, widths))), file=out)


def median_of(results, metric, name):
    values = results.values.get((metric, name), [])
    return statistics.median(values) if values else None


def targets(results):
    """(target, [(metric, qvxnfo median, less median, met)]) for the goals set against less."""
    line = [f"{r}: {m}, bytes" for r in REGIONS for m in MOVES[:2]]
    page = [f"{r}: {m}, bytes" for r in REGIONS for m in MOVES[2:]]
    latency = [f"{r}: {m}, key to last byte, ms" for r in REGIONS for m in MOVES]
    goals = [
        ("one-line scroll bytes at or below less's", line, lambda q, l: q <= l),
        ("page scroll bytes at or below less's + 10%", page, lambda q, l: q <= 1.1 * l),
        ("key to last byte under 1 ms and at or below less's", latency, lambda q, l: q < 1 and q <= l),
        ("idle CPU under 1% of a core", ["idle at the start: CPU, % of a core", "idle in the viewer: CPU, % of a core"],
         lambda q, l: q < 1),
        ("start-up to the first complete frame at or below less's", ["start-up: exec to first frame, ms"],
         lambda q, l: q <= l),
        ("peak resident memory at or below less's", ["peak resident memory, MB"], lambda q, l: q <= l),
        ("Escape to the outro under 25 ms", ["Escape to the outro, key to last byte, ms"], lambda q, l: q < 25),
    ]
    out = []
    for text, metrics, test in goals:
        checks = []
        for metric in metrics:
            q, l = median_of(results, metric, "qvxnfo"), median_of(results, metric, "less")
            needs_less = "less's" in text
            if q is None or (needs_less and l is None):
                checks.append((metric, q, l, None))
            else:
                checks.append((metric, q, l, test(q, 0 if l is None else l)))
        out.append((text, checks))
    return out


def print_targets(results, out):
    print("\ntargets (qvxnfo against less in this run, medians):", file=out)
    for text, checks in targets(results):
        if any(met is None for *_, met in checks):
            verdict = "not measured"
        else:
            verdict = "met" if all(met for *_, met in checks) else "MISSED"
        print(f"  {verdict:12} {text}", file=out)
        for metric, q, l, met in checks:
            if met is False:
                vs = "" if l is None else f" vs {format_figure(metric, l)}"
                by = f" (by {format_figure(metric, q - l)})" if l is not None and q > l else ""
                print(f"  {'':12}   {metric}: {format_figure(metric, q)}{vs}{by}", file=out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--qvxnfo", required=True, help="the release build of qvxnfo")
    parser.add_argument("--less", default="less")
    parser.add_argument("--document", required=True, help="the info document as UTF-8 text, one line a line")
    parser.add_argument("--probe", required=True, help="bench_exec_probe")
    parser.add_argument("--screens", help="a folder of cell dumps (intro.bin, outro.bin: 4000 bytes, a "
                        "character and an attribute a cell) of the screens qvxnfo must show")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle", type=float, default=3.0, help="seconds of waiting for the idle figures")
    parser.add_argument("--quiet-ms", type=float, default=100.0, help="a gap this long ends a frame")
    parser.add_argument("--first-timeout", type=float, default=2.0, help="seconds to wait for a first byte")
    parser.add_argument("--no-sync", action="store_true", help="the terminal does not announce mode 2026")
    parser.add_argument("--colorterm", default="", help="COLORTERM for both programs (unset by default)")
    parser.add_argument("--answers", choices=sorted(DEVICE_ATTRIBUTES), default="short",
                        help="device attributes as a short answer or as xterm 379 gives them")
    args = parser.parse_args()

    with open(args.document, encoding="utf-8") as f:
        document = f.read().split("\n")
    if document and document[-1] == "":
        document.pop()
    keys = {"line down": b"z", "line up": b"a", "page down": PAGE_DOWN, "page up": PAGE_UP}
    # The arrow keys as a terminal sends them in the cursor-key mode less sets (DECCKM).
    less_keys = {"line down": b"\x1bOB", "line up": b"\x1bOA", "page down": PAGE_DOWN, "page up": PAGE_UP}
    viewers = [
        Viewer("qvxnfo", [args.qvxnfo], keys, 23, 25, 45, b" ", b"\x1b", True),
        Viewer("less", [args.less, args.document], less_keys, 24, 24, len(document) - 23, None, b"q", False),
    ]
    bench = Bench(args, document, read_screens(args.screens))
    try:
        results = bench.run(viewers)
    finally:
        shutil.rmtree(bench.home, ignore_errors=True)
    print_table(results, viewers, sys.stdout)
    print_targets(results, sys.stdout)
    print_checks(results)


def print_checks(results):
    if results.floor_ms is not None:
        print(f"\nlatency floor (a raw cat echoing a key, median of 31): {results.floor_ms:.3f} ms")
    bad = len(results.mismatches)
    print(f"frames checked: {results.frame_checks}, wrong: {bad}"
          + (" (their figures are left out)" if bad else ""))
    for line in results.mismatches[:5]:
        print("  " + line)
    for line in results.notes:
        print("note: " + line)


if __name__ == "__main__":
    main()
