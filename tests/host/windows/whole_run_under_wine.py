"""The Windows build's whole program under wine in tmux, checked as a person sees it
against the machine's cells from the Linux build: the intro, the viewer after a
person's keys, the closing screen, the exit code, and the console and terminal modes
before and after; and a person's way out of a run whose output nobody reads.
Usage: whole_run_under_wine.py WINDOWS_BUILD LINUX_BUILD.
Run by .ci/windows, never by ctest: under a cross-compiling emulator ctest would run
this script through wine, where any Unix program "passes"."""

import fcntl
import os
import sys
import tempfile
import termios
import threading
import time

WINDOWS_BUILD, LINUX_BUILD = (os.path.abspath(path) for path in sys.argv[1:3])
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e"))
# The end-to-end tests' screen checks, on the machine that the Linux build's dump runs.
sys.argv = [sys.argv[0], LINUX_BUILD]
import e2e_test as e2e  # noqa: E402
from tmux_session import TmuxSession  # noqa: E402
from processes import process, processes  # noqa: E402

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


def program_pids():
    """Each running qvxnfo.exe: wine starts it from its server, not below the pane's shell."""
    return (found.pid for found in processes() if found.name == "qvxnfo.exe")


def program_pid(session):
    return next(program_pids(), None)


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


# What a run ended by a console event exits with: STATUS_CONTROL_C_EXIT.
ENDED_BY_CONSOLE_EVENT = "rc=3221225786"
F_GETPIPE_SZ = 1032
PIPE_BUF = 4096
STUCK_SECONDS = 1.2  # more than the second after which a person's keys are read


def bytes_held(fd):
    held = bytearray(4)
    fcntl.ioctl(fd, termios.FIONREAD, held)
    return int.from_bytes(held, sys.byteorder)


def wait_until_full(reader):
    """Until the pipe holds all it will: a write of the viewer's rows no longer fits."""
    capacity = fcntl.fcntl(reader, F_GETPIPE_SZ)
    deadline = time.monotonic() + 30
    held, since = -1, time.monotonic()
    while time.monotonic() < deadline:
        now = bytes_held(reader)
        if now != held:
            held, since = now, time.monotonic()
        elif held > capacity - PIPE_BUF and time.monotonic() - since > 0.5:
            return
        time.sleep(0.05)
    raise AssertionError(f"the pipe never filled: {held} of {capacity} bytes")


def run_until_stuck(session, directory, standard_input=""):
    """The program with its output to a pipe held open and never read, in the viewer,
    paged until the pipe is full and a write has waited more than the second after
    which the person's keys are read, all the while asleep; `standard_input`: a
    redirection, where the keys come from elsewhere. Returns the pipe's reading end."""
    os.mkfifo("stuck")
    reader = os.open("stuck", os.O_RDONLY | os.O_NONBLOCK)
    earlier = set(program_pids())  # an earlier run's may not have gone yet
    session.type(f"cd {directory}")
    session.type(f"{WINE} {CONSOLE_RUN} '{windows_path(directory)}' '{windows_path(PROGRAM)}' > stuck {standard_input}")
    if not standard_input:
        session.wait_for(lambda: e2e.shows_row_0(session, ()), timeout=30, what="the intro")
        session.keys("x")
        for _ in range(60):
            session.keys("PageDown", "PageUp")
    wait_until_full(reader)
    pid = next(found for found in program_pids() if found not in earlier)
    before = process(pid).cpu_seconds
    time.sleep(STUCK_SECONDS)
    busy = process(pid).cpu_seconds - before
    e2e.check(busy < STUCK_SECONDS / 10, f"waiting for a stuck output used {busy:.2f} s of CPU in {STUCK_SECONDS} s")
    return reader


def check_ends_promptly(way_out):
    began = time.monotonic()
    deadline = began + 10
    while time.monotonic() < deadline and not os.path.exists("rc.txt"):
        time.sleep(0.05)
    took = time.monotonic() - began
    e2e.check(os.path.exists("rc.txt"), f"{way_out} did not end a run whose output is stuck")
    e2e.check(took < 2.0, f"{way_out} ended a run whose output is stuck only after {took:.1f} s")
    e2e.check(e2e.exit_code() == ENDED_BY_CONSOLE_EVENT, f"{way_out}: the program ended with {e2e.exit_code()}")
    check_console_given_back(None)
    print(f"{way_out} ended a run whose output is stuck in {took:.2f} s")


def type_ctrl_break(session, directory):
    open(os.path.join(directory, "ctrl-break"), "w").close()  # the launcher types it


# Once a write to a pipe nobody reads has waited a second, Ctrl+C ends the run and
# Ctrl+Break too; where the keys come from elsewhere, Ctrl+C ends it as ever. Each:
# the way out, standard input, what the person does.
WAYS_OUT = [
    ("Ctrl+C", "", lambda session, directory: session.keys("C-c")),
    ("Ctrl+Break", "", type_ctrl_break),
    ("Ctrl+C with the keys from a pipe", "< keys", lambda session, directory: session.keys("C-c")),
]


def check_way_out(way_out, standard_input, act):
    with tempfile.TemporaryDirectory() as directory, TmuxSession("wine-stuck") as session:
        os.chdir(directory)
        if standard_input:
            # Each key moves the viewer, which writes its rows: enough to fill the
            # pipe, and an input that never ends.
            os.mkfifo("keys")
            writer = os.open("keys", os.O_RDWR)
            os.write(writer, b"x" + b"za" * 100)
        reader = run_until_stuck(session, directory, standard_input)
        act(session, directory)
        check_ends_promptly(way_out)
        os.close(reader)
        if standard_input:
            os.close(writer)


def check_keys_kept_while_stuck():
    """A Page Down typed while the output is stuck, then the pipe drained: the key
    still counts, after the ones typed before it."""
    with tempfile.TemporaryDirectory() as directory, TmuxSession("wine-kept") as session:
        os.chdir(directory)
        reader = run_until_stuck(session, directory)
        session.keys("PageDown")
        time.sleep(0.3)
        rows = e2e.machine_screen(e2e.ANY_KEY, "e0:51")[0][:23]
        page_two = b"".join(row.rstrip().ljust(79).encode("cp437") + b"\r\n" for row in rows)
        drained = bytearray()

        def drain():
            while not os.path.exists("rc.txt"):
                try:
                    drained.extend(os.read(reader, 65536))
                except BlockingIOError:
                    time.sleep(0.01)
        threading.Thread(target=drain, daemon=True).start()
        session.wait_for(lambda: drained.endswith(page_two), timeout=30, what="page two, last")
        session.keys("Escape")
        session.wait_for(lambda: os.path.exists("rc.txt"), timeout=20, what="the program's end")
        e2e.check(e2e.exit_code() == "rc=0", f"the program ended with {e2e.exit_code()}")
        check_console_given_back(None)


def main():
    check_whole_run()
    check_small_window()
    for way_out in WAYS_OUT:
        check_way_out(*way_out)
    check_keys_kept_while_stuck()
    print(f"{3 + len(WAYS_OUT)} passed, 0 failed")


if __name__ == "__main__":
    main()
