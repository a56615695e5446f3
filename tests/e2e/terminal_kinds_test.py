"""End-to-end tests of what differs from terminal to terminal: GNU screen's erase,
reports and strings the terminal sends that are no keys, and windows whose size
changes under the program. Usage: terminal_kinds_test.py BUILD_DIR CASE."""

import os
import re
import time

import case_main
from client_view import client_view
from e2e_test import (ANY_KEY, background_shows, ESCAPE, PROGRAM, check, check_shows_machine_screen, finished, machine_screen,
                      run_program, wait_for_first_frame)
from pty_terminal import PtyTerminal
from tmux_session import TmuxSession

PAGE_DOWN = "e0:51"
LINE_DOWN = "7a:2c"  # z


def backgrounds_differ(cells, keys):
    """The first cell whose glyph or background (where it shows) is not the machine's,
    as a message; None. GNU screen changes some foregrounds to fit the terminal it
    runs in, so only these are compared."""
    glyphs, attributes, _ = machine_screen(*keys)
    for r in range(25):
        for c in range(80):
            cell, glyph, background = cells[r][c], glyphs[r][c], 40 + [0, 4, 2, 6, 1, 5, 3, 7][(attributes[r][c] >> 4) & 7]
            if cell.glyph != glyph or (background_shows(glyph, attributes[r][c]) and cell.bg != background):
                return f"row {r + 1} column {c + 1} shows {cell}, the machine has {glyph!r} on {background}"
    return None


def case_gnu_screen_shows_every_blank_in_its_background():
    """GNU screen erases in the terminal's own colours: a blank the program left to an
    erase or a scroll would show those instead of black or the viewer's blue."""
    with open("screenrc", "w") as f:
        f.write("startup_message off\n")
    with TmuxSession("gnu-screen") as session:
        session.type(f"screen -c screenrc sh -c '{PROGRAM}; echo rc=$? > rc.txt; sleep 30'")
        steps = [((), None), ((ANY_KEY,), "x"), ((ANY_KEY, PAGE_DOWN), "PageDown"),
                 ((ANY_KEY, PAGE_DOWN, LINE_DOWN), "z"), ((ANY_KEY, PAGE_DOWN, LINE_DOWN, ESCAPE), "Escape")]
        for keys, key in steps:
            if key:
                session.keys(key)
            first_row = machine_screen(*keys)[0][0].rstrip()
            session.wait_for(lambda: session.lines()[0] == first_row, what=f"the screen after {keys}")
            session.wait_stable()
            wrong = backgrounds_differ(client_view(session), keys)
            check(wrong is None, f"after {keys}: {wrong}")
        session.wait_for(lambda: os.path.exists("rc.txt"), what="the program's end")
        check(open("rc.txt").read().strip() == "rc=0", open("rc.txt").read())


def case_mouse_reports_and_terminal_strings_are_no_keys():
    """A click (in the X10 and SGR forms) or a colour answer moved the window before;
    each must vanish whole, and the key after them still count."""
    def hex_bytes(text):
        return [f"{byte:02x}" for byte in text.encode()]

    # Each holds bytes that would be keys the viewer acts on: a is a line up.
    reports = [hex_bytes("\x1b[M a%"), hex_bytes("\x1b[M#a%"),  # X10 press and release at column 66
               hex_bytes("\x1b[<64;66;5M"), hex_bytes("\x1b[<0;66;5m"),  # SGR wheel and release
               hex_bytes("\x1b]11;rgb:aaaa/aaaa/aaaa\x07"),  # a background colour's answer
               hex_bytes("\x1b]10;rgb:aaaa/aaaa/aaaa\x1b\\"),
               hex_bytes("\x1bP>|alacritty\x1b\\"),  # a DCS: a terminal's name
               hex_bytes("\x1b_Ga=q;aaa\x1b\\")]  # an APC: a graphics answer
    with TmuxSession("reports") as session:
        run_program(session)
        wait_for_first_frame(session)
        session.keys("x")
        session.keys("PageDown")
        for report in reports:
            session.tmux("send-keys", "-t", "e2e", "-H", *report)
        session.keys("z")
        keys = (ANY_KEY, PAGE_DOWN, LINE_DOWN)
        first_row = machine_screen(*keys)[0][0].rstrip()
        session.wait_for(lambda: session.lines()[0] == first_row, what="the viewer one line below a page")
        session.wait_stable()
        check_shows_machine_screen(session, False, keys=keys)
        session.keys("Escape")
        session.wait_for(finished, what="the program's end")


def case_a_grown_window_is_drawn_whole():
    """Growing the window from 20 x 5, the terminal moves the cursor and keeps what it
    had: the frame after the resize must not start from where the cursor was."""
    with TmuxSession("grown", columns=20, rows=5) as session:
        run_program(session)
        wait_for_first_frame(session)
        check(session.lines()[4].startswith("Window 20 x 5 is too"), session.lines()[4])
        session.resize(80, 25)
        session.wait_for(lambda: "too small" not in session.text(), what="the notice to go")
        session.wait_stable()
        check_shows_machine_screen(session, False)
        session.keys("x")
        session.wait_for(lambda: session.lines()[0] == machine_screen(ANY_KEY)[0][0].rstrip(), what="the viewer")
        session.wait_stable()
        check_shows_machine_screen(session, False, keys=(ANY_KEY,))


def case_a_one_cell_window_keeps_nothing_of_the_notice():
    """In a 1 x 1 window the notice's W is all there is; the last frame must replace it
    with the closing screen's top-left cell, which tmux drops unless it is placed."""
    with TmuxSession("one-cell") as session:
        session.type(f"{PROGRAM}; sleep 30")
        wait_for_first_frame(session)
        session.resize(1, 1)
        session.wait_for(lambda: session.text().startswith("W"), what="the notice")
        session.keys("x")
        session.keys("Escape")
        session.wait_for(lambda: session.command() == "sleep", what="the program's end")
        glyphs, _, _ = machine_screen(ANY_KEY, ESCAPE)
        check(session.text().split("\n")[0] == glyphs[0][0].rstrip(), f"the cell shows {session.text()!r}")


def case_the_colour_read_back_leaves_no_pen_behind():
    """An xterm is asked whether a 24-bit colour it is given stays one: the colour is
    set, read back and the pen made plain. Where the answer changes nothing, the next
    frame must still set its pen in full rather than take the old one as the
    terminal's."""
    terminal = PtyTerminal(PROGRAM, environment={"TERM": "xterm-256color"})
    terminal.read_until(b"\x1b[c")
    terminal.send(b"\x1b[>41;379;0c\x1b[?2026;0$y\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c")
    colour_request = b"\x1b[38;2;55;115;195m\x1bP$qm\x1b\\\x1b[0m"
    terminal.read_until(colour_request)
    terminal.read_until(b"\x1b[c", start=terminal.output.index(colour_request))
    terminal.send(b"\x1bP0$r\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c")  # nothing said of the colour
    start = len(terminal.output)
    terminal.send(b"x")
    terminal.read_quiet(start=start)  # the viewer
    pens = re.findall(rb"\x1b\[([0-9;]*)m", terminal.output[start:])
    check(pens and pens[0].startswith(b"0;"), f"the viewer's first pen is not set in full: {pens[:1]!r}")
    terminal.send(b"\x1b")
    check(terminal.finish() == 0, "the exit code after Escape")


XTERM_FIRST_ANSWERS = b"\x1b[>41;379;0c\x1b[?2026;0$y\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"


def case_a_dumb_terminal_that_says_nothing_is_told_so_in_one_line():
    """TERM=dumb (an editor's shell buffer) and no answer: no picture of escape
    sequences, one line that says why, exit 1, the terminal given back."""
    for term in ("dumb", ""):
        terminal = PtyTerminal(PROGRAM, environment={"TERM": term})
        code = terminal.finish(timeout=10.0)
        output = bytes(terminal.output)
        check(code == 1, f"TERM={term!r}: exit {code}")
        check(b"\x1b[0;" not in output and b"\xe2\x96" not in output, f"TERM={term!r}: drawn: {output[:200]!r}")
        lines = [line for line in output.split(b"\r\n") if line.strip()]
        check(len(lines) == 1 and lines[0].endswith(b"run qvxnfo in a terminal window"), f"said {output!r}")


def case_a_dumb_terminal_that_answers_is_drawn_on():
    """A terminal that names itself dumb yet answers as xterm does: drawn as any other."""
    terminal = PtyTerminal(PROGRAM, environment={"TERM": "dumb"})
    terminal.read_until(b"\x1b[c")
    terminal.send(XTERM_FIRST_ANSWERS)
    terminal.read_until("\u2588".encode())  # a full block of the intro's picture
    terminal.send(b"x")
    terminal.read_quiet()
    terminal.send(b"\x1b")
    check(terminal.finish() == 0, "the exit code after Escape")


def case_answers_in_pieces_over_a_slow_link_are_no_keys():
    """The answers to the start-up questions come late and cut up, one piece right
    after an ESC: none of them is a key, so the intro stays until a key is typed."""
    terminal = PtyTerminal(PROGRAM, environment={"TERM": "xterm-256color"})
    terminal.read_until(b"\x1b[c")
    time.sleep(0.2)
    answers = XTERM_FIRST_ANSWERS
    for piece in (answers[:1], answers[1:5], answers[5:12], answers[12:30], answers[30:]):
        terminal.send(piece)
        time.sleep(0.1 if piece == answers[:1] else 0.03)
    terminal.read_for(1.0)
    viewer = "\u2590".encode()  # the viewer's picture has it, the intro's not
    check(viewer not in terminal.output, "the intro was left with no key typed")
    check(terminal.poll() is None, "the program ended with no key typed")
    terminal.send(b"x")
    terminal.read_until(viewer)
    terminal.send(b"\x1b")
    check(terminal.finish() == 0, "the exit code after Escape")


if __name__ == "__main__":
    case_main.run(globals())
