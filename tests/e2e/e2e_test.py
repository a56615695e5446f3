"""End-to-end tests: the real binary in a real terminal (tmux), checked as a person
sees it. Usage: e2e_test.py BUILD_DIR CASE."""

import os
import subprocess
import sys
import tempfile

from tmux_session import TmuxSession

BUILD = sys.argv[1]
PROGRAM = os.path.join(BUILD, "qvxnfo")
DUMP = os.path.join(BUILD, "tests", "e2e", "screen_dump")

# The CGA palette as the terminal must show it, by colour number.
RGB = ["#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
       "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"]
STANDARD = [30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97]


def colours(attribute, truecolour):
    fg, bg, blink = attribute & 0x0F, (attribute >> 4) & 0x07, bool(attribute & 0x80)
    if truecolour:
        return RGB[fg], RGB[bg], blink
    return STANDARD[fg], STANDARD[bg] + 10, blink


def machine_screen(*keys):
    """The glyphs, attributes and cursor the machine holds at the program's first wait."""
    lines = subprocess.run([DUMP, *keys], capture_output=True, text=True, check=True).stdout.split("\n")
    glyphs = lines[:25]
    attributes = [[int(line[i:i + 2], 16) for i in range(0, 160, 2)] for line in lines[25:50]]
    row, column, visible = (int(v) for v in lines[50].split())
    return glyphs, attributes, (row, column, visible)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def stty(session, path):
    session.type(f"stty -g > {path}")


def run_program(session, arguments=""):
    """Runs the program from a shell line that records the modes around it and the exit code."""
    session.type(f"stty -g > before.stty; {PROGRAM} {arguments}; echo \"rc=$?\" > rc.txt; stty -g > after.stty")


def finished(session):
    return os.path.exists("after.stty") and os.path.getsize("after.stty") > 0


def check_given_back(session):
    session.wait_for(lambda: finished(session), what="the program's end")
    with open("before.stty") as before, open("after.stty") as after:
        check(before.read() == after.read(), "the terminal modes differ after the run")
    check(session.flag("cursor_flag") == "1", "the cursor is hidden after the run")
    check(session.flag("wrap_flag") == "1", "autowrap is off after the run")


def exit_code():
    with open("rc.txt") as f:
        return f.read().strip()


def case_terminal_given_back():
    with TmuxSession("given-back") as session:
        session.type("clear; echo before the run")
        run_program(session)
        check_given_back(session)
        check(exit_code() == "rc=0", exit_code())


def case_earlier_text_goes_to_the_scrollback():
    with TmuxSession("scrollback") as session:
        session.type("clear; echo earlier text")
        session.wait_for(lambda: "earlier text" in session.lines()[0])
        run_program(session)
        session.wait_for(lambda: finished(session), what="the program's end")
        check("earlier text" not in session.text(), "the earlier text is still on the screen")
        check("earlier text" in session.text(history=True), "the earlier text was lost, not scrolled back")


def case_shell_carries_on_in_the_consoles_colour():
    for truecolour in (False, True):
        environment = {"COLORTERM": "truecolor"} if truecolour else {}
        with TmuxSession("rendition", environment=environment) as session:
            session.type(f"clear; {PROGRAM}; echo after-the-run")
            session.wait_for(lambda: "after-the-run" in session.lines()[0])
            row = session.cells()[0]
            check((row[0].fg, row[0].bg, row[0].blink) == colours(0x07, truecolour), f"shell output in {row[0]}")


def case_no_terminal_under_setsid():
    with TmuxSession("setsid") as session:
        with open("input.txt", "wb") as f:
            f.write(b"x" * 10)
        session.type("clear; echo still here")
        session.wait_for(lambda: "still here" in session.lines()[0])
        session.type(f"stty -g > before.stty; setsid -w {PROGRAM} < input.txt > output.txt 2> errors.txt;"
                     " echo \"rc=$?\" > rc.txt; stty -g > after.stty")
        session.wait_for(lambda: finished(session), what="the program's end")
        check(exit_code() == "rc=0", exit_code())
        check(session.lines()[0] == "still here", "the screen changed without a terminal")
        with open("errors.txt", "rb") as f:
            check(f.read() == b"", "something went to standard error")
        with open("before.stty") as before, open("after.stty") as after:
            check(before.read() == after.read(), "the terminal modes changed")


def main():
    case = globals()["case_" + sys.argv[2]]
    with tempfile.TemporaryDirectory() as directory:
        os.chdir(directory)
        case()
    print(f"{sys.argv[2]}: passed")


if __name__ == "__main__":
    main()
