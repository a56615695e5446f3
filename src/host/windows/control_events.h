// The console's control events and a crash, while the host holds the console. The
// handler runs on a thread of its own: it only counts and flags, wakes the main
// thread's wait (and cancels a blocking read or write of it), and where the run is to
// end waits until main has given the console back — or gives it back itself when
// main does not come in time. A crash gives the console back, then takes its course.
#pragma once

#include <windows.h>

#include "host/windows/console_modes.h"

namespace host::control_events {

// What arrived since the last Take.
struct Pending {
  int ctrl_c = 0;    // CTRL_C_EVENTs where Ctrl+C is a key
  bool end = false;  // the run is to end: the console closes, a logoff, a shutdown, or a break key
};

// Installs the handler and the crash filter, which give `modes` back. Where
// `keys_from_console`, Ctrl+C is a key and Ctrl+Break none; otherwise both end the
// run, as a person expects when the program reads no keys of theirs. Once.
void Install(ConsoleModes& modes, bool keys_from_console);
Pending Take();
// Signalled while something is pending: the main thread waits on it beside its input.
HANDLE wake();
// Main has given the console back: a handler waiting for that returns.
void GivenBack();

}  // namespace host::control_events
