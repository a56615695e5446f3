// The end of a run that the host, not the program, decides: a signal that ends the
// process, or the terminal gone. Thrown from a wait; only main catches it, gives the
// terminal back and then ends as the signal would.
#pragma once

namespace host {

struct HostExit {
  static constexpr int kTerminalLostExitCode = 1;
  int signal = 0;  // SIGTERM, SIGINT, SIGQUIT, SIGHUP; 0: the terminal went away
};

}  // namespace host
