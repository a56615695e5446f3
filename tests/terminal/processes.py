"""The machine's processes as /proc tells them, for tests that look for the program
they started: by name, by the shell it descends from, and what it has cost so far."""

import os
import time
from dataclasses import dataclass

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


@dataclass
class Process:
    pid: int
    name: str  # the command's name as the kernel keeps it (15 bytes at most)
    state: str  # R, S, T, Z, ...
    parent: int
    session: int
    cpu_ticks: int  # user and system time, in clock ticks

    @property
    def cpu_seconds(self):
        return self.cpu_ticks / CLOCK_TICKS


def cpu_seconds_over(pid, seconds):
    """The CPU time process `pid` uses while the caller sleeps `seconds`: a process that
    waits as it should uses next to none, one that spins all of it."""
    before = process(pid).cpu_seconds
    time.sleep(seconds)
    return process(pid).cpu_seconds - before


def process(pid):
    """The process `pid`, or None once it has gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            head, rest = f.read().rsplit(") ", 1)
    except (OSError, ValueError):
        return None
    fields = rest.split()
    return Process(pid, head.split(" (", 1)[1], fields[0], int(fields[1]), int(fields[3]),
                   int(fields[11]) + int(fields[12]))


def processes():
    """Every process there is now."""
    for entry in os.listdir("/proc"):
        if entry.isdigit() and (found := process(int(entry))) is not None:
            yield found


def descendant_named(name, ancestor):
    """The pid of a process called `name` that descends from `ancestor`, or None."""
    everyone = list(processes())
    parents = {p.pid: p.parent for p in everyone}
    for candidate in everyone:
        if candidate.name != name:
            continue
        up = candidate.parent
        while up and up != ancestor:
            up = parents.get(up)
        if up == ancestor:
            return candidate.pid
    return None
