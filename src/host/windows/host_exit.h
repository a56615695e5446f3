// The end of a run that the host, not the program, decides: the console closed, the
// user logging off or the system shutting down, Ctrl+C or Ctrl+Break where keys do
// not come from the console, or no console to wait on. Thrown from a wait; only main
// catches it, gives the console back and ends with its code.
#pragma once

namespace host {

struct HostExit {
  // What Windows' own handler of those events ends a process with.
  static constexpr unsigned kEndedByConsoleEvent = 0xC000013Au;  // STATUS_CONTROL_C_EXIT
  static constexpr unsigned kConsoleLost = 1;
  unsigned exit_code = kConsoleLost;
};

}  // namespace host
