"""qvxnfo and less side by side over a slow link: a serial line, or ssh over a poor
connection, played on a pseudo-terminal. The pty is read only as fast as the link
carries bytes, each byte reaches the terminal model a one-way delay later, and what
goes the other way (the terminal's answers, the person's keys) takes the same delay.
For each link and each thing a person does, the table gives the time to the settled
screen, the bytes that crossed, the bytes of superseded frames among them, and the
limit: the least bytes from the start screen to the final one over the bandwidth,
plus the round trip. `bench/link` builds what this needs and calls it; bench/README.md
gives the method and the definitions.
"""

import argparse
import copy
import os
import re
import select
import statistics
import subprocess
import sys
import tempfile
import time
from collections import deque
from dataclasses import dataclass, field

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "tests", "terminal"))

from pty_terminal import PtyTerminal
from terminal_model import DEVICE_ATTRIBUTES, TerminalModel

BITS_PER_BYTE = 10  # a start bit, eight data bits, a stop bit: 9600 bit/s carry 960 bytes a second
ROWS, COLUMNS = 25, 80
READ_SLICE = 0.001  # the pty is read in pieces of about this much of the link's time
CONTROL_GLYPHS = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"  # CP437's pictures for bytes 0-31


@dataclass
class Link:
    bits_per_second: int
    round_trip: float  # seconds, half of it each way

    @property
    def bytes_per_second(self):
        return self.bits_per_second / BITS_PER_BYTE

    @property
    def one_way(self):
        return self.round_trip / 2

    def __str__(self):
        rate = f"{self.bits_per_second // 1000} kbit/s" if self.bits_per_second >= 10000 else f"{self.bits_per_second} bit/s"
        if self.bits_per_second >= 1000000:
            rate = f"{self.bits_per_second / 1e6:g} Mbit/s"
        return f"{rate}, {self.round_trip * 1000:.0f} ms round trip"


@dataclass
class Scenario:
    name: str
    keys: list  # (seconds after the first, what the person presses)
    ends_program: bool = False


SCENARIOS = [
    Scenario("start-up", []),
    Scenario("5 x Page Down, 50 ms apart", [(0.05 * n, "page down") for n in range(5)]),
    Scenario("held Down, 40 at 30/s", [(n / 30, "down") for n in range(40)]),
    Scenario("Escape after 10 Down at 30/s", [(n / 30, "down") for n in range(10)] + [(10 / 30, "leave")],
             ends_program=True),
]


class Viewer:
    """One program as the benchmark drives it: its command, the bytes of its keys,
    the keys that take it from its first screen to the document's top, and the rows of
    text it must show after a run of keys (None where that is not known)."""

    def __init__(self, name, argv, keys, prepare, checked_rows):
        self.name, self.argv, self.keys, self.prepare, self.checked_rows = name, argv, keys, prepare, checked_rows
        self._screens = {}

    def screen(self, typed):
        typed = tuple(typed)
        if typed not in self._screens:
            self._screens[typed] = self.compute_screen(typed)
        return self._screens[typed]


class Qvxnfo(Viewer):
    BIOS = {"space": "20:39", "page down": "00:51", "down": "e0:50", "leave": "1b:01"}

    def __init__(self, name, binary, dump, folder):
        super().__init__(name, [binary], {"space": b" ", "page down": b"\x1b[6~", "down": b"\x1b[B", "leave": b"\x1b"},
                         ["space"], ROWS)
        self.dump, self.folder = dump, folder

    def cells_file(self, typed):
        """The machine's screen after `typed`, as `screen_dump --cells` prints it."""
        path = os.path.join(self.folder, "qvxnfo-" + "-".join(k.replace(" ", "_") for k in typed) + ".cells")
        if not os.path.exists(path):
            with open(path, "w") as f:
                subprocess.run([self.dump, "--cells", *(self.BIOS[k] for k in typed)], stdout=f, check=True)
        return path

    def compute_screen(self, typed):
        with open(self.cells_file(typed), encoding="utf-8") as f:
            rows = f.read().split("\n")[2:2 + ROWS]
        return [row.rstrip(" ") for row in rows]


class Less(Viewer):
    WINDOW = 24  # document lines in view; the last row is its prompt

    def __init__(self, binary, document_path, document):
        super().__init__("less", [binary, document_path],
                         {"space": b" ", "page down": b"\x1b[6~", "down": b"\x1bOB", "leave": b"q"}, [], self.WINDOW)
        self.document = document

    def compute_screen(self, typed):
        if "leave" in typed:
            return None
        top = 1
        for key in typed:
            step = {"page down": self.WINDOW, "down": 1}.get(key, 0)
            top = max(1, min(len(self.document) - self.WINDOW + 1, top + step))
        lines = [self.document[i] if i < len(self.document) else "~" for i in range(top - 1, top - 1 + self.WINDOW)]
        return [line.rstrip(" ") for line in lines]


@dataclass
class Run:
    """What crossed the link once the scenario began."""

    started: float  # the exec, or the first key typed
    model: object  # the terminal as it was then
    delivered: list = field(default_factory=list)  # (arrival at the terminal, bytes)
    inputs: list = field(default_factory=list)  # (arrival at the program, key index or None for an answer)
    key_times: list = field(default_factory=list)  # when each key was typed
    typed: list = field(default_factory=list)  # every key since the start, the preparing ones too
    depth: str = "16"  # the colours the program drew in over the whole session: 16, 256 or 24
    ended: bool = False
    timed_out: bool = False


class LinkTerminal:
    """A program on a pseudo-terminal behind a link: the pty read at the link's rate,
    bytes delivered to a terminal model a one-way delay later, its answers and the
    keys sent back over the same delay and rate."""

    def __init__(self, viewer, link, env, answers):
        self.link = link
        self.model = TerminalModel(answers=answers)
        self.pty = PtyTerminal(viewer.argv, columns=COLUMNS, rows=ROWS, environment=env, inherit_environment=False)
        self.started = time.monotonic()
        self.down = deque()  # (arrival, bytes) on the way to the terminal
        self.down_free = self.started  # when the link has sent all it has read from the pty
        self.up = deque()  # (arrival, bytes, key index) on the way to the program
        self.up_free = self.started
        self.delivered = []
        self.inputs = []
        self.closed = False

    def send(self, data, at, key=None):
        leaves = max(self.up_free, at) + len(data) / self.link.bytes_per_second
        self.up_free = leaves
        self.up.append((leaves + self.link.one_way, data, key))

    def step(self, until):
        """Moves everything that is due, then waits at most until `until`."""
        now = time.monotonic()
        while self.down and self.down[0][0] <= now:
            arrival, data = self.down.popleft()
            self.delivered.append((arrival, data))
            answer = self.model.feed(data)
            if answer:
                self.send(answer, arrival)
        while self.up and self.up[0][0] <= now:
            arrival, data, key = self.up.popleft()
            if not self.closed:
                try:
                    os.write(self.pty.master, data)
                except OSError:
                    pass
            self.inputs.append((arrival, key))
        if not self.closed and self.down_free <= now and select.select([self.pty.master], [], [], 0)[0]:
            try:
                data = os.read(self.pty.master, max(1, int(self.link.bytes_per_second * READ_SLICE)))
            except OSError:
                data = b""
            if not data:
                self.closed = True
            else:
                self.down_free = max(self.down_free, now) + len(data) / self.link.bytes_per_second
                self.down.append((self.down_free + self.link.one_way, data))
                return
        wake = min([until] + [q[0][0] for q in (self.down, self.up) if q] + ([self.down_free] if self.down_free > now else []))
        wait = min(wake - time.monotonic(), 0.005)
        if wait <= 0:
            return
        if self.closed or self.down_free > now:
            time.sleep(wait)
        else:
            select.select([self.pty.master], [], [], wait)

    def quiet_for(self):
        """How long nothing has been on the link either way."""
        if self.down or self.up:
            return 0.0
        last = max([self.started, self.down_free] + ([self.delivered[-1][0]] if self.delivered else []))
        return time.monotonic() - last

    def finish(self):
        self.pty.kill()
        self.pty.close()


class Bench:
    def __init__(self, args, viewers):
        self.args = args
        self.viewers = viewers
        self.home = tempfile.mkdtemp(prefix="qvxnfo-link-home-")
        self.env = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "HOME": self.home,
                    "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LESS": "", "LESSHISTFILE": "-"}
        if args.colorterm:
            self.env["COLORTERM"] = args.colorterm

    def shows(self, term, viewer, typed):
        want = viewer.screen(typed)
        return want is not None and term.model.lines()[:viewer.checked_rows] == want

    def settle(self, term, viewer, typed, deadline):
        """Runs the link until the terminal shows the screen `typed` leads to and the
        link has been quiet a while."""
        while time.monotonic() < deadline and not term.closed:
            term.step(time.monotonic() + 0.005)
            if self.shows(term, viewer, typed) and term.quiet_for() > self.args.quiet:
                return True
        return False

    def run(self, viewer, link, scenario):
        term = LinkTerminal(viewer, link, self.env, self.args.answers)
        deadline = time.monotonic() + self.args.timeout
        try:
            typed = []
            if scenario.keys:
                if not self.settle(term, viewer, typed, deadline):
                    return None
                for key in viewer.prepare:
                    term.send(viewer.keys[key], time.monotonic())
                    typed.append(key)
                if not self.settle(term, viewer, typed, deadline):
                    return None
            started = time.monotonic() if scenario.keys else term.started
            run = Run(started, copy.deepcopy(term.model))
            seen, heard = len(term.delivered), len(term.inputs)
            schedule = deque((started + at, key) for at, key in scenario.keys)
            while True:
                if time.monotonic() > deadline:
                    run.timed_out = True
                    break
                while schedule and schedule[0][0] <= time.monotonic():
                    at, key = schedule.popleft()
                    term.send(viewer.keys[key], at, len(run.key_times))
                    run.key_times.append(at)
                    typed.append(key)
                if not schedule and self.over(term, viewer, typed, scenario):
                    break
                term.step(schedule[0][0] if schedule else time.monotonic() + 0.005)
            run.delivered, run.inputs = term.delivered[seen:], term.inputs[heard:]
            run.typed, run.ended = typed, term.closed
            run.depth = depth_of(term.delivered)
            return run
        finally:
            term.finish()

    def over(self, term, viewer, typed, scenario):
        if scenario.ends_program:
            return term.closed and term.quiet_for() > 0
        return self.shows(term, viewer, typed) and term.quiet_for() > self.args.quiet


def looks(model):
    return [[cell.look() for cell in row] for row in model.cells]


def analyse(run, viewer, scenario, link):
    """Replays, byte by byte, what crossed on the terminal as it was when the scenario
    began, and cuts it where the terminal comes to show one of the program's screens
    whole (the rows of text the keys typed so far lead to). A piece that ends on a
    screen other than the final one drew a screen already replaced where the program
    had been given, before the piece's bytes crossed, a later key that changes it (at
    the start: the terminal's answers): those bytes are superseded. The final screen's
    text with its colours still coming is that screen being painted, not another.
    Settled: when the
    terminal came to look as it does at the end, for good."""
    model = copy.deepcopy(run.model)
    end = copy.deepcopy(run.model)
    for _, data in run.delivered:
        end.feed(data)
    final_text, final_looks = end.lines()[:viewer.checked_rows], looks(end)
    prefix = run.typed[:len(run.typed) - len(run.key_times)]
    screen = [viewer.screen(prefix + run.typed[len(prefix):len(prefix) + n]) for n in range(len(run.key_times) + 1)]
    screens = {}  # rows of text -> how many of the scenario's keys lead to them
    for n, rows in enumerate(screen):
        if rows is not None:
            screens.setdefault(tuple(rows), []).append(n)
    last_text = tuple(model.lines()[:viewer.checked_rows])
    piece = []  # when each byte of the piece under way crossed
    superseded = total = 0
    settled = run.started if list(last_text) == final_text and looks(model) == final_looks else None
    for arrival, data in run.delivered:
        crossed = arrival - link.one_way
        for byte in data:
            model.feed(bytes([byte]))
            total += 1
            piece.append(crossed)
            text = tuple(model.lines()[:viewer.checked_rows])
            if text == last_text or text not in screens:
                continue
            last_text = text
            # The final screen's text in colours not all there yet is that screen being
            # painted, colour by colour: no piece of another screen.
            if list(text) != final_text:
                replaced = replaced_at(run, screen, screens[text])
                superseded += sum(1 for t in piece if replaced is not None and t >= replaced)
            piece = []
        # Whether the terminal looks as at the end, taken as each piece of the link arrives.
        if model.lines()[:viewer.checked_rows] == final_text and looks(model) == final_looks:
            settled = arrival if settled is None else settled
        else:
            settled = None
    changes = [n for n in range(1, len(screen)) if screen[n] != screen[n - 1]]
    last_key = run.key_times[changes[-1] - 1] - run.started if changes else 0.0
    return {"time": None if settled is None else settled - run.started, "bytes": total, "superseded": superseded,
            "last key": last_key}


def replaced_at(run, screen, counts):
    """When the program was given what takes it past a screen that `counts` keys of
    the scenario lead to: the next key that changes it, or at the start the first of
    the terminal's answers; None: never."""
    if not run.key_times:
        answers = [t for t, key in run.inputs if key is None]
        return min(answers) if answers else None
    last = max(counts)
    for n in range(last + 1, len(screen)):
        if screen[n] != screen[last]:
            arrivals = [t for t, key in run.inputs if key == n - 1]
            return min(arrivals) if arrivals else None
    return None


# -- the least bytes --------------------------------------------------------------------


def cells_file(folder, name, rows):
    """Rows of text as a screen dump: CP437 characters in grey on black, cursor hidden."""
    inverse = {glyph: code for code, glyph in enumerate(CONTROL_GLYPHS)}
    inverse.update({"⌂": 0x7F})
    cells = []
    for r in range(ROWS):
        row = rows[r] if r < len(rows) else ""
        for c in range(COLUMNS):
            glyph = row[c] if c < len(row) else " "
            if glyph in inverse and glyph != " ":
                code = inverse[glyph]
            else:
                try:
                    code = glyph.encode("cp437")[0]
                except UnicodeEncodeError:
                    code = ord("?")
            cells.append(f"{code:02x}07")
    path = os.path.join(folder, name + ".cells")
    with open(path, "w", encoding="utf-8") as f:
        f.write("".join(cells) + "\n0 0 0\n")
    return path


def depth_of(delivered):
    """The richest colours the program drew with: an SGR that a status request (DECRQSS)
    follows at once is a question to the terminal, not drawing."""
    data = re.sub(rb"\x1b\[[0-9;:]*m(?=\x1bP\$q)", b"", b"".join(d for _, d in delivered))
    return "24" if b"38;2;" in data or b"48;2;" in data else "256" if b"38;5;" in data or b"48;5;" in data else "16"


def least_bytes(args, viewer, run, scenario, folder, cache):
    """The least bytes the search finds from the screen at the scenario's start to the
    final one, in the depth the program drew in, on this terminal's kind."""
    if isinstance(viewer, Qvxnfo):
        prefix = run.typed[:len(run.typed) - len(run.key_times)]
        after = viewer.cells_file(run.typed)
        before = viewer.cells_file(prefix) if scenario.keys else None
        depth = run.depth
    else:
        end = copy.deepcopy(run.model)
        for _, data in run.delivered:
            end.feed(data)
        after = cells_file(folder, f"less-{len(run.typed)}-{scenario.name[:8]}", end.lines())
        before = cells_file(folder, f"less-before-{len(run.typed)}-{scenario.name[:8]}", run.model.lines()) if scenario.keys else None
        depth = "16"
    command = [args.least_bytes, "--colours", depth, after]
    if DEVICE_ATTRIBUTES[args.answers].repeats == "every":
        command.insert(1, "--repeat")
    if before:
        command[1:1] = ["--before", before]
    key = tuple(command)
    if key not in cache:
        out = subprocess.run(command, capture_output=True, text=True)
        cache[key] = int(out.stdout.split()[1]) if out.returncode == 0 else None
    return cache[key]


# -- the table --------------------------------------------------------------------------


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def print_table(results, links, viewers, out):
    header = ("link", "what a person does", "program", "settled s", "limit s", "x limit", "bytes", "least", "superseded")
    rows = []
    for link in links:
        for scenario in SCENARIOS:
            for viewer in viewers:
                figures = results.get((str(link), scenario.name, viewer.name), [])
                if not figures:
                    continue
                settled = median([f["time"] for f in figures])
                least = median([f["least"] for f in figures])
                last_key = median([f["last key"] for f in figures])
                limit = None if least is None else max(link.round_trip + least / link.bytes_per_second,
                                                       last_key + link.round_trip)
                ratio = "-" if settled is None or limit is None else f"{settled / limit:.2f}"
                rows.append((str(link), scenario.name, viewer.name, "-" if settled is None else f"{settled:.2f}",
                             "-" if limit is None else f"{limit:.2f}", ratio, f"{median([f['bytes'] for f in figures]):,.0f}",
                             "-" if least is None else f"{least:,.0f}", f"{median([f['superseded'] for f in figures]):,.0f}"))
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]
    for r in [header] + rows:
        print("  ".join(c.ljust(w) if i < 3 else c.rjust(w) for i, (c, w) in enumerate(zip(r, widths))), file=out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--qvxnfo", required=True)
    parser.add_argument("--label", default="qvxnfo", help="the name qvxnfo's rows go by")
    parser.add_argument("--less", default="less")
    parser.add_argument("--document", required=True, help="the info document as UTF-8 text, for less")
    parser.add_argument("--screen-dump", required=True, help="tests/e2e/screen_dump of the same tree")
    parser.add_argument("--least-bytes", required=True, help="tests/terminal/least_bytes")
    parser.add_argument("--links", default="9600,56000,1000000", help="bit rates, comma-separated")
    parser.add_argument("--round-trip-ms", type=float, default=100)
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--only", default="", help="scenarios whose names start so, comma-separated")
    parser.add_argument("--programs", default="qvxnfo,less")
    parser.add_argument("--quiet", type=float, default=0.5, help="seconds of a quiet link that end a run")
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--colorterm", default="")
    parser.add_argument("--answers", choices=sorted(DEVICE_ATTRIBUTES), default="short")
    args = parser.parse_args()

    with open(args.document, encoding="utf-8") as f:
        document = f.read().split("\n")
    if document and document[-1] == "":
        document.pop()
    folder = tempfile.mkdtemp(prefix="qvxnfo-link-screens-")
    viewers = []
    if "qvxnfo" in args.programs.split(","):
        viewers.append(Qvxnfo(args.label, args.qvxnfo, args.screen_dump, folder))
    if "less" in args.programs.split(","):
        viewers.append(Less(args.less, args.document, document))
    links = [Link(int(rate), args.round_trip_ms / 1000) for rate in args.links.split(",")]
    scenarios = [s for s in SCENARIOS if not args.only or any(s.name.startswith(o) for o in args.only.split(","))]
    bench = Bench(args, viewers)
    results, cache, notes = {}, {}, []
    for link in links:
        for scenario in scenarios:
            for n in range(args.runs):
                for viewer in viewers if n % 2 == 0 else reversed(viewers):
                    run = bench.run(viewer, link, scenario)
                    if run is None:
                        notes.append(f"{viewer.name} never settled before {scenario.name} over {link}")
                        continue
                    if run.timed_out:
                        notes.append(f"{viewer.name}, {scenario.name} over {link}: no settled screen within {args.timeout:.0f} s")
                    figures = analyse(run, viewer, scenario, link)
                    figures["least"] = least_bytes(args, viewer, run, scenario, folder, cache)
                    results.setdefault((str(link), scenario.name, viewer.name), []).append(figures)
            print(f"done: {scenario.name} over {link}", file=sys.stderr)
    print_table(results, links, viewers, sys.stdout)
    for note in notes:
        print("note: " + note)


if __name__ == "__main__":
    main()
