"""The binary run the way a hostile user or a hostile environment would, in tmux (and
in GNU screen): closed descriptors, background starts, every ending and stopping
signal, a terminal or an output that stops reading, output that fails, limits on
descriptors and memory. Each case checks that the terminal's modes, cursor and
autowrap come back, the exit status, that the run ends within its bound, and what
the screen shows. Usage: hostile_test.py BUILD_DIR CASE."""

import contextlib
import fcntl
import functools
import os
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
from dataclasses import dataclass, field
from typing import Callable, Optional

import case_main
from tmux_session import TmuxSession  # first: it puts the shared terminal modules on the path
from pty_terminal import PtyTerminal
from processes import cpu_seconds_over, process

BUILD = os.path.abspath(sys.argv[1])
PROGRAM = os.path.join(BUILD, "qvxnfo")
DUMP = os.path.join(BUILD, "tests", "e2e", "screen_dump")

ANY_KEY = "78:2d"  # x, which ends the intro's wait
ESCAPE = "1b:01"
REPORT = "in module QVXNFO   at address"


def state_of(pid):
    """R, S, T, ... of process `pid`; None once it has gone."""
    found = process(pid)
    return found.state if found else None


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def read_file(name):
    with open(name, "rb") as f:
        return f.read()


def write_file(name, data):
    with open(name, "wb") as f:
        f.write(data)


@functools.cache
def machine_rows(*keys):
    """The machine's 25 rows of glyphs, right-trimmed, after `keys` (each CHARACTER:SCAN)."""
    dump = subprocess.run([DUMP, *keys], capture_output=True, text=True, check=True).stdout
    return [row.rstrip() for row in dump.split("\n")[:25]]


# The keys that lead to each screen.
TO_INTRO = ()
TO_OUTRO = (ANY_KEY, ESCAPE)


def shows_rows(keys, first, last):
    """The screen holds rows `first` to `last` (1-based) of the machine's screen after
    `keys`, one under the other: where the shell's next lines scrolled them to."""
    def test(session):
        lines, block = session.lines(), machine_rows(*keys)[first - 1:last]
        return any(lines[top:top + len(block)] == block for top in range(len(lines) - len(block) + 1))
    test.__name__ = f"rows {first}-{last} of a machine screen"
    return test


def finished():
    return os.path.exists("after.stty") and os.path.getsize("after.stty") > 0


def start(session, line):
    """Runs `line` (sh, {P} for the program) between two records of the modes; the line
    writes rc.txt. The wrapping sh survives the signal keys that reach the whole job."""
    for name in ("before.stty", "after.stty", "rc.txt"):
        if os.path.exists(name):
            os.remove(name)
    line = line.replace("{P}", PROGRAM)
    if "rc.txt" not in line:
        line += "; echo rc=$? > rc.txt"
    session.type(f"stty -g > before.stty; sh -c 'trap : INT QUIT; {line}'; stty -g > after.stty")


def first_frame(session):
    session.wait_for(lambda: session.program_pid(), what="the program")
    session.wait_for(lambda: session.flag("cursor_flag") == "0", what="the first frame")
    session.wait_stable(quiet=0.2)


def send_signal(session, name):
    subprocess.run(["kill", "-s", name, str(session.program_pid())], check=True)


def to_the_viewer(session):
    first_frame(session)
    session.keys("x")
    session.wait_for(lambda: session.lines()[0] == machine_rows(ANY_KEY)[0], what="the viewer")


def pane_modes(session):
    """The modes of the program's terminal: the pane's, or GNU screen's window in it."""
    tty = getattr(session, "inner_tty", None) or session.flag("pane_tty")
    return subprocess.run(["stty", "-g", "-F", tty], capture_output=True, text=True, check=True).stdout.encode()


def check_given_back_while_stopped(session, pid):
    session.wait_for(lambda: state_of(pid) == "T", what="the stop")
    session.wait_for(lambda: session.flag("cursor_flag") == "1", what="the cursor after the stop")
    check(session.flag("wrap_flag") == "1", "autowrap stays off while stopped")
    check(pane_modes(session) == read_file("before.stty"), "the modes are not the shell's while stopped")


def check_drawn_again(session):
    """The frame after a continue; the keys that follow show raw mode is back."""
    session.wait_for(lambda: session.flag("cursor_flag") == "0", what="the frame after continuing")


@dataclass
class Case:
    """One way to run the program and what must come of it."""
    line: str                                      # for start(); {P} is the program
    act: Callable = lambda session: None          # what happens once it runs; the bound counts from its end
    rc: int = 0
    within: float = 3.0                           # seconds from the act's end to the shell's next line
    shows: list = field(default_factory=list)     # texts, or tests of the session, on the screen after
    hides: list = field(default_factory=list)     # texts that must not be there
    setup: Optional[Callable] = None              # before the session starts (files, fifos)
    unsanitized_only: str = ""                     # why it runs only without the sanitizers
    in_gnu_screen: bool = False                    # run again in GNU screen, which keeps modes and cursor its own way


def end_with_escape(session):
    first_frame(session)
    session.keys("x")
    session.wait_for(lambda: session.lines()[0] == machine_rows(ANY_KEY)[0], what="the viewer")
    session.keys("Escape")


def signal_after_first_frame(name):
    def act(session):
        first_frame(session)
        send_signal(session, name)
    return act


# A wait that sleeps costs at most this part of the time it waits in CPU; one that
# spins costs all of it.
ASLEEP = 0.1
WAITED_SECONDS = 1.5


def check_waits_asleep(session, what):
    used = cpu_seconds_over(session.program_pid(), WAITED_SECONDS)
    check(used <= ASLEEP * WAITED_SECONDS, f"{what}: {used:.2f} s of CPU in {WAITED_SECONDS} s")


def signal_key_after_first_frame(*keys):
    def act(session):
        first_frame(session)
        session.keys(*keys)
    return act


def keys_file(data):
    return lambda: write_file("keys.txt", data)


def background_start(session):
    # The shell's own job control: started with &, stopped at its first mode change, then fg.
    session.wait_for(lambda: session.program_pid(), what="the program")
    pid = session.program_pid()
    session.wait_for(lambda: state_of(pid) == "T", what="the stop of a background start")
    check(session.flag("cursor_flag") == "1", "a background start drew")
    session.type("fg")
    end_with_escape(session)


def stop_by(name):
    def act(session):
        first_frame(session)
        pid = session.program_pid()
        send_signal(session, name)
        check_given_back_while_stopped(session, pid)
        os.kill(pid, signal.SIGCONT)
        check_drawn_again(session)
        session.wait_for(lambda: pane_modes(session) != read_file("before.stty"), what="raw mode after continuing")
        session.wait_stable(quiet=0.2)
        check(session.lines()[:23] == machine_rows(*TO_INTRO)[:23], "the intro is not drawn again after continuing")
        session.keys("x")
        session.wait_for(lambda: session.lines()[0] == machine_rows(ANY_KEY)[0], what="the viewer")
        session.keys("Escape")
    return act


def stop_and_continue_back_to_back(session):
    first_frame(session)
    pid = session.program_pid()
    for trial in range(20):
        os.kill(pid, signal.SIGTSTP)
        time.sleep(trial * 0.0005)  # from none to 10 ms: the CONT before, during and after the stop's handling
        os.kill(pid, signal.SIGCONT)
        time.sleep(0.05)
        session.wait_for(lambda: state_of(pid) != "T", timeout=1.0, what=f"a run after trial {trial + 1}")
    time.sleep(0.3)
    check(state_of(pid) not in ("T", None), "stopped after a SIGCONT")
    check_drawn_again(session)
    session.keys("x")
    session.wait_for(lambda: session.lines()[0] == machine_rows(ANY_KEY)[0], what="the viewer")
    session.keys("Escape")


def stop_then_terminate(session):
    first_frame(session)
    pid = session.program_pid()
    os.kill(pid, signal.SIGTSTP)
    check_given_back_while_stopped(session, pid)
    os.kill(pid, signal.SIGTERM)
    os.kill(pid, signal.SIGCONT)


def page_until_stuck(session):
    """In the viewer with output to a reader that never reads, pages until a write waits."""
    to_the_viewer_redirected(session)
    pid = session.program_pid()
    for _ in range(60):
        session.keys("PageDown", "PageUp")
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline and not stuck_in_write(pid):
        time.sleep(0.05)
    check(stuck_in_write(pid), "the output never filled")
    time.sleep(1.2)  # more than the second after which Ctrl+C is a way out


def to_the_viewer_redirected(session):
    """The viewer's rows go elsewhere: the screen keeps the cleared intro."""
    first_frame(session)
    session.keys("x")
    time.sleep(0.3)


WRITE = "1"
SELECTS = ("23", "270")  # select and pselect6, whichever the C library calls


def waiting_to_write(pid, reading_too):
    """In a select for a descriptor to take bytes, with descriptors to read from as
    well (the wake-up pipe, the terminal) or none; an idle wait selects for reading
    alone. From /proc/PID/syscall: the call's number and its arguments (x86_64)."""
    fields = system_call(pid)
    if len(fields) < 4 or fields[0] not in SELECTS:
        return False
    read_set, write_set = int(fields[2], 16), int(fields[3], 16)
    return write_set != 0 and (read_set != 0) == reading_too


def system_call(pid):
    try:
        with open(f"/proc/{pid}/syscall") as f:
            return f.read().split()
    except OSError:
        return []


def stuck_in_write(pid):
    """Waiting to write standard output: in write itself, or in a select for it and the
    wake-up pipe."""
    return system_call(pid)[:1] == [WRITE] or waiting_to_write(pid, reading_too=True)


def reader_that_never_reads():
    os.mkfifo("stuck")
    # Held open by the test, never read: a writer's pipe fills and then waits.
    reader_that_never_reads.fd = os.open("stuck", os.O_RDONLY | os.O_NONBLOCK)


def keep_a_key_typed_while_stuck(session):
    """A Page Down typed while the output is stuck, then the output drained: the key
    still counts, after the ones before it."""
    page_until_stuck(session)  # the viewer is back at the top once all those keys are done
    session.keys("PageDown")
    time.sleep(0.3)
    drained = keep_a_key_typed_while_stuck.drained = bytearray()

    def drain():
        while True:
            if select.select([reader_that_never_reads.fd], [], [], 5)[0]:
                try:
                    chunk = os.read(reader_that_never_reads.fd, 65536)
                except BlockingIOError:
                    continue
                if not chunk:
                    return
                drained.extend(chunk)
            else:
                return
    threading.Thread(target=drain, daemon=True).start()
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline and not drained.endswith(last_rows_after(("e0:51",))):
        time.sleep(0.05)
    session.keys("Escape")


def last_rows_after(keys):
    """The 23 rows the viewer writes to redirected output for its window after `keys`."""
    rows = machine_rows(ANY_KEY, *keys)[:23]
    return b"".join(row.ljust(79).encode("cp437") + b"\r\n" for row in rows)


def page_two_came_last(session):
    return bytes(keep_a_key_typed_while_stuck.drained).endswith(last_rows_after(("e0:51",)))


def reported_on_standard_error(session):
    errors = read_file("errors.txt")
    return errors.startswith(b"\nDevice I/O error " + REPORT.encode()) and errors.endswith(b"\n")


def blocked_signals(names):
    """A start from a parent that left `names` blocked."""
    mask = ", ".join(f"signal.SIG{name}" for name in names)
    return ('python3 -c "import os, signal; signal.pthread_sigmask(signal.SIG_BLOCK, [' + mask +
            ']); os.execv(\\"{P}\\", [\\"{P}\\"])"')


FD_SETSIZE = 1024  # glibc's: select watches the descriptors below it


def descriptors_taken(free=()):
    """A start with every descriptor below FD_SETSIZE open but those in `free`."""
    return ('ulimit -n 2048; python3 -c "import os; [os.dup2(0, fd) for fd in range(3, ' + str(FD_SETSIZE) +
            ') if fd not in ' + repr(tuple(free)) + ']; os.execv(\\"{P}\\", [\\"{P}\\"])"')


def fill_until_xfsz(session):
    first_frame(session)
    session.keys("x")
    for _ in range(3):
        session.keys("PageDown")


# The sanitizers' runtime tests memory through a pipe of its own: with no descriptor
# left it reports every check it makes as a fault.
NO_DESCRIPTORS_UNDER_SANITIZERS = "the sanitizers' runtime needs descriptors of its own"

CASES = {
    # Standard descriptors closed at the start.
    "closed_input_ends_after_the_intro": Case("{P} <&-", shows=[shows_rows(TO_INTRO, 1, 23)], in_gnu_screen=True),
    "closed_input_and_output_end_after_the_intro": Case("{P} <&- >&-", shows=[shows_rows(TO_INTRO, 1, 23)]),
    "closed_error_output_runs_as_ever": Case("{P} 2>&-", act=end_with_escape, shows=[shows_rows(TO_OUTRO, 2, 18)]),
    # Started in the background: stopped until fg, then raw and drawn.
    "background_start_waits_for_the_foreground": Case(
        "", act=background_start, shows=[shows_rows(TO_OUTRO, 2, 18)], in_gnu_screen=True),
    # Stops from outside and from the terminal.
    "ttin_from_outside_stops_as_tstp_does": Case("{P}", act=stop_by("TTIN"), shows=[shows_rows(TO_OUTRO, 2, 18)]),
    "ttou_from_outside_stops_as_tstp_does": Case("{P}", act=stop_by("TTOU"), shows=[shows_rows(TO_OUTRO, 2, 18)], in_gnu_screen=True),
    "stop_and_continue_back_to_back_leave_it_running": Case(
        "{P}", act=stop_and_continue_back_to_back, shows=[shows_rows(TO_OUTRO, 2, 18)], in_gnu_screen=True),
    "a_termination_while_stopped_ends_it": Case("{P}", act=stop_then_terminate, rc=143),
    "a_lone_continue_changes_nothing": Case(
        "{P}", act=lambda s: (first_frame(s), send_signal(s, "CONT"), end_with_escape(s)),
        shows=[shows_rows(TO_OUTRO, 2, 18)]),
    # Signals that end the process, the terminal still there.
    "hangup_gives_the_terminal_back": Case("{P}", act=signal_after_first_frame("HUP"), rc=129, in_gnu_screen=True),
    "file_size_limit_gives_the_terminal_back": Case(
        "(ulimit -f 1; exec {P} > rows.txt)", act=fill_until_xfsz, rc=128 + signal.SIGXFSZ, in_gnu_screen=True),
    "ending_signal_blocked_by_the_parent_still_ends_it": Case(
        blocked_signals(["TERM", "USR1"]), act=signal_after_first_frame("TERM"), rc=143),
    # A person at the terminal while the program does not read it.
    "ctrl_c_ends_a_run_on_input_that_never_ends": Case(
        "sleep 60 | { trap : INT QUIT; {P}; echo rc=$? > rc.txt; }",
        act=lambda s: (first_frame(s), check_waits_asleep(s, "waiting for input"), s.keys("C-c")),
        rc=130, in_gnu_screen=True),
    "ctrl_backslash_ends_a_run_on_endless_zeros": Case(
        "{P} < /dev/zero", act=signal_key_after_first_frame("C-\\"), rc=131),
    "ctrl_c_ends_a_run_whose_output_is_stuck": Case(
        "{P} > stuck", setup=reader_that_never_reads, act=lambda s: (page_until_stuck(s), s.keys("C-c")),
        rc=130, within=2.0, in_gnu_screen=True),
    # An Escape typed first is Escape, not Alt with the Ctrl+C that comes seconds later;
    # the wait for what follows it sleeps.
    "escape_then_ctrl_c_end_a_run_whose_output_is_stuck": Case(
        "{P} > stuck", setup=reader_that_never_reads,
        act=lambda s: (page_until_stuck(s), s.keys("Escape"), check_waits_asleep(s, "a lone Escape, the output stuck"),
                       s.keys("C-c")), rc=130, within=2.0),
    "keys_typed_while_the_output_is_stuck_are_kept": Case(
        "{P} > stuck", setup=reader_that_never_reads, act=keep_a_key_typed_while_stuck,
        shows=[page_two_came_last]),
    "termination_ends_a_run_whose_output_is_stuck": Case(
        "{P} > stuck", setup=reader_that_never_reads,
        act=lambda s: (page_until_stuck(s), send_signal(s, "TERM")), rc=143, within=2.0),
    # Output that fails, or whose reader goes.
    "a_full_output_is_a_device_io_error": Case(
        "{P} > /dev/full", act=lambda s: (first_frame(s), s.keys("x")), rc=1,
        shows=["Device I/O error " + REPORT], in_gnu_screen=True),
    "a_closed_output_is_a_device_io_error": Case(
        "{P} < keys.txt >&-", setup=keys_file(b"xz\x1b"), rc=1, shows=["Device I/O error " + REPORT]),
    "without_a_terminal_a_failed_output_is_reported_on_standard_error": Case(
        "setsid -w {P} < keys.txt > /dev/full 2> errors.txt", setup=keys_file(b"xz\x1b"), rc=1,
        shows=[reported_on_standard_error], hides=[REPORT]),
    "a_reader_that_goes_ends_it_quietly": Case(
        "{ {P} < keys.txt; echo rc=$? > rc.txt; } | head -c 1 > head.txt",
        setup=keys_file(b"x" + b"zzzzaaaa" * 100 + b"\x1b"),  # each byte a key: Z down, A up
        rc=141, hides=["error", REPORT]),
    "output_to_the_null_device_succeeds": Case(
        "{P} > /dev/null", act=lambda s: (to_the_viewer_redirected(s), s.keys("Escape")),
        shows=[shows_rows(TO_OUTRO, 2, 18)]),
    # Redirected input: the end, and the bytes after the last key.
    "the_end_of_redirected_input_ends_it": Case("{P} < keys.txt", setup=keys_file(b"x")),
    "a_directory_as_input_ends_it": Case("{P} < /", shows=[shows_rows(TO_INTRO, 1, 23)]),
    "bytes_after_the_last_key_stay_in_a_file": Case(
        "{ {P}; echo rc=$? > rc.txt; cat; } < keys.txt", setup=keys_file(b"x\x1bthe rest\n"), shows=["the rest"]),
    "bytes_after_the_last_key_stay_in_a_pipe": Case(
        "cat keys.txt | { {P}; echo rc=$? > rc.txt; cat; }", setup=keys_file(b"x\x1bthe rest\n"),
        shows=["the rest"]),
    # A terminal that cannot be used, and too little memory: refused, the terminal untouched.
    # Each descriptor the start makes in turn: the wake-up pipe (two), the watch for a
    # stop (one), the terminal.
    "no_descriptor_for_the_terminal_is_refused": Case(
        "(ulimit -n 6; exec {P})", rc=1, shows=["qvxnfo: /dev/tty: Too many open files", "stty -g"],
        unsanitized_only=NO_DESCRIPTORS_UNDER_SANITIZERS, in_gnu_screen=True),
    "no_descriptor_for_the_stop_watch_is_refused": Case(
        "(ulimit -n 5; exec {P})", rc=1, shows=["qvxnfo: signalfd: Too many open files", "stty -g"],
        unsanitized_only=NO_DESCRIPTORS_UNDER_SANITIZERS),
    "no_descriptor_for_the_wake_up_pipe_is_refused": Case(
        "(ulimit -n 4; exec {P})", rc=1, shows=["qvxnfo: pipe: Too many open files", "stty -g"],
        unsanitized_only=NO_DESCRIPTORS_UNDER_SANITIZERS),
    # Descriptors that select could not watch: the lowest free ones are beyond its sets.
    "a_terminal_beyond_selects_reach_is_refused": Case(
        descriptors_taken(free=(1000, 1001, 1002)), rc=1, shows=["qvxnfo: /dev/tty: Too many open files", "stty -g"]),
    "a_stop_watch_beyond_selects_reach_is_refused": Case(
        descriptors_taken(free=(1000, 1001)), rc=1, shows=["qvxnfo: signalfd: Too many open files", "stty -g"]),
    "a_wake_up_pipe_beyond_selects_reach_is_refused": Case(
        descriptors_taken(), rc=1, shows=["qvxnfo: pipe: Too many open files", "stty -g"]),
    # The limit is the first, from below, at which the binary loads but finds too little
    # to keep its reserve: where that lies depends on the compiler and the build.
    "too_little_memory_is_said_in_one_line": Case(
        "(for kb in $(seq 2400 50 8000); do (ulimit -v $kb; exec {P} </dev/null >/dev/null 2>&1);"
        " [ $? -eq 1 ] && break; done; ulimit -v $kb; exec {P})", rc=1, shows=["qvxnfo: Out of memory", "stty -g"],
        unsanitized_only="the sanitizers' runtime cannot start under a small address-space limit", in_gnu_screen=True),
}

# Every signal whose default action ends the process, sent from outside, each in a run of
# its own, in one session: the status is 128 + its number.
ENDING_SIGNALS = ["TERM", "INT", "QUIT", "USR1", "USR2", "ALRM", "VTALRM", "PROF", "XCPU", "IO", "PWR",
                  "STKFLT", "SYS", "TRAP", "RTMIN", "RTMIN+7", "RTMAX"]


def run_case(name, case, multiplexer="tmux"):
    if case.unsanitized_only and os.environ.get("QVXNFO_SANITIZED"):
        print(f"{name}: skipped: {case.unsanitized_only}")
        return
    if case.setup:
        case.setup()
    with TmuxSession("hostile") as session, inside(multiplexer, session):
        if case.line:
            start(session, case.line)
        else:  # a line of the interactive shell's own
            for file in ("before.stty", "after.stty", "rc.txt"):
                if os.path.exists(file):
                    os.remove(file)
            session.type(f"stty -g > before.stty; {PROGRAM} &")
        case.act(session)
        acted = time.monotonic()
        if not case.line:
            session.wait_for(lambda: session.program_pid() is None, timeout=case.within, what="the end")
            session.type("echo rc=$? > rc.txt; stty -g > after.stty")
        session.wait_for(finished, timeout=case.within + 2, what="the shell's next line")
        took = time.monotonic() - acted
        check(took <= case.within, f"{name}: the end took {took:.2f} s")
        check(read_file("before.stty") == read_file("after.stty"), f"{name}: the modes differ after the run")
        check(session.flag("cursor_flag") == "1", f"{name}: the cursor is hidden after the run")
        check(session.flag("wrap_flag") == "1", f"{name}: autowrap is off after the run")
        check(read_file("rc.txt").decode().strip() == f"rc={case.rc}",
              f"{name}: {read_file('rc.txt').decode().strip()}, not rc={case.rc}")
        screen = session.text()
        for expected in case.shows:
            if callable(expected):
                check(expected(session), f"{name}: the screen lacks {expected.__name__}:\n{screen}")
            else:
                check(expected in screen, f"{name}: {expected!r} is not on the screen:\n{screen}")
        for unexpected in case.hides:
            check(unexpected not in screen, f"{name}: {unexpected!r} is on the screen:\n{screen}")


def case_every_ending_signal_gives_the_terminal_back():
    with TmuxSession("ending-signals") as session:
        session.type("ulimit -c 0")
        for name in ENDING_SIGNALS:
            start(session, "{P}")
            first_frame(session)
            number = int(subprocess.run(["sh", "-c", f"kill -l {name} 2>/dev/null || echo 0"],
                                        capture_output=True, text=True).stdout.strip() or 0)
            if number == 0:  # dash names no real-time signal; bash does
                number = int(subprocess.run(["bash", "-c", f"kill -l SIG{name}"],
                                            capture_output=True, text=True).stdout)
            os.kill(session.program_pid(), number)
            session.wait_for(finished, timeout=3, what=f"the end after SIG{name}")
            check(read_file("before.stty") == read_file("after.stty"), f"SIG{name}: the modes differ")
            check(session.flag("cursor_flag") == "1", f"SIG{name}: the cursor is hidden after the run")
            check(session.flag("wrap_flag") == "1", f"SIG{name}: autowrap is off after the run")
            rc = read_file("rc.txt").decode().strip()
            check(rc == f"rc={128 + number}", f"SIG{name}: {rc}, not rc={128 + number}")
            session.type("clear")


def case_a_termination_ends_a_run_on_a_terminal_that_does_not_read():
    """A pseudo-terminal whose other side is never read: frames fill it, then SIGTERM."""
    terminal = PtyTerminal(PROGRAM)
    number = struct.unpack("I", fcntl.ioctl(terminal.master, TIOCGPTN, b"\0" * 4))[0]
    slave = os.open(f"/dev/pts/{number}", os.O_RDWR | os.O_NOCTTY)
    try:
        terminal.read_until(b"\x1b[c")  # the start-up queries: the first frame is out
        terminal.send(b"x")
        # Keys read together make one frame: each batch ends at the other end of the document.
        deadline, batch = time.monotonic() + 10, 0
        while time.monotonic() < deadline and not stuck_writing_to_terminal(terminal.pid):
            terminal.send((b"\x1b[6~", b"\x1b[5~")[batch % 2] * 3)
            batch += 1
            time.sleep(0.01)
        check(stuck_writing_to_terminal(terminal.pid), "the terminal never filled")
        sent = time.monotonic()
        terminal.kill(signal.SIGTERM)
        while terminal.poll() is None and time.monotonic() - sent < 3:
            time.sleep(0.01)
        code = terminal.poll()
        if code is None:
            terminal.kill()
            raise AssertionError("SIGTERM did not end a run whose terminal does not read")
        took = time.monotonic() - sent
        check(took < 1.5, f"the end took {took:.2f} s")
        check(code == -signal.SIGTERM, f"ended with {code}, not by SIGTERM")
        cooked = termios.ICANON | termios.ECHO | termios.ISIG
        check(termios.tcgetattr(slave)[3] & cooked == cooked, "the pseudo-terminal's own modes did not come back")
        rest = b""
        while select.select([terminal.master], [], [], 0.2)[0]:
            try:
                rest += os.read(terminal.master, 65536)
            except OSError:
                break
        tail = rest[-200:]
        check(tail.endswith(b"\x1b[?7h\x1b[?25h") or tail.rfind(b"\x1b[?25h") > tail.rfind(b"\x1b[?25l"),
              f"the cursor and autowrap were not given back: {tail!r}")
        check(tail.rfind(b"\x1b[?7h") > tail.rfind(b"\x1b[?7l"), f"autowrap was not given back: {tail!r}")
    finally:
        os.close(slave)
        terminal.kill()
        terminal.close()


# Runs the command after it where /dev is empty: a mount namespace of its own, which
# needs no privilege but user namespaces (none are made inside a chroot).
WITHOUT_DEVICES = ["unshare", "--map-root-user", "--mount", "sh", "-c", 'mount -t tmpfs none /dev && exec "$@"', "sh"]


def case_no_terminal_device_at_all_is_no_controlling_terminal():
    """A minimal container or chroot may have no /dev/tty at all. A run there with its
    input and output redirected is the run without a controlling terminal (setsid),
    though it has one: the pseudo-terminal it starts on."""
    name = "no_terminal_device_at_all_is_no_controlling_terminal"
    if subprocess.run(WITHOUT_DEVICES + ["true"], capture_output=True).returncode != 0:
        print(f"{name}: skipped: no mount namespace of the test's own here (a chroot, or user namespaces off)")
        return
    write_file("keys.txt", b"xz\x1b")
    with open("keys.txt", "rb") as keys:
        without = subprocess.run(["setsid", "-w", PROGRAM], stdin=keys, capture_output=True)
    check(without.returncode == 0 and without.stdout, f"without a terminal: rc {without.returncode}")
    terminal = PtyTerminal(["sh", "-c", '"$@" < keys.txt > rows.txt 2> errors.txt', "sh", *WITHOUT_DEVICES, PROGRAM])
    code = terminal.finish()
    check(read_file("errors.txt") == b"", f"standard error: {read_file('errors.txt')[:200]!r}")
    check(code == 0, f"exit {code}")
    check(read_file("rows.txt") == without.stdout, "its rows differ from the run without a terminal")
    check(b"\x1b" not in terminal.output, f"it wrote to the terminal: {terminal.output[:80]!r}")


TIOCGPTN = 0x80045430  # the pseudo-terminal's number, from its master


def case_a_stop_the_kernel_drops_leaves_it_running():
    """Run as its session's leader (as a terminal window runs a program in place of a
    shell), no shell controls its group: the kernel drops a stop, no SIGCONT comes, and
    the run takes the terminal back at once."""
    terminal = PtyTerminal(PROGRAM)
    try:
        terminal.read_until(b"\x1b[c")  # the start-up queries: the first frame is out
        terminal.kill(signal.SIGTSTP)
        terminal.read_until(b"\x1b[?25h")  # the terminal given back for the stop
        start = len(terminal.output)
        terminal.read_until(b"\x1b[?25l", start=start)  # and drawn again
        check(terminal.in_raw_mode(), "raw mode did not come back")
        terminal.send(b"x")
        terminal.read_quiet(start=len(terminal.output))
        terminal.send(b"\x1b")
        check(terminal.finish() == 0, "the keys after the stop did not reach the program")
    finally:
        terminal.kill()
        terminal.close()


def stuck_writing_to_terminal(pid):
    """The program waits in select for the terminal to take bytes, and for nothing else."""
    return waiting_to_write(pid, reading_too=False)


@contextlib.contextmanager
def inside(multiplexer, session):
    """The pane itself for tmux; for screen, a GNU screen in the pane for as long as the
    block runs, its own shell in it: the program runs in screen's terminal. Screen's
    server leaves the pane's session, so the pane's end does not end it: it is told
    to quit, or every run would leave one behind."""
    if multiplexer != "screen":
        yield
        return
    name = f"qvxnfo-e2e-{os.getpid()}"
    try:
        enter_gnu_screen(session, name)
        yield
    finally:
        subprocess.run(["screen", "-S", name, "-X", "quit"], capture_output=True)


def enter_gnu_screen(session, name):
    session.type(f"screen -q -S {name} -c /dev/null bash --norc --noprofile")
    session.wait_for(lambda: session.flag("pane_current_command") == "screen", what="GNU screen")
    session.wait_for(lambda: "$" in session.text(), what="the shell in GNU screen")
    session.type("PS1='$ '; tty > inner.tty")
    session.wait_for(lambda: os.path.exists("inner.tty") and os.path.getsize("inner.tty") > 0, what="its terminal")
    session.inner_tty = read_file("inner.tty").decode().strip()


def main():
    if sys.argv[1] == case_main.LIST:
        print("\n".join(list(CASES) + case_main.names(globals())
                        + ["screen:" + name for name, case in CASES.items() if case.in_gnu_screen]))
        return
    # CASE, or screen:CASE for the same run in GNU screen's terminal inside the pane.
    name = sys.argv[2]
    multiplexer, _, case = name.rpartition(":")
    with tempfile.TemporaryDirectory() as directory:
        os.chdir(directory)
        if case in CASES:
            run_case(case, CASES[case], multiplexer or "tmux")
        else:
            globals()["case_" + case]()
    print(f"{name}: passed")


if __name__ == "__main__":
    main()
