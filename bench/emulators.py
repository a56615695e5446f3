"""qvxnfo in real terminal emulators under Xvfb: the intro's colours as pixels
against CGA's, the colour depth the program chose, and Escape -> closing screen as
a screenshot sees it. `bench/emulators` installs and builds what this needs and
calls it; see bench/README.md for the method.
"""

import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field

import numpy
from Xlib import X, XK, display as xdisplay
from Xlib.ext import xtest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "tests", "terminal"))
import cga_palette  # noqa: E402  (after the path it is found on)

COLUMNS, ROWS = 80, 25
FONT = "DejaVu Sans Mono"
FONT_PIXELS = 16  # 12 points at the server's 96 dpi; every emulator rounds its cell to whole pixels
TOLERANCE = 6  # per channel

# The CGA text palette, by colour number: the program's own table.
CGA = cga_palette.RGB
CGA_NAMES = cga_palette.NAMES
FULL, LOWER, UPPER = "\u2588", "\u2584", "\u2580"  # the block characters as the machine's dump shows them
BLANKS = (" ", "\u00a0")

# Run inside the emulator: reports what the terminal set, draws the two marker cells
# the grid is found from, then runs the program once through `script` (its bytes
# logged) and `runs` times straight on the terminal, each when the driver says so.
# After the last run it keeps the window open on the closing screen.
INNER = r"""
ctl=$1 program=$2 runs=$3 colorterm=$4
[ "$colorterm" = unset ] && unset COLORTERM
wait_for() { while [ ! -e "$ctl/$1" ]; do sleep 0.01; done; }
printf '\033[?25l\033[0m\033[H\033[2J'
touch "$ctl/blank"; wait_for mark
printf '\033[1;1H\033[7m \033[25;80H \033[0m'
{ printf '%s\n' "${TERM-}" "${COLORTERM-}" "$(stty size)"; } >"$ctl/env.part" && mv "$ctl/env.part" "$ctl/env"
touch "$ctl/marked"; wait_for run0
script -q -f -e -c "$program" "$ctl/bytes"; echo $? >"$ctl/exit0"
i=1
while [ "$i" -le "$runs" ]; do wait_for "run$i"; "$program"; echo $? >"$ctl/exit$i"; i=$((i + 1)); done
exec sleep 100000
"""


@dataclass
class Emulator:
    name: str
    package: str
    # (inner argv, home) -> argv of the emulator running the inner argv
    command: object
    # home -> None: writes the emulator's settings under the temporary home
    settings: object = None
    environment: dict = field(default_factory=dict)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


EMULATORS = [
    Emulator("xterm", "xterm", lambda inner, home: [
        "xterm", "-geometry", f"{COLUMNS}x{ROWS}+0+0", "-fa", FONT, "-fs", "12",
        "-xrm", "*boldColors: false", "-xrm", "*colorBDMode: false", "-xrm", "*directColor: true",
        "-xrm", "*cursorBlink: false", "-xrm", "*internalBorder: 0", "+sb", "-e", *inner]),
    Emulator("urxvt", "rxvt-unicode", lambda inner, home: [
        "urxvt", "-geometry", f"{COLUMNS}x{ROWS}+0+0", "-fn", f"xft:{FONT}:pixelsize={FONT_PIXELS}",
        "+is", "+sb", "-b", "0", "-depth", "24", "-e", *inner]),
    Emulator("st", "stterm", lambda inner, home: [
        "st", "-g", f"{COLUMNS}x{ROWS}+0+0", "-f", f"{FONT}:pixelsize={FONT_PIXELS}", "-e", *inner]),
    Emulator("kitty", "kitty", lambda inner, home: [
        "kitty", "--config", "NONE", "-o", f"font_family={FONT}", "-o", "font_size=12",
        "-o", f"initial_window_width={COLUMNS}c", "-o", f"initial_window_height={ROWS}c",
        "-o", "remember_window_size=no", "-o", "window_padding_width=0", "-o", "cursor_blink_interval=0",
        "-o", "background_opacity=1", "-o", "linux_display_server=x11", "-o", "update_check_interval=0",
        "-o", "enable_audio_bell=no", *inner],
        environment={"LIBGL_ALWAYS_SOFTWARE": "1"}),
    Emulator("alacritty", "alacritty", lambda inner, home: [
        "alacritty", "--config-file", f"{home}/alacritty.yml", "-e", *inner],
        settings=lambda home: write(f"{home}/alacritty.yml", (
            f"window:\n  dimensions: {{columns: {COLUMNS}, lines: {ROWS}}}\n  padding: {{x: 0, y: 0}}\n"
            f"font:\n  normal: {{family: {FONT}}}\n  size: 12\n"
            "draw_bold_text_with_bright_colors: false\ncursor:\n  blinking: Never\n")),
        environment={"LIBGL_ALWAYS_SOFTWARE": "1", "WINIT_X11_SCALE_FACTOR": "1"}),
    Emulator("xfce4-terminal", "xfce4-terminal", lambda inner, home: [
        "xfce4-terminal", "--disable-server", "--hide-menubar", "--hide-toolbar", "--hide-scrollbar",
        "--hide-borders", f"--geometry={COLUMNS}x{ROWS}+0+0", f"--font={FONT} 12", "-x", *inner],
        settings=lambda home: write(f"{home}/.config/xfce4/terminal/terminalrc", (
            "[Configuration]\nColorBoldIsBright=FALSE\nMiscCursorBlinks=FALSE\n"
            "ScrollingBar=TERMINAL_SCROLLBAR_NONE\nMiscMenubarDefault=FALSE\nMiscToolbarDefault=FALSE\n"
            "MiscBordersDefault=FALSE\n"))),
    Emulator("konsole", "konsole", lambda inner, home: [
        "konsole", "--nofork", "--separate", "--profile", "Bench", "--hide-menubar", "--hide-tabbar",
        "-e", *inner],
        settings=lambda home: write(f"{home}/.local/share/konsole/Bench.profile", (
            f"[General]\nName=Bench\nParent=FALLBACK/\nTerminalColumns={COLUMNS}\nTerminalRows={ROWS}\n"
            "TerminalMargin=0\nShowTerminalSizeHint=false\n"
            f"[Appearance]\nFont={FONT},12,-1,5,50,0,0,0,0,0\nBoldIntense=false\n"
            "[Scrolling]\nScrollBarPosition=2\n[Terminal Features]\nBlinkingCursorEnabled=false\n")),
        environment={"QT_QPA_PLATFORM": "xcb"}),
    Emulator("mlterm", "mlterm", lambda inner, home: [
        "mlterm", "-g", f"{COLUMNS}x{ROWS}+0+0", "--type=xft", f"--fontsize={FONT_PIXELS}", "-e", *inner],
        settings=lambda home: write(f"{home}/.mlterm/aafont", f"DEFAULT = {FONT}\nISO10646_UCS4_1 = {FONT}\n")),
]


def machine_screen(screen_dump, keys):
    """The machine's cells (glyph, attribute) and its cursor (row, column, or None
    when hidden) at the program's wait for a key after `keys`, or at its end."""
    lines = subprocess.run([screen_dump, *keys], capture_output=True, encoding="utf-8", check=True).stdout.split("\n")
    glyphs, attributes, cursor = lines[:ROWS], lines[ROWS:2 * ROWS], lines[2 * ROWS].split()
    cells = []
    for row in range(ROWS):
        if len(glyphs[row]) != COLUMNS or len(attributes[row]) != 2 * COLUMNS:
            raise SystemExit(f"{screen_dump}: row {row + 1} is not {COLUMNS} cells")
        cells += [(glyphs[row][c], int(attributes[row][2 * c:2 * c + 2], 16)) for c in range(COLUMNS)]
    visible = cursor[2] == "1"
    return cells, (int(cursor[0]), int(cursor[1])) if visible else None


def expected_halves(cells, cursor):
    """(cell index, half, CGA colour) for each half-cell whose colour the cell fixes:
    the block characters and blanks, less the cell under a shown cursor, which the
    terminal draws in a colour of its own. Half 0 is the upper one."""
    halves = []
    for index, (character, attribute) in enumerate(cells):
        if cursor is not None and index == cursor[0] * COLUMNS + cursor[1]:
            continue
        foreground, background = attribute & 0x0F, (attribute >> 4) & 0x07
        if character == FULL:
            colours = (foreground, foreground)
        elif character == UPPER:
            colours = (foreground, background)
        elif character == LOWER:
            colours = (background, foreground)
        elif character in BLANKS:
            colours = (background, background)
        else:
            continue
        for half, colour in enumerate(colours):
            halves.append((index, half, colour))
    return halves


class Screen:
    """The X server's framebuffer: grabs, and keys typed through XTEST."""

    def __init__(self, name):
        self.display = xdisplay.Display(name)
        self.root = self.display.screen().root

    def grab(self, x, y, width, height):
        image = self.root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
        pixels = numpy.frombuffer(image.data, dtype=numpy.uint8).reshape(height, width, 4)
        return pixels[:, :, 2::-1]  # BGRX -> RGB

    def whole(self):
        geometry = self.root.get_geometry()
        return self.grab(0, 0, geometry.width, geometry.height)

    def point(self, x, y):
        xtest.fake_input(self.display, X.MotionNotify, x=x, y=y)
        self.display.sync()

    def key(self, name):
        code = self.display.keysym_to_keycode(XK.string_to_keysym(name))
        xtest.fake_input(self.display, X.KeyPress, code)
        xtest.fake_input(self.display, X.KeyRelease, code)
        self.display.sync()


@dataclass
class Grid:
    x: int
    y: int
    cell_width: int
    cell_height: int

    def sample_points(self):
        """The centre pixel of each cell's upper and lower half, as index arrays over
        a grab of the grid alone: [cell * 2 + half]."""
        ys, xs = [], []
        for row in range(ROWS):
            for column in range(COLUMNS):
                for half in (0, 1):
                    ys.append(row * self.cell_height + (2 * half + 1) * self.cell_height // 4)
                    xs.append(column * self.cell_width + self.cell_width // 2)
        return numpy.array(ys), numpy.array(xs)


class Failure(Exception):
    pass


def wait_file(path, timeout, process=None):
    end = time.monotonic() + timeout
    while not os.path.exists(path):
        if process is not None and process.poll() is not None:
            raise Failure(f"the emulator ended (status {process.returncode}) before {os.path.basename(path)}")
        if time.monotonic() > end:
            raise Failure(f"no {os.path.basename(path)} after {timeout} s")
        time.sleep(0.01)


def settle(take, quiet, timeout, unlike=None):
    """Takes frames until one has stayed the same for `quiet` seconds (and differs
    from `unlike`); returns it."""
    end = time.monotonic() + timeout
    last, changed = None, time.monotonic()
    while True:
        frame = take()
        now = time.monotonic()
        if last is None or not numpy.array_equal(frame, last):
            last, changed = frame, now
        elif now - changed >= quiet and (unlike is None or not numpy.array_equal(frame, unlike)):
            return frame
        if now > end:
            raise Failure("the screen did not settle" if unlike is None or not numpy.array_equal(last, unlike)
                          else "the screen did not change")
        time.sleep(0.01)


def box(mask):
    ys, xs = numpy.nonzero(mask)
    return xs.min(), ys.min(), xs.max() + 1, ys.max() + 1


def find_grid(blank, marked):
    """The two reverse-video marker cells, top left and bottom right, give the grid."""
    changed = numpy.any(blank != marked, axis=2)
    if not changed.any():
        raise Failure("the marker cells did not show")
    x0, y0, x1, y1 = box(changed)
    middle_x, middle_y = (x0 + x1) // 2, (y0 + y1) // 2
    top_left = changed.copy()
    top_left[middle_y:, :] = False
    top_left[:, middle_x:] = False
    bottom_right = changed.copy()
    bottom_right[:middle_y, :] = False
    bottom_right[:, :middle_x] = False
    ax0, ay0, ax1, ay1 = box(top_left)
    bx0, by0, bx1, by1 = box(bottom_right)
    width, height = ax1 - ax0, ay1 - ay0
    if (bx1 - bx0, by1 - by0) != (width, height) or (bx1 - ax0, by1 - ay0) != (COLUMNS * width, ROWS * height):
        raise Failure(f"the marker cells are not two cells of one {COLUMNS} x {ROWS} grid "
                      f"({ax0},{ay0})-({ax1},{ay1}) and ({bx0},{by0})-({bx1},{by1})")
    return Grid(int(ax0), int(ay0), int(width), int(height))


STANDARD_COLOUR_SGR = {*range(30, 38), *range(40, 48), *range(90, 98), *range(100, 108)}


def sgr_colour_form(parameters):
    """The richest colour form in one SGR's parameters: "24-bit", "256", "16" or None."""
    form, tokens, i = None, parameters.split(b";"), 0
    while i < len(tokens):
        sub = tokens[i].split(b":")
        if sub[0] in (b"38", b"48"):
            kind = sub[1] if len(sub) > 1 else (tokens[i + 1] if i + 1 < len(tokens) else b"")
            if kind == b"2":
                return "24-bit"
            if kind == b"5":
                form = "256"
            i += 1 if len(sub) > 1 else (5 if kind == b"2" else 3)
            continue
        if sub[0].isdigit() and int(sub[0]) in STANDARD_COLOUR_SGR:
            form = form or "16"
        i += 1
    return form


def colour_depth(log):
    """The richest colour form among the SGRs the program drew with. An SGR that a
    DECRQSS query follows at once is a question whether the terminal takes it, not
    drawing, and does not count."""
    drawn = re.findall(rb"\x1b\[([0-9;:]*)m(?!\x1bP\$q)", log)
    forms = {sgr_colour_form(parameters) for parameters in drawn}
    return next((form for form in ("24-bit", "256", "16") if form in forms), "none")


@dataclass
class ColourError:
    worst: tuple  # per channel
    over: int  # pixels with a channel off by more than TOLERANCE
    pixels: int
    seen: dict  # CGA colour -> the colour most pixels of it showed


def colour_error(samples, halves):
    worst = [0, 0, 0]
    over = 0
    shown = {}
    for index, half, colour in halves:
        pixel = tuple(int(v) for v in samples[index * 2 + half])
        errors = [abs(p - c) for p, c in zip(pixel, CGA[colour])]
        worst = [max(w, e) for w, e in zip(worst, errors)]
        over += max(errors) > TOLERANCE
        shown.setdefault(colour, {}).setdefault(pixel, 0)
        shown[colour][pixel] += 1
    seen = {colour: max(counts, key=counts.get) for colour, counts in shown.items()}
    return ColourError(tuple(worst), over, len(halves), seen)


@dataclass
class Result:
    emulator: str
    version: str
    variant: str  # "as set" or "unset"
    term: str = ""
    colorterm: str = ""
    cell: str = ""
    depth: str = ""
    intro: ColourError = None
    outro: ColourError = None
    escape_ms: list = field(default_factory=list)
    poll_ms: list = field(default_factory=list)
    problem: str = ""


def package_version(package):
    out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True, text=True)
    return out.stdout.strip() if out.returncode == 0 else ""


class Session:
    """One emulator on the server, running INNER: started, its grid found, then the
    program's screens taken and its keys typed."""

    def __init__(self, emulator, variant, args, screen, display_name):
        self.emulator, self.variant, self.screen, self.keep = emulator, variant, screen, args.keep
        self.work = tempfile.mkdtemp(prefix=f"qvxnfo-{emulator.name}-")
        home, self.ctl, runtime = f"{self.work}/home", f"{self.work}/ctl", f"{self.work}/runtime"
        os.makedirs(home)
        os.makedirs(self.ctl)
        os.makedirs(runtime, mode=0o700)
        write(f"{self.work}/inner.sh", INNER)
        if emulator.settings:
            emulator.settings(home)
        # Only the emulator's own TERM and COLORTERM: none of this shell's.
        environment = {key: value for key, value in os.environ.items() if key not in ("COLORTERM", "TERM")}
        environment.update(DISPLAY=display_name, HOME=home, XDG_CONFIG_HOME=f"{home}/.config",
                           XDG_DATA_HOME=f"{home}/.local/share", XDG_CACHE_HOME=f"{home}/.cache",
                           XDG_RUNTIME_DIR=runtime, NO_AT_BRIDGE="1", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        environment.update(emulator.environment)
        inner = ["/bin/sh", f"{self.work}/inner.sh", self.ctl, os.path.abspath(args.qvxnfo), str(args.runs), variant]
        self.log = open(f"{self.work}/emulator.log", "w")
        self.process = subprocess.Popen(emulator.command(inner, home), env=environment, stdout=self.log,
                                        stderr=self.log, stdin=subprocess.DEVNULL, start_new_session=True, cwd=home)
        self.grid = None

    def signal(self, name):
        open(f"{self.ctl}/{name}", "w").close()

    def calibrate(self, start_timeout, shots):
        """Finds the grid from the two marker cells; returns TERM, COLORTERM and the
        size as the terminal reported them."""
        wait_file(f"{self.ctl}/blank", start_timeout, self.process)
        blank = settle(self.screen.whole, 0.5, 20)
        self.signal("mark")
        wait_file(f"{self.ctl}/marked", 10, self.process)
        marked = settle(self.screen.whole, 0.5, 20, unlike=blank)
        try:
            self.grid = find_grid(blank, marked)
        except Failure:
            for name, pixels in (("blank", blank), ("marked", marked)):
                save_image(pixels, shots, self.shot_name(name))
            raise
        self.ys, self.xs = self.grid.sample_points()
        self.width, self.height = COLUMNS * self.grid.cell_width, ROWS * self.grid.cell_height
        # Keys typed through XTEST go to the window under the pointer.
        self.screen.point(self.grid.x + self.width // 2, self.grid.y + self.height // 2)
        return open(f"{self.ctl}/env").read().split("\n")[:3]

    def shot_name(self, what):
        return f"{self.emulator.name}-{self.variant.replace(' ', '-')}-{what}.png"

    def grid_pixels(self):
        return self.screen.grab(self.grid.x, self.grid.y, self.width, self.height)

    def take(self):
        """The sample pixels only: what frames are compared by."""
        return self.grid_pixels()[self.ys, self.xs]

    def intro(self, run, before):
        self.signal(f"run{run}")
        return settle(self.take, 0.5, 20, unlike=before)

    def viewer(self, intro):
        self.screen.key("space")
        return settle(self.take, 0.3, 10, unlike=intro)

    def escape(self, run):
        """Types Escape, then takes frames as fast as they come until the program has
        ended and the screen has stayed the same for 0.3 s. Returns the last frame, the
        time from Escape to the first frame that already showed it, and the median gap
        between frames (the resolution of that time), both in ms."""
        frames = []
        start = time.perf_counter()
        self.screen.key("Escape")
        exit_file, ended, changed = f"{self.ctl}/exit{run}", None, start
        while ended is None or frames[-1][0] - max(ended, changed) < 0.3:
            taken = time.perf_counter()
            frame = self.take()
            if frames and not numpy.array_equal(frame, frames[-1][1]):
                changed = taken
            frames.append((taken, frame))
            if ended is None and os.path.exists(exit_file):
                ended = taken
            if taken - start > 10:
                raise Failure(f"run {run}: the program did not end within 10 s of Escape")
        status = open(exit_file).read().strip()
        if status != "0":
            raise Failure(f"run {run}: the program ended with {status}")
        last = frames[-1][1]
        first = next(t for t, f in frames if numpy.array_equal(f, last))
        gaps = [b[0] - a[0] for a, b in zip(frames, frames[1:])]
        return last, (first - start) * 1000, statistics.median(gaps) * 1000

    def close(self):
        """Ends the emulator and what runs in it; returns the last lines it logged."""
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        self.log.close()
        said = open(f"{self.work}/emulator.log", errors="replace").read().strip().splitlines()[-3:]
        if not self.keep:
            shutil.rmtree(self.work, ignore_errors=True)
        return said


def measure(emulator, variant, args, screen, display_name, intro_halves, outro_halves):
    """Run 0 goes through `script`: the colours of the intro and closing screen, and
    the bytes. Runs 1..N go straight to the terminal and time Escape -> closing."""
    result = Result(emulator.name, package_version(emulator.package), variant)
    session = Session(emulator, variant, args, screen, display_name)
    try:
        result.term, result.colorterm, size = session.calibrate(args.start_timeout, args.shots)
        result.cell = f"{session.grid.cell_width}x{session.grid.cell_height}"
        if size.split() != [str(ROWS), str(COLUMNS)]:
            raise Failure(f"the terminal is {size} (rows columns), not {ROWS} {COLUMNS}")
        intro = session.intro(0, session.take())
        result.intro = colour_error(intro, intro_halves)
        save_image(session.grid_pixels(), args.shots, session.shot_name("intro"))
        session.viewer(intro)
        closing, _, _ = session.escape(0)
        result.outro = colour_error(closing, outro_halves)
        save_image(session.grid_pixels(), args.shots, session.shot_name("closing"))
        result.depth = colour_depth(open(f"{session.ctl}/bytes", "rb").read())
        for run in range(1, args.runs + 1):
            if not numpy.array_equal(session.intro(run, closing), intro):
                raise Failure(f"run {run}: the intro differs from the first run's")
            session.viewer(intro)
            closing_again, milliseconds, gap = session.escape(run)
            if not numpy.array_equal(closing_again, closing):
                raise Failure(f"run {run}: the closing screen differs from the first run's")
            result.escape_ms.append(milliseconds)
            result.poll_ms.append(gap)
    except Failure as failure:
        result.problem = str(failure)
    finally:
        said = session.close()
    if result.problem and said:
        result.problem += " (the emulator said: " + " | ".join(said) + ")"
    return result


def save_image(pixels, directory, name):
    if directory:
        from PIL import Image
        Image.fromarray(numpy.ascontiguousarray(pixels)).save(os.path.join(directory, name))


def start_server():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                               "-dpi", "96", "-nolisten", "tcp", "-noreset"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              start_new_session=True)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return server, f":{number.decode().strip()}"


def median_range(values, digits=0):
    if not values:
        return "-"
    return f"{statistics.median(values):.{digits}f} ({min(values):.{digits}f}-{max(values):.{digits}f})"


def print_table(results, runs):
    header = ["emulator", "version", "COLORTERM", "TERM", "cell", "depth",
              f"Esc->closing ms, median of {runs} (min-max)", "intro worst R/G/B", f"intro px > {TOLERANCE}",
              "closing worst R/G/B"]
    rows = []
    for r in results:
        colorterm = r.colorterm or "(none)"
        if r.variant == "unset":
            colorterm = "unset"
        rows.append([r.emulator, r.version, colorterm, r.term, r.cell, r.depth, median_range(r.escape_ms),
                     "/".join(map(str, r.intro.worst)) if r.intro else "-",
                     f"{r.intro.over} of {r.intro.pixels}" if r.intro else "-",
                     "/".join(map(str, r.outro.worst)) if r.outro else "-"])
    widths = [max(len(str(row[i])) for row in rows + [header]) for i in range(len(header))]
    for row in [header] + rows:
        print("  ".join(str(v).ljust(w) for v, w in zip(row, widths)).rstrip())
    print()
    for r in results:
        label = f"{r.emulator} ({r.variant if r.variant == 'unset' else 'COLORTERM as it sets it'})"
        if r.problem:
            print(f"{label}: {r.problem}")
            continue
        seen = ", ".join(f"{CGA_NAMES[c]} {cga_palette.hex_colour(CGA[c])}->{cga_palette.hex_colour(rgb)}"
                         for c, rgb in sorted({**r.outro.seen, **r.intro.seen}.items()))
        print(f"{label}: screenshot poll every {median_range(r.poll_ms, 1)} ms; colours shown: {seen}")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("qvxnfo")
    parser.add_argument("--screen-dump", required=True, help="tests/e2e's screen_dump of the same source")
    parser.add_argument("--runs", type=int, default=5, help="timed Escape runs per emulator")
    parser.add_argument("--only", default="", help="comma-separated emulator names")
    parser.add_argument("--shots", default="", help="directory for the intro screenshots")
    parser.add_argument("--start-timeout", type=float, default=60)
    parser.add_argument("--keep", action="store_true", help="keep each emulator's work directory")
    args = parser.parse_args()
    if not os.access(args.qvxnfo, os.X_OK):
        raise SystemExit(f"bench/emulators: {args.qvxnfo} is not an executable program")
    chosen = [e for e in EMULATORS if not args.only or e.name in args.only.split(",")]
    if not chosen:
        raise SystemExit(f"bench/emulators: none of {args.only} is an emulator here: "
                         + ", ".join(e.name for e in EMULATORS))
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    intro_halves = expected_halves(*machine_screen(args.screen_dump, []))
    outro_halves = expected_halves(*machine_screen(args.screen_dump, ["20:39", "1b:01"]))  # Space, Escape
    server, display_name = start_server()
    results = []
    try:
        screen = Screen(display_name)
        for emulator in chosen:
            if shutil.which(emulator.command([], "")[0]) is None:
                results.append(Result(emulator.name, "", "as set", problem="not installed"))
                continue
            variants = ["as set"]
            while variants:
                variant = variants.pop(0)
                print(f"{emulator.name}, COLORTERM {variant} ...", file=sys.stderr, flush=True)
                result = measure(emulator, variant, args, screen, display_name, intro_halves, outro_halves)
                results.append(result)
                if variant == "as set" and result.colorterm:
                    variants.append("unset")
    finally:
        server.terminate()
        server.wait()
    print_table(results, args.runs)
    return 1 if any(r.problem for r in results) else 0


if __name__ == "__main__":
    sys.exit(main())
