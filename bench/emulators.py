"""qvxnfo in real terminal emulators under Xvfb: the colours a person sees and the time
from Escape to the closing screen, read from screenshots.

For each emulator: a calibration pattern finds where its 80 x 25 cells lie in the
window; the intro is shot and every block cell's upper and lower half (full, half and
blank cells) is compared with the CGA colour the machine puts there; then x enters the
viewer, Escape is typed with the XTEST extension, and the window is shot as fast as
it can be until it shows the closing screen as it finally stays. Run by
bench/emulators, which installs the emulators and builds the program first.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from PIL import ImageGrab

CGA = [(0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA), (0xAA, 0x00, 0x00),
       (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA), (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF),
       (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF), (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55),
       (0xFF, 0xFF, 0xFF)]
# The nearest entries of the 256-colour palette's cube and grey ramp, as RGB.
PALETTE_256 = [(0, 0, 0), (0, 0, 175), (0, 175, 0), (0, 175, 175), (175, 0, 0), (175, 0, 175), (175, 95, 0),
               (168, 168, 168), (88, 88, 88), (95, 95, 255), (95, 255, 95), (95, 255, 255), (255, 95, 95),
               (255, 95, 255), (255, 255, 95), (255, 255, 255)]
FULL, UPPER, LOWER = 0xDB, 0xDF, 0xDC
BLANKS = (0x00, 0x20, 0xFF)

# name: the command that opens an 80 x 25 window running the given shell command.
EMULATORS = {
    "xterm": lambda c: ["xterm", "-geometry", "80x25+0+0", "-e", "sh", "-c", c],
    "urxvt": lambda c: ["urxvt", "-geometry", "80x25+0+0", "+sb", "-e", "sh", "-c", c],
    "st": lambda c: ["st", "-g", "80x25+0+0", "-e", "sh", "-c", c],
    "kitty": lambda c: ["kitty", "-o", "initial_window_width=80c", "-o", "initial_window_height=25c",
                        "-o", "remember_window_size=no", "-o", "window_padding_width=0", "sh", "-c", c],
    "alacritty": lambda c: ["alacritty", "-o", "window.dimensions.columns=80", "-o", "window.dimensions.lines=25",
                            "-e", "sh", "-c", c],
    "xfce4-terminal": lambda c: ["xfce4-terminal", "--disable-server", "--geometry", "80x25+0+0", "--hide-menubar",
                                 "--hide-toolbar", "--hide-scrollbar", "-x", "sh", "-c", c],
    "konsole": lambda c: ["konsole", "--nofork", "--hide-menubar", "--hide-tabbar", "-p", "TerminalColumns=80",
                          "-p", "TerminalRows=25", "-p", "ScrollBarPosition=2", "-e", "sh", "-c", c],
    "mlterm": lambda c: ["mlterm", "-g", "80x25+0+0", "-O", "none", "-e", "sh", "-c", c],
}


def run(*command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def read_screen(path):
    """A 4000-byte cell dump: rows of (character, attribute)."""
    data = open(path, "rb").read()
    return [[(data[(r * 80 + c) * 2], data[(r * 80 + c) * 2 + 1]) for c in range(80)] for r in range(25)]


def expected_halves(cell):
    """The CGA colours of a cell's upper and lower half; None for a cell with text."""
    character, attribute = cell
    fg, bg = attribute & 0x0F, (attribute >> 4) & 0x07
    if character == FULL:
        return fg, fg
    if character == UPPER:
        return fg, bg
    if character == LOWER:
        return bg, fg
    if character in BLANKS:
        return bg, bg
    return None


class Window:
    def __init__(self, display, wid):
        self.display, self.wid = display, wid
        geometry = dict(line.split("=") for line in run("xdotool", "getwindowgeometry", "--shell", wid).stdout.split())
        self.x, self.y = int(geometry["X"]), int(geometry["Y"])
        self.width, self.height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])

    def shot(self):
        return ImageGrab.grab(bbox=(self.x, self.y, self.x + self.width, self.y + self.height), xdisplay=self.display)


class Grid:
    """Where the 80 x 25 cells are: the bounding box of the calibration pattern's red and
    green cells."""

    def __init__(self, image):
        pixels = image.load()
        xs, ys = [], []
        for y in range(0, image.height):
            for x in range(0, image.width, 2):
                r, g, b = pixels[x, y][:3]
                if (r > 100 and g < 80 and b < 80) or (g > 100 and r < 80 and b < 80):
                    xs.append(x)
                    ys.append(y)
        if not xs:
            raise RuntimeError("no calibration pattern on the screen")
        self.left, self.top = min(xs), min(ys)
        self.cell_width = (max(xs) + 2 - self.left) / 80
        self.cell_height = (max(ys) + 1 - self.top) / 25

    def point(self, row, column, half):
        return (int(self.left + (column + 0.5) * self.cell_width),
                int(self.top + (row + (0.25 if half == 0 else 0.75)) * self.cell_height))


def samples(image, grid, screen):
    """(expected CGA colour, shown RGB, (row, column, half)) for each half of each block cell."""
    pixels = image.load()
    out = []
    for r in range(25):
        for c in range(80):
            halves = expected_halves(screen[r][c])
            if halves is None:
                continue
            for half, colour in enumerate(halves):
                out.append((colour, pixels[grid.point(r, c, half)][:3], (r + 1, c + 1, "upper" if half == 0 else "lower")))
    return out


def error(a, b):
    return max(abs(x - y) for x, y in zip(a, b))


def colour_depth(pairs):
    """Which rendering the shown colours are: 24-bit, 256-colour or the 16 of the terminal."""
    exact = sum(error(CGA[colour], shown) <= 2 for colour, shown, _ in pairs)
    palette = sum(error(PALETTE_256[colour], shown) <= 2 for colour, shown, _ in pairs)
    if exact >= 0.95 * len(pairs) and exact >= palette:
        return "24-bit"
    if palette >= 0.95 * len(pairs):
        return "256"
    return "16"


def signature(image, grid, screen):
    pixels = image.load()
    return [pixels[grid.point(r, c, h)][:3] for r in range(0, 25, 2) for c in range(0, 80, 3) for h in (0, 1)]


def wait_stable(window, quiet=0.6, timeout=8.0):
    last, since = None, time.monotonic()
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        now = window.shot().tobytes()
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= quiet:
            return
        time.sleep(0.05)


def find_window(display, process, timeout=15.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise RuntimeError(f"the emulator ended at once: {process.returncode}")
        found = run("xdotool", "search", "--onlyvisible", "--name", ".", env={**os.environ, "DISPLAY": display})
        windows = [w for w in found.stdout.split() if w]
        if windows:
            time.sleep(0.5)
            return Window(display, windows[-1])
        time.sleep(0.2)
    raise RuntimeError("no window appeared")


def key(window, name):
    run("xdotool", "mousemove", str(window.x + window.width // 2), str(window.y + window.height // 2))
    run("xdotool", "key", name)


def measure(name, program, calibration, intro, outro, display, runs):
    command = f"{calibration}; {program}; sleep 30"
    result = {"name": name}
    escapes = []
    for attempt in range(runs):
        env = {k: v for k, v in os.environ.items() if k not in ("COLORTERM", "TERM", "TMUX", "STY")}
        env["DISPLAY"] = display
        process = subprocess.Popen(EMULATORS[name](command), env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            window = find_window(display, process)
            wait_stable(window)
            calibration_shot = window.shot()
            calibration_shot.save(f"{name}-calibration.png")
            grid = Grid(calibration_shot)
            key(window, "Return")  # the calibration pattern's end
            wait_stable(window)
            if attempt == 0:
                shown = window.shot()
                pairs = samples(shown, grid, intro)
                result["depth"] = colour_depth(pairs)
                errors = [error(CGA[colour], rgb) for colour, rgb, _ in pairs]
                result["largest error"] = max(errors)
                result["worst"] = [f"row {p[0]} column {p[1]} {p[2]}: {rgb} for {CGA[colour]}"
                                   for colour, rgb, p in pairs if error(CGA[colour], rgb) > 6][:3]
                result["cells over 6"] = sum(e > 6 for e in errors)
                result["samples"] = len(errors)
                shown.save(f"{name}-intro.png")
            key(window, "x")
            wait_stable(window)
            shots = []
            began = time.monotonic()
            key(window, "Escape")
            while time.monotonic() - began < 1.0:
                shots.append((time.monotonic() - began, signature(window.shot(), grid, outro)))
            wait_stable(window)
            final = signature(window.shot(), grid, outro)
            shown_at = next(t for t, s in shots if s == final) if any(s == final for _, s in shots) else None
            if shown_at is not None:
                escapes.append(shown_at * 1000)
            if attempt == 0:
                window.shot().save(f"{name}-outro.png")
        finally:
            if process.poll() is None:
                os.killpg(process.pid, 9)
            process.wait()
            time.sleep(0.5)
    result["escape ms"] = statistics.median(escapes) if escapes else None
    result["escape runs"] = escapes
    return result


CALIBRATION = r"""printf '\033[2J\033[H'; r=0; while [ $r -lt 25 ]; do c=0; line=''; while [ $c -lt 80 ]; do
if [ $(( (r + c) % 2 )) -eq 0 ]; then line="$line\033[48;2;255;0;0m "; else line="$line\033[48;2;0;255;0m "; fi; c=$((c + 1)); done;
printf "$line\033[0m"; r=$((r + 1)); [ $r -lt 25 ] && printf '\r\n'; done; read answer"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--qvxnfo", required=True)
    parser.add_argument("--screens", required=True, help="a folder with intro.bin and outro.bin")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--display", default=":93")
    parser.add_argument("--keep", help="a folder for the screenshots")
    parser.add_argument("emulators", nargs="*", default=list(EMULATORS))
    args = parser.parse_args()
    program = os.path.abspath(args.qvxnfo)
    intro = read_screen(os.path.join(args.screens, "intro.bin"))
    outro = read_screen(os.path.join(args.screens, "outro.bin"))
    shots = args.keep or tempfile.mkdtemp(prefix="qvxnfo-emulators-")
    os.makedirs(shots, exist_ok=True)
    os.chdir(shots)
    calibration = os.path.join(shots, "calibrate.sh")
    with open(calibration, "w") as f:
        f.write(CALIBRATION + "\n")
    xvfb = subprocess.Popen(["Xvfb", args.display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.environ["DISPLAY"] = args.display
    time.sleep(1.0)
    print(f"{'emulator':16} {'depth':7} {'largest error':>13} {'cells > 6':>10} {'Escape -> closing, ms':>22}")
    try:
        for name in args.emulators:
            if shutil.which(EMULATORS[name]("")[0]) is None:
                print(f"{name:16} not installed")
                continue
            try:
                r = measure(name, program, f"sh {calibration}", intro, outro, args.display,
                            args.runs)
            except (RuntimeError, StopIteration) as failure:
                print(f"{name:16} could not be measured: {failure}")
                continue
            escape = "-" if r["escape ms"] is None else f"{r['escape ms']:.0f} ({', '.join(f'{e:.0f}' for e in r['escape runs'])})"
            print(f"{name:16} {r['depth']:7} {r['largest error']:>13} {r['cells over 6']:>4}/{r['samples']:<5} {escape:>22}",
                  flush=True)
            for worst in r["worst"]:
                print(f"{'':16}   {worst}")
    finally:
        xvfb.kill()
        xvfb.wait()
    print(f"screenshots: {shots}")


if __name__ == "__main__":
    sys.exit(main())
