"""The Windows build's whole program under wine in tmux, checked as a person sees it
against the machine's cells from the Linux build: the intro, the viewer after a
person's keys, the closing screen, the exit code, and the console and terminal modes
before and after. Usage: whole_run_under_wine.py WINDOWS_BUILD LINUX_BUILD.
Run by .ci/windows, never by ctest: under a cross-compiling emulator ctest would run
this script through wine, where any Unix program "passes"."""

import os
import sys
import tempfile
import time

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
IDLE_SECONDS = 2.0

# A person's keys as tmux names them and as the keyboard BIOS gives them. Wine turns
# tmux's Home and End (ESC[1~, ESC[4~) into no key, so they are left out here.
PRESSES = [("Down", "e0:50"), ("M-F9", "00:70"), ("Right", "e0:4d"), ("Up", "e0:48"), ("a", "61:1e"),
           ("PageDown", "e0:51"), ("PageDown", "e0:51"), ("z", "7a:2c"), ("M-F2", "00:69"), ("Left", "e0:4b"),
           ("PageUp", "e0:49")]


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


def check_screen(session, keys, rows=25, cursor=True):
    glyphs, attributes, (row, column, visible, _) = e2e.machine_screen(*keys)
    wrong = e2e.mismatch(as_pc_colours(session.cells()), glyphs, attributes, False, rows, 80)
    e2e.check(wrong is None, f"after {len(keys)} keys: {wrong}\n{session.text()}")
    if cursor:
        e2e.check(session.flag("cursor_flag") == str(visible), "the cursor's visibility differs from the machine's")
        if visible:
            e2e.check(session.cursor() == (row, column), f"the cursor is at {session.cursor()}, not {(row, column)}")


def shows_row_0(session, keys):
    return session.lines()[0] == e2e.machine_screen(*keys)[0][0].rstrip()


def program_cpu_seconds():
    """User and system time of the running qvxnfo.exe, as its wine process counts it."""
    for found in processes():
        if found.name == "qvxnfo.exe":
            return found.cpu_seconds
    raise AssertionError("no qvxnfo.exe process")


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


def check_whole_run():
    with tempfile.TemporaryDirectory() as directory, TmuxSession("wine") as session:
        os.chdir(directory)
        session.type(f"cd {directory}")
        # The launcher runs the program in its own console and records that console
        # before and after it; stty records the terminal wine's console runs on.
        session.type(f"echo earlier text; stty -g > before.stty; "
                     f"{WINE} {CONSOLE_RUN} '{windows_path(directory)}' '{windows_path(PROGRAM)}'; stty -g > after.stty")
        session.wait_for(lambda: shows_row_0(session, ()), timeout=30, what="the intro")
        session.wait_stable()
        check_screen(session, ())

        # A program that waits sleeps: one that polled would use most of the time.
        before = program_cpu_seconds()
        time.sleep(IDLE_SECONDS)
        idle = program_cpu_seconds() - before
        e2e.check(idle < IDLE_SECONDS / 10, f"the waiting program used {idle:.2f} s of CPU in {IDLE_SECONDS} s")

        session.keys("C-c")  # any key leaves the intro, Ctrl+C too
        events = ["03:2e"]
        session.wait_for(lambda: shows_row_0(session, events), what="the viewer")
        for name, event in PRESSES:
            session.keys(name)
            events.append(event)
            session.wait_for(lambda: shows_row_0(session, events), what=f"the window after {name}")
            session.wait_stable(quiet=0.2)  # one key per frame: the program waits between them
        check_screen(session, events)

        session.keys("Escape")
        session.wait_for(lambda: os.path.exists("after.stty") and os.path.getsize("after.stty") > 0,
                         timeout=20, what="the program's end")
        session.wait_stable()
        rc = e2e.read_file("rc.txt").decode().strip()
        e2e.check(rc == "rc=0", f"the program ended with {rc}")
        e2e.check(e2e.read_file("before.txt") == e2e.read_file("after.txt"),
                  "the console differs after the run:\n" + e2e.read_file("before.txt").decode() +
                  e2e.read_file("after.txt").decode())
        e2e.check(e2e.read_file("before.stty") == e2e.read_file("after.stty"), "the terminal modes differ after the run")
        e2e.check(session.flag("cursor_flag") == "1", "the cursor is hidden after the run")
        events.append(e2e.ESCAPE)
        check_screen(session, events, rows=19, cursor=False)
        e2e.check(session.cursor()[0] == 19, f"the shell went on in row {session.cursor()[0] + 1}, not 20")
        e2e.check("earlier text" in session.text(history=True), "the earlier text is gone")
        print(f"idle CPU {idle:.2f} s in {IDLE_SECONDS:.0f} s; console before and after:")
        print(e2e.read_file("after.txt").decode(), end="")


def main():
    check_whole_run()
    check_small_window()
    print("2 passed, 0 failed")


if __name__ == "__main__":
    main()
