"""The Windows build's whole program under wine in tmux, checked as a person sees it
against the machine's cells from the Linux build: the intro, the viewer after a
person's keys, the closing screen, the exit code, and the console and terminal modes
before and after. Usage: whole_run_under_wine.py WINDOWS_BUILD LINUX_BUILD.
Run by .ci/windows, never by ctest: under a cross-compiling emulator ctest would run
this script through wine, where any Unix program "passes"."""

import os
import sys
import tempfile

WINDOWS_BUILD, LINUX_BUILD = (os.path.abspath(path) for path in sys.argv[1:3])
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e"))
# The end-to-end tests' screen checks, on the machine that the Linux build's dump runs.
sys.argv = [sys.argv[0], LINUX_BUILD]
import e2e_test as e2e  # noqa: E402
from tmux_session import TmuxSession  # noqa: E402
from processes import processes  # noqa: E402

WINE = os.environ.get("WINE", "/usr/lib/wine/wine64")
PROGRAM = os.path.join(WINDOWS_BUILD, "qvxnfo.exe")
CONSOLE_RUN = os.path.join(WINDOWS_BUILD, "tests", "host", "windows", "console_run.exe")


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def as_pc_colours(cells):
    """Wine's console writes its default colours, light grey on black, as the
    terminal's own (SGR 39 and 49): those are colours 7 and 0 here."""
    for row in cells:
        for cell in row:
            cell.fg = 37 if cell.fg is None else cell.fg
            cell.bg = 40 if cell.bg is None else cell.bg
    return cells


def check_small_window():
    """A window too small for the screen shows what fits and, in its last row, the size
    it needs. Wine's console takes its size from the terminal when it starts."""
    with TmuxSession("wine-small", columns=60, rows=20) as session:
        session.type(f"{WINE} {PROGRAM}")
        notice = "Window 60 x 20 is too small: needs 80 x 24"
        session.wait_for(lambda: session.lines()[19].startswith(notice), timeout=30, what="the size notice")
        session.wait_stable()
        glyphs, attributes, _ = e2e.machine_screen()
        wrong = e2e.mismatch(as_pc_colours(session.cells()), glyphs, attributes, False, 19, 60)
        e2e.check(wrong is None, f"in a small window: {wrong}\n{session.text()}")


def program_pid(session):
    """The running qvxnfo.exe: wine starts it from its server, not below the pane's shell."""
    return next((found.pid for found in processes() if found.name == "qvxnfo.exe"), None)


def check_console_given_back(session):
    e2e.check(e2e.read_file("before.txt") == e2e.read_file("after.txt"),
              "the console differs after the run:\n" + e2e.read_file("before.txt").decode() +
              e2e.read_file("after.txt").decode())


def check_whole_run():
    with tempfile.TemporaryDirectory() as directory, TmuxSession("wine") as session:
        os.chdir(directory)
        session.type(f"cd {directory}")
        # The launcher runs the program in its own console and records that console
        # before and after it, and the exit code.
        e2e.check_whole_run(session, f"{WINE} {CONSOLE_RUN} '{windows_path(directory)}' '{windows_path(PROGRAM)}'",
                            program_pid, cells=lambda session: as_pc_colours(session.cells()),
                            check_given_back=check_console_given_back)
        print("console before and after:")
        print(e2e.read_file("after.txt").decode(), end="")


def main():
    check_whole_run()
    check_small_window()
    print("2 passed, 0 failed")


if __name__ == "__main__":
    main()
