"""The environment the tests' terminals run their programs in: the caller's, less
what describes the caller's own terminal (its name, its colours, a multiplexer it
runs in, its locale), and with one UTF-8 locale. The shell that runs the tests
changes no result: a test names the terminal it plays itself."""

import os

# What a terminal, or a multiplexer inside it, tells the programs it runs.
TERMINAL_VARIABLES = {"TERM", "COLORTERM", "TERM_PROGRAM", "TERM_PROGRAM_VERSION", "VTE_VERSION",
                      "TMUX", "TMUX_PANE", "STY", "WINDOW", "LANG", "LANGUAGE"}
# Every glibc system has it; tmux, GNU screen and their clients draw UTF-8 by it.
LOCALE = "C.UTF-8"


def clean_environment(settings=None):
    """Our environment without the caller's terminal, updated with `settings`."""
    environment = {key: value for key, value in os.environ.items()
                   if key not in TERMINAL_VARIABLES and not key.startswith("LC_")}
    environment["LC_ALL"] = LOCALE
    environment.update(settings or {})
    return environment
