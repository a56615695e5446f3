"""End-to-end edges of the input: Backspace as the terminal's own erase setting
names it, the end of redirected input, and a second stop. The real binary in tmux.
Usage: input_edges_test.py BUILD_DIR CASE."""

import os
import signal
import subprocess
import sys

import case_main
from tmux_session import TmuxSession

BUILD = sys.argv[1]
PROGRAM = os.path.join(BUILD, "qvxnfo")
DUMP = os.path.join(BUILD, "tests", "e2e", "screen_dump")


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def start(session, before="", redirections=""):
    """Runs the program from a shell line that records its exit code in rc.txt."""
    if os.path.exists("rc.txt"):
        os.remove("rc.txt")
    session.type(f"{before}sh -c '{PROGRAM} {redirections}; echo rc=$? > rc.txt'")


def ended():
    return os.path.exists("rc.txt") and os.path.getsize("rc.txt") > 0


def exit_code():
    with open("rc.txt") as f:
        return f.read().strip()


def wait_for_intro(session):
    session.wait_for(lambda: session.program_pid(), what="the program")
    session.wait_for(lambda: session.flag("cursor_flag") == "0", what="the first frame")
    session.wait_stable()
    return session.text()


def machine_rows(*keys):
    """The machine's rows of glyphs at the program's first wait after `keys`."""
    out = subprocess.run([DUMP, *keys], capture_output=True, text=True, check=True).stdout
    return [row.rstrip() for row in out.split("\n")[:25]]


def alt_ctrl_h_against_the_intro(before):
    """The intro's text after ESC ^H, then the first viewer row after an x."""
    with TmuxSession("erase") as session:
        start(session, before)
        intro = wait_for_intro(session)
        session.tmux("send-keys", "-t", "e2e", "-H", "1b", "08")
        session.wait_stable(quiet=0.5)
        after = session.text()
        session.keys("x", "Escape")
        session.wait_for(ended, what="the program's end")
        check(exit_code() == "rc=0", exit_code())
        return intro, after


def case_backspace_follows_the_terminals_erase_setting():
    # With erase ^H the byte 0x08 is the Backspace key, so ESC ^H is Alt+Backspace:
    # a key the BIOS does not hand to a program, and the intro stays.
    intro, after = alt_ctrl_h_against_the_intro("stty erase ^H; ")
    check(after == intro, "Alt+Backspace ended the intro:\n" + after)
    # With erase ^? the same bytes are Ctrl+Alt+H, which is Alt+H, and that ends it.
    intro, after = alt_ctrl_h_against_the_intro("stty erase ^?; ")
    check(after != intro, "Alt+H left the intro on the screen:\n" + after)


# Keys on redirected input that end before the program does, the machine's keys they
# are, and how many rows the screen then holds: the intro's picture, or the viewer's
# window.
INPUT_ENDS = [(b"", (), 23), (b"xzz", ("78:2d", "7a:2c", "7a:2c"), 23)]


def case_the_end_of_redirected_input_ends_the_program():
    for keys, events, drawn in INPUT_ENDS:
        with TmuxSession("input-end") as session:
            with open("keys", "wb") as f:
                f.write(keys)
            start(session, redirections="< keys")
            session.wait_for(ended, what="the end at the end of the input")
            check(exit_code() == "rc=0", exit_code())
            session.wait_stable()
            check(session.flag("cursor_flag") == "1", "the cursor stays hidden after the end")
            check(session.flag("wrap_flag") == "1", "autowrap stays off after the end")
            # The shell goes on below what was drawn, not over it.
            shown = session.lines()
            check(shown[:drawn] == machine_rows(*events)[:drawn], f"after {keys!r} the screen did not stay:\n"
                  + session.text())
            check(session.cursor()[0] == drawn, f"after {keys!r} the shell went on in row {session.cursor()[0] + 1},"
                  f" not {drawn + 1}")


def stop_and_continue(session, pid):
    os.kill(pid, signal.SIGTSTP)
    session.wait_for(lambda: session.flag("cursor_flag") == "1", what="the cursor shown while stopped")
    check(session.flag("wrap_flag") == "1", "autowrap stays off while stopped")
    os.kill(pid, signal.SIGCONT)
    session.wait_for(lambda: session.flag("cursor_flag") == "0", what="the frame after continuing")
    session.wait_stable()


def case_a_second_stop_gives_the_terminal_back_as_the_first():
    with TmuxSession("stops") as session:
        start(session)
        wait_for_intro(session)
        pid = session.program_pid()
        session.keys("x")
        viewer = machine_rows("78:2d")
        session.wait_for(lambda: session.lines()[0] == viewer[0], what="the viewer")
        for _ in range(2):
            stop_and_continue(session, pid)
            check(session.lines()[:23] == viewer[:23], "the viewer was not drawn again:\n" + session.text())
        session.keys("Escape")
        session.wait_for(ended, what="the program's end")
        check(exit_code() == "rc=0", exit_code())


if __name__ == "__main__":
    case_main.run(globals())
