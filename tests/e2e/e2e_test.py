"""End-to-end tests: the real binary in a real terminal (tmux), checked as a person
sees it. Usage: e2e_test.py BUILD_DIR CASE."""

import os
import subprocess
import sys
import time
from random import Random

import case_main
from tmux_session import TmuxSession  # first: it puts tests/terminal on the path
import cga_palette
from client_view import client_view
from processes import cpu_seconds_over
from pty_terminal import PtyTerminal
from terminal_model import TerminalModel, shown_parts

BUILD = sys.argv[1]
PROGRAM = os.path.join(BUILD, "qvxnfo")
DUMP = os.path.join(BUILD, "tests", "e2e", "screen_dump")

ANY_KEY = "78:2d"  # x, which ends the intro's wait
ESCAPE = "1b:01"

# The CGA palette as the terminal must show it, by colour number.
RGB = [cga_palette.hex_colour(rgb) for rgb in cga_palette.RGB]
STANDARD = cga_palette.SGR_FOREGROUND


def colours(attribute, truecolour):
    fg, bg, blink = attribute & 0x0F, (attribute >> 4) & 0x07, bool(attribute & 0x80)
    if truecolour:
        return RGB[fg], RGB[bg], blink
    return STANDARD[fg], STANDARD[bg] + 10, blink


def background_shows(glyph, attribute):
    """Whether the machine's cell shows its background: all but a steady full block."""
    return glyph != "\u2588" or bool(attribute & 0x80)


def looks_alike(cell, glyph, attribute, truecolour):
    """Whether a person sees the machine's cell in the terminal's: only the parts of
    the rendition that show there count."""
    return cell.glyph == glyph and shown_parts(cell.glyph, cell.fg, cell.bg, cell.blink) == shown_parts(
        glyph, *colours(attribute, truecolour))


def mismatch(cells, glyphs, attributes, truecolour, rows, columns):
    """The first cell where the terminal differs from the machine, as a message; None.
    capture-pane leaves out the blanks a row ends in that were erased rather than
    written (tmux keeps their background, but does not report it): there the machine
    must have blanks, whose background check_client_view looks at."""
    for r in range(rows):
        for c in range(columns):
            if c >= len(cells[r]):
                if glyphs[r][c] != " ":
                    return f"row {r + 1} column {c + 1} is blank, the machine has {glyphs[r][c]!r}"
                continue
            if not looks_alike(cells[r][c], glyphs[r][c], attributes[r][c], truecolour):
                expected = (glyphs[r][c],) + colours(attributes[r][c], truecolour)
                return f"row {r + 1} column {c + 1} shows {cells[r][c]}, the machine has {expected}"
    return None


def machine_screen(*keys):
    """The glyphs, attributes and cursor the machine holds at the program's first wait."""
    lines = subprocess.run([DUMP, *keys], capture_output=True, text=True, check=True).stdout.split("\n")
    glyphs = lines[:25]
    attributes = [[int(line[i:i + 2], 16) for i in range(0, 160, 2)] for line in lines[25:50]]
    row, column, visible, rendition = lines[50].split()
    return glyphs, attributes, (int(row), int(column), int(visible), int(rendition, 16))


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def write_file(name, data):
    with open(name, "wb") as f:
        f.write(data)


def read_file(name):
    with open(name, "rb") as f:
        return f.read()


def run_program(session, redirections=""):
    """Runs the program from a shell line that records the modes around it and the exit code."""
    for name in ("before.stty", "after.stty", "rc.txt"):
        if os.path.exists(name):
            os.remove(name)
    # sh records the exit code: an interactive bash drops the rest of its line after a child's SIGINT.
    session.type(f"stty -g > before.stty; sh -c '{PROGRAM} {redirections}; echo rc=$? > rc.txt'; stty -g > after.stty")


def finished():
    return os.path.exists("after.stty") and os.path.getsize("after.stty") > 0


def check_modes_given_back():
    check(read_file("before.stty") == read_file("after.stty"), "the terminal modes differ after the run")


def check_cursor_and_autowrap_given_back(session):
    check(session.flag("cursor_flag") == "1", "the cursor is hidden after the run")
    check(session.flag("wrap_flag") == "1", "autowrap is off after the run")


def exit_code():
    return read_file("rc.txt").decode().strip()


def wait_for_first_frame(session):
    session.wait_for(lambda: session.program_pid(), what="the program")
    session.wait_for(lambda: session.flag("cursor_flag") == "0", what="the first frame")
    session.wait_stable()


def check_shows_machine_screen(session, truecolour, rows=25, columns=80, keys=(), cells=lambda session: session.cells()):
    glyphs, attributes, (row, column, visible, _) = machine_screen(*keys)
    wrong = mismatch(cells(session), glyphs, attributes, truecolour, rows, columns)
    check(wrong is None, wrong)
    check(session.flag("cursor_flag") == str(visible), "the cursor's visibility differs from the machine's")
    if visible:
        check(session.cursor() == (row, column), f"the cursor is at {session.cursor()}, not {(row, column)}")


def check_client_view(session, keys=()):
    """What an attached client shows is the machine's screen, blanks' backgrounds too."""
    glyphs, attributes, _ = machine_screen(*keys)
    wrong = mismatch(client_view(session), glyphs, attributes, False, session.rows, session.columns)
    check(wrong is None, "as a client shows it: " + str(wrong))


def case_the_screen_is_the_machines():
    for truecolour in (False, True):
        environment = {"COLORTERM": "truecolor"} if truecolour else {}
        with TmuxSession("screen", environment=environment) as session:
            run_program(session)
            wait_for_first_frame(session)
            check_shows_machine_screen(session, truecolour)
            if not truecolour:
                check_client_view(session)
                session.keys("x", "PageDown", "Down")
                keys = (ANY_KEY, "e0:51", "e0:50")
                session.wait_for(lambda: session.lines()[0] == machine_screen(*keys)[0][0].rstrip(), what="a scroll")
                session.wait_stable()
                check_shows_machine_screen(session, truecolour, keys=keys)
                check_client_view(session, keys)


def enter_the_viewer(session):
    """Starts the program and leaves its intro with a key, as a person would."""
    run_program(session)
    wait_for_first_frame(session)
    session.keys("x")
    session.wait_for(lambda: session.lines()[0] == machine_screen(ANY_KEY)[0][0].rstrip(), what="the viewer")


def case_typed_keys_reach_the_program_and_signal_keys_are_keys():
    with TmuxSession("keys") as session:
        enter_the_viewer(session)
        session.keys("PageDown")
        session.keys("PageDown")
        session.wait_for(lambda: session.lines()[0] != machine_screen(ANY_KEY)[0][0].rstrip(), what="a scroll")
        session.wait_stable()
        check_shows_machine_screen(session, False, keys=(ANY_KEY, "e0:51", "e0:51"))
        screen = session.text()
        session.keys("C-c", "C-z", "C-\\")
        session.wait_stable()
        check(session.program_pid() is not None, "a signal key ended the program")
        check(session.text() == screen, "Ctrl+C, Ctrl+Z or Ctrl+\\ changed the screen")
        session.keys("Escape")
        session.wait_for(finished, what="the program's end")
        check(exit_code() == "rc=0", exit_code())


def case_terminal_given_back_at_the_end():
    with TmuxSession("given-back") as session:
        enter_the_viewer(session)
        session.keys("Escape")
        session.wait_for(finished, what="the program's end")
        check_modes_given_back()
        check_cursor_and_autowrap_given_back(session)
        check(exit_code() == "rc=0", exit_code())
        glyphs, _, (row, _, _, _) = machine_screen(ANY_KEY, ESCAPE)
        check(session.lines()[:row] == [line.rstrip() for line in glyphs[:row]], "the closing screen did not stay")
        check(session.cursor()[0] == row, f"the shell went on in row {session.cursor()[0] + 1}, not {row + 1}")


def check_signal_gives_the_terminal_back(signal, code):
    with TmuxSession("signal-" + signal) as session:
        session.type("ulimit -c 0")
        run_program(session)
        wait_for_first_frame(session)
        subprocess.run(["kill", "-" + signal, str(session.program_pid())], check=True)
        session.wait_for(finished, what=f"the end after SIG{signal}")
        check_modes_given_back()
        check_cursor_and_autowrap_given_back(session)
        check(exit_code() == f"rc={code}", f"SIG{signal}: {exit_code()}")


def case_ending_signals_give_the_terminal_back():
    for signal, code in (("TERM", 143), ("QUIT", 131), ("INT", 130)):
        check_signal_gives_the_terminal_back(signal, code)


def case_a_crash_gives_the_terminal_back_and_keeps_its_default_action():
    for signal, code in (("SEGV", 139), ("ABRT", 134), ("BUS", 135), ("FPE", 136)):
        check_signal_gives_the_terminal_back(signal, code)


def case_a_closed_output_neither_loops_nor_hangs():
    write_file("keys.txt", b"x" + b"\x1b[B" * 50 + b"\x1b")
    with TmuxSession("closed-output") as session:
        run_program(session, "< keys.txt | head -c 10 > head.txt")
        session.wait_for(finished, timeout=20, what="the program's end with its output closed")
        check_modes_given_back()
        check_cursor_and_autowrap_given_back(session)
    check(len(read_file("head.txt")) == 10, "the output did not reach the pipe")


def case_a_vanished_terminal_ends_the_program():
    # When the terminal goes, the shell that led its session exits, and the kernel sends
    # the old foreground group SIGHUP and SIGCONT. A sanitized build checks for leaks as
    # it exits, stopping itself with ptrace first; a SIGCONT then cancels that stop and
    # the check waits for it for ever. Leaks are checked in every other run.
    options = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    session = TmuxSession("vanished", environment={"ASAN_OPTIONS": options})
    try:
        run_program(session)
        wait_for_first_frame(session)
        pid = session.program_pid()
    finally:
        session.close(hang_up=True)
    deadline = time.monotonic() + 5
    while os.path.exists(f"/proc/{pid}") and time.monotonic() < deadline:
        time.sleep(0.05)
    check(not os.path.exists(f"/proc/{pid}"), "the program outlived its terminal")


def pane_modes(session):
    return subprocess.run(["stty", "-g", "-F", session.flag("pane_tty")],
                          capture_output=True, text=True, check=True).stdout.encode()


def case_a_stop_gives_the_terminal_back_until_it_continues():
    with TmuxSession("stop") as session:
        run_program(session)
        wait_for_first_frame(session)
        pid = str(session.program_pid())
        subprocess.run(["kill", "-TSTP", pid], check=True)
        session.wait_for(lambda: session.flag("cursor_flag") == "1", what="the cursor after the stop")
        check(session.flag("wrap_flag") == "1", "autowrap stays off while stopped")
        check(pane_modes(session) == read_file("before.stty"), "the modes are not the shell's while stopped")
        subprocess.run(["kill", "-CONT", pid], check=True)
        session.wait_for(lambda: session.flag("cursor_flag") == "0", what="the frame after continuing")
        session.wait_stable()
        check_shows_machine_screen(session, False)
        check(pane_modes(session) != read_file("before.stty"), "no raw mode after continuing")
        subprocess.run(["kill", "-TERM", pid], check=True)
        session.wait_for(finished, what="the end after SIGTERM")
        check_modes_given_back()
        check_cursor_and_autowrap_given_back(session)


def case_a_hangup_gives_back_a_terminal_still_there():
    # kill -HUP with the terminal still there: it is given back as for SIGTERM. The
    # terminal that has really gone is a_vanished_terminal_ends_the_program.
    with TmuxSession("hangup") as session:
        run_program(session)
        wait_for_first_frame(session)
        subprocess.run(["kill", "-HUP", str(session.program_pid())], check=True)
        session.wait_for(finished, what="the end after SIGHUP")
        check(exit_code() == "rc=129", exit_code())
        check_modes_given_back()
        check_cursor_and_autowrap_given_back(session)


def case_a_small_window_shows_the_size_needed():
    with TmuxSession("small", columns=60, rows=20) as session:
        run_program(session)
        wait_for_first_frame(session)
        check(session.lines()[19].startswith("Window 60 x 20 is too small: needs 80 x 24"), session.lines()[19])
        check_shows_machine_screen(session, False, rows=19, columns=60)
        session.resize(80, 25)
        session.wait_for(lambda: "too small" not in session.text(), what="the notice to go")
        session.wait_stable()
        check_shows_machine_screen(session, False)


FRAME_END = b"\x1b[?2026l"
QUERIES = b"\x1b[>c\x1b[>0q\x1b[?2026$p\x1b[?u\x1b[5n\x1b[c"  # who, its name, synchronized output, kitty, status, device attributes
HOLDS_FRAMES = b"\x1b[?2026;2$y"  # the answer of a terminal that knows synchronized output


def case_kitty_keyboard_is_asked_for_pushed_and_popped():
    terminal = PtyTerminal(PROGRAM)
    terminal.read_until(QUERIES)
    check(terminal.output.startswith(QUERIES), f"bytes before the questions: {terminal.output[:20]!r}")
    check(b"\x1b[>1u" not in terminal.output, "pushed before the terminal said it could")
    terminal.send(HOLDS_FRAMES + b"\x1b[?0u\x1b[?62;22c")
    pushed = len(terminal.output)
    terminal.read_until(b"\x1b[>1u", start=pushed)
    terminal.send(b"x")
    terminal.read_until(FRAME_END, start=len(terminal.output))  # the viewer
    terminal.send(b"\x1b[27u")  # Escape, as the kitty protocol sends it
    check(terminal.finish() == 0, "the exit code after Escape")
    check(terminal.output.rfind(b"\x1b[<u") > terminal.output.rfind(b"\x1b[>1u"), "the kitty keyboard was not popped")


def case_without_kitty_nothing_is_pushed():
    terminal = PtyTerminal(PROGRAM)
    terminal.read_until(QUERIES)
    terminal.send(HOLDS_FRAMES + b"\x1b[?62;22c")
    terminal.send(b"x")
    terminal.read_until(FRAME_END, start=len(terminal.output))  # the viewer
    terminal.send(b"\x1b")
    check(terminal.finish() == 0, "the exit code after Escape")
    check(b"\x1b[>1u" not in terminal.output and b"\x1b[<u" not in terminal.output, "kitty switched without asking")


def case_frames_are_held_whole_only_where_the_terminal_says_it_can():
    for holds_frames in (True, False):
        terminal = PtyTerminal(PROGRAM)
        terminal.read_until(QUERIES)
        terminal.send((HOLDS_FRAMES if holds_frames else b"") + b"\x1b[?62;22c")
        terminal.read_quiet(start=len(QUERIES))  # the first frame, drawn once the answers are in
        start = len(terminal.output)
        terminal.send(b"x")
        terminal.read_quiet(start=start)  # the viewer
        frame = terminal.output[start:]
        if holds_frames:
            check(frame.startswith(b"\x1b[?2026h") and frame.endswith(FRAME_END), f"not wrapped: {frame[:20]!r}")
        else:
            check(b"\x1b[?2026" not in frame, f"wrapped though the terminal does not know the mode: {frame[:20]!r}")
        terminal.send(b"\x1b")
        check(terminal.finish() == 0, "the exit code after Escape")


def case_an_escape_typed_before_the_answers_is_a_key():
    terminal = PtyTerminal(PROGRAM)
    terminal.read_until(QUERIES)
    # Escape reaches the terminal just before its answers: the intro ends...
    terminal.send(b"\x1b" + HOLDS_FRAMES + b"\x1b[?0u\x1b[?62;22c")
    time.sleep(0.2)
    terminal.send(b"\x1b")  # ...and this one ends the viewer
    check(terminal.finish() == 0, "the exit code after Escape")


# What the wire may carry. Waiting sends nothing. A line key redraws the row the
# scroll brings in (about 110 bytes), a page key the window (about 1.8 KB); a needless
# repaint of the whole screen costs about 2 KB more each time.
LINE_KEY_BYTES = 600
PAGE_KEY_BYTES = 3000
IDLE_SECONDS = 1.0
BUDGETED_KEYS = [("Down", b"\x1b[B", "e0:50", LINE_KEY_BYTES), ("z", b"z", "7a:2c", LINE_KEY_BYTES),
                 ("Up", b"\x1b[A", "e0:48", LINE_KEY_BYTES), ("Page Down", b"\x1b[6~", "e0:51", PAGE_KEY_BYTES),
                 ("Page Down", b"\x1b[6~", "e0:51", PAGE_KEY_BYTES), ("a", b"a", "61:1e", LINE_KEY_BYTES),
                 ("Page Up", b"\x1b[5~", "e0:49", PAGE_KEY_BYTES)]


def read_until_shown(terminal, events, truecolour):
    """Reads until the terminal shows the machine's screen after `events`."""
    glyphs, attributes, (_, _, visible, _) = machine_screen(*events)
    deadline = time.monotonic() + 5
    while True:
        model = terminal.modelled()
        wrong = mismatch(model.cells, glyphs, attributes, truecolour, 25, 80)
        if wrong is None and model.cursor_visible == bool(visible):
            return
        check(time.monotonic() < deadline, f"after {events}: {wrong}")
        terminal.read(0.05)


def case_bytes_sent_stay_within_their_budgets():
    for truecolour in (False, True):
        environment = {"COLORTERM": "truecolor"} if truecolour else {}
        terminal = PtyTerminal(PROGRAM, environment=environment, model=TerminalModel())  # it answers as xterm does
        read_until_shown(terminal, [], truecolour)
        # The terminal's answers come in and the host asks what they leave open: that
        # talk ends within milliseconds and is no frame. Idle is what comes after it.
        terminal.read_quiet(quiet=0.3)
        idle = terminal.read_for(IDLE_SECONDS)
        check(idle == 0, f"{idle} bytes sent while the intro waited for a key")
        events = [ANY_KEY]
        terminal.send(b"x")
        read_until_shown(terminal, events, truecolour)
        for name, key, event, budget in BUDGETED_KEYS:
            start = len(terminal.output)
            terminal.send(key)
            events.append(event)
            read_until_shown(terminal, events, truecolour)
            sent = len(terminal.output) - start + terminal.read_for(0.2)
            check(sent <= budget, f"{name} sent {sent} bytes, more than {budget}")
        idle = terminal.read_for(IDLE_SECONDS)
        check(idle == 0, f"{idle} bytes sent while the viewer waited for a key")
        terminal.send(b"\x1b")
        check(terminal.finish() == 0, "the exit code after Escape")


def case_earlier_text_goes_to_the_scrollback():
    write_file("keys.txt", b"x\x1b")
    with TmuxSession("scrollback") as session:
        session.type("clear; echo earlier text")
        session.wait_for(lambda: "earlier text" in session.lines()[0])
        run_program(session, "< keys.txt")
        session.wait_for(finished, what="the program's end")
        check("earlier text" not in session.text(), "the earlier text is still on the screen")
        check("earlier text" in session.text(history=True), "the earlier text was lost, not scrolled back")


def case_shell_carries_on_in_its_own_colours():
    """The pen is given back: what the shell writes next is in the terminal's own colours."""
    write_file("keys.txt", b"x\x1b")
    for truecolour in (False, True):
        environment = {"COLORTERM": "truecolor"} if truecolour else {}
        with TmuxSession("rendition", environment=environment) as session:
            session.type(f"clear; {PROGRAM} < keys.txt; echo after-the-run")
            _, _, (row, _, _, _) = machine_screen(ANY_KEY, ESCAPE)
            session.wait_for(lambda: "after-the-run" in session.lines()[row], what="the shell's output")
            cell = session.cells()[row][0]
            check((cell.fg, cell.bg, cell.blink) == (None, None, False), f"shell output in {cell}")


def case_no_terminal_under_setsid():
    write_file("keys.txt", b"x\x1b")
    with TmuxSession("setsid") as session:
        session.type("clear; echo still here")
        session.wait_for(lambda: "still here" in session.lines()[0])
        session.type(f"stty -g > before.stty; setsid -w {PROGRAM} < keys.txt > output.txt 2> errors.txt;"
                     " echo \"rc=$?\" > rc.txt; stty -g > after.stty")
        session.wait_for(finished, what="the program's end")
        check(exit_code() == "rc=0", exit_code())
        check(session.lines()[0] == "still here", "the screen changed without a terminal")
        check(read_file("errors.txt") == b"", "something went to standard error")
        check_modes_given_back()
    glyphs, _, _ = machine_screen(ANY_KEY)
    rows = read_file("output.txt").split(b"\r\n")
    check(len(rows) == 24 and rows[23] == b"", f"{len(rows) - 1} rows on standard output, not 23")
    for number, row in enumerate(rows[:23]):
        check(row.decode("cp437") == glyphs[number][:79], f"standard output row {number + 1}: {row!r}")


def check_rows_show_machine_screen(session, keys, rows, cells=lambda session: session.cells()):
    """The first `rows` rows of the terminal hold the machine's cells after `keys`."""
    glyphs, attributes, _ = machine_screen(*keys)
    wrong = mismatch(cells(session), glyphs, attributes, False, rows, 80)
    check(wrong is None, wrong)


# A person's keys as tmux names them and as the keyboard BIOS gives them, so that the
# machine can be run alike. Home and End are left out: wine makes no key of tmux's.
PRESSES = [("Down", "e0:50"), ("M-F9", "00:70"), ("Right", "e0:4d"), ("Up", "e0:48"), ("a", "61:1e"),
           ("PageDown", "e0:51"), ("PageDown", "e0:51"), ("z", "7a:2c"), ("M-F2", "00:69"), ("Left", "e0:4b"),
           ("PageUp", "e0:49")]
WHOLE_RUN_IDLE_SECONDS = 2.0


def shows_row_0(session, keys):
    return session.lines()[0] == machine_screen(*keys)[0][0].rstrip()


def check_whole_run(session, run_line, program_pid=lambda session: session.program_pid(),
                    cells=lambda session: session.cells(), check_given_back=check_cursor_and_autowrap_given_back):
    """A person's whole run, held against the machine's cells: the intro, the viewer
    after PRESSES (Ctrl+C first), the closing screen, the exit code, the terminal's
    modes before and after, and a wait that sleeps. `run_line` runs the program from
    the pane's shell and writes rc.txt; `program_pid` finds the process whose CPU time
    the idle wait is measured by; `cells` reads the pane as the program's colours;
    `check_given_back` checks what else the run is to give back, once it has ended."""
    session.type(f"echo earlier text; stty -g > before.stty; {run_line}; stty -g > after.stty")
    session.wait_for(lambda: shows_row_0(session, ()), timeout=30, what="the intro")
    session.wait_stable()
    check_shows_machine_screen(session, False, cells=cells)

    # A program that waits sleeps: one that polled would use most of the time.
    pid = program_pid(session)
    check(pid is not None, "the program's process is not found")
    idle = cpu_seconds_over(pid, WHOLE_RUN_IDLE_SECONDS)
    check(idle < WHOLE_RUN_IDLE_SECONDS / 10, f"the waiting program used {idle:.2f} s of CPU in {WHOLE_RUN_IDLE_SECONDS} s")

    session.keys("C-c")  # any key leaves the intro, Ctrl+C too
    events = ["03:2e"]
    session.wait_for(lambda: shows_row_0(session, events), what="the viewer")
    for name, event in PRESSES:
        session.keys(name)
        events.append(event)
        session.wait_for(lambda: shows_row_0(session, events), what=f"the window after {name}")
        session.wait_stable(quiet=0.2)  # one key per frame: the program waits between them
    check_shows_machine_screen(session, False, keys=events, cells=cells)

    session.keys("Escape")
    session.wait_for(finished, timeout=20, what="the program's end")
    session.wait_stable()
    check(exit_code() == "rc=0", f"the program ended with {exit_code()}")
    check_modes_given_back()
    check(session.flag("cursor_flag") == "1", "the cursor is hidden after the run")
    check_given_back(session)
    events.append(ESCAPE)
    _, _, (row, column, visible, rendition) = machine_screen(*events)
    check((row, column, visible, rendition) == (19, 0, 1, 0x08), "the machine did not end on row 20 in dark grey")
    check_rows_show_machine_screen(session, events, rows=19, cells=cells)
    check(session.cursor()[0] == row, f"the shell went on in row {session.cursor()[0] + 1}, not 20")
    check("earlier text" in session.text(history=True), "the earlier text is gone")
    print(f"idle CPU {idle:.2f} s in {WHOLE_RUN_IDLE_SECONDS:.0f} s")


def case_a_whole_run_with_the_keys_a_person_presses():
    with TmuxSession("whole-run") as session:
        check_whole_run(session, f"sh -c '{PROGRAM}; echo rc=$? > rc.txt'")


# Viewer keys as tmux names them and as the keyboard BIOS gives them.
VIEWER_KEYS = [("Down", "e0:50"), ("Up", "e0:48"), ("PageDown", "e0:51"), ("PageUp", "e0:49"),
               ("Home", "e0:47"), ("End", "e0:4f"), ("Left", "e0:4b"), ("Right", "e0:4d"),
               ("a", "61:1e"), ("z", "7a:2c"), ("Z", "5a:2c"), ("M-F9", "00:70"), ("M-F2", "00:69"), ("q", "71:10")]


def case_every_frame_of_a_long_random_run_is_the_machines():
    random = Random(20261222)
    for truecolour, presses in ((False, 200), (True, 60)):
        environment = {"COLORTERM": "truecolor"} if truecolour else {}
        with TmuxSession("random", environment=environment) as session:
            run_program(session)
            wait_for_first_frame(session)
            session.keys("x")
            events = [ANY_KEY]
            for number in range(presses):
                name, event = random.choice(VIEWER_KEYS)
                session.keys(name)
                events.append(event)
                glyphs, attributes, (row, column, visible, _) = machine_screen(*events)
                wrong = "never compared"

                def shown():
                    nonlocal wrong
                    wrong = mismatch(session.cells(), glyphs, attributes, truecolour, 25, 80)
                    if wrong is None and visible and session.cursor() != (row, column):
                        wrong = f"the cursor is at {session.cursor()}, not {(row, column)}"
                    return wrong is None

                try:
                    session.wait_for(shown, timeout=5, what="the machine's screen", interval=0.005)
                except AssertionError:
                    raise AssertionError(f"after press {number + 1} ({name}), keys {events}: {wrong}")
            session.wait_stable()
            if not truecolour:
                check_client_view(session, events)


if __name__ == "__main__":
    case_main.run(globals())
