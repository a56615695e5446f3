"""The pane as a person sees it: a tmux client attached on a pseudo-terminal of the
test's own redraws the whole pane, and its output is read as an xterm would show it.
Unlike capture-pane this shows the background of blanks that a row ends in."""

import tmux_session  # first: it puts tests/terminal on the path
from pty_terminal import PtyTerminal
from terminal_model import TerminalModel


def client_view(session, quiet=0.4, timeout=5.0):
    """The pane's rows of Cells as an attached client draws them (16 colours only: the
    client's terminal is told to be an xterm-256color). The client's window is one row
    taller than the pane, for the status line."""
    client = PtyTerminal(["tmux", "-L", session.socket, "-f", "/dev/null", "attach", "-r", "-t", "e2e"],
                         columns=session.columns, rows=session.rows + 1, environment={"TERM": "xterm-256color"})
    try:
        client.read_quiet(quiet=quiet, timeout=timeout)
    finally:
        client.kill()
        client.close()
    screen = TerminalModel(session.columns, session.rows + 1)
    screen.feed(client.output)
    return screen.cells[:session.rows]
