// The console's control events and a crash, while the host holds the console. The
// handler runs on a thread of its own: it only counts and flags and wakes the main
// thread's wait, and where the run is to end waits until main has given the console
// back — or gives it back itself when main does not come in time. A crash gives the
// console back, then takes its course.
#pragma once

#include <windows.h>

#include "host/windows/console_modes.h"

namespace host::control_events {

// What an event is to the run.
enum class Meaning {
  kCtrlCKey,  // the key Ctrl+C, where keys are the program's
  kBreakKey,  // the key Ctrl+Break, likewise: the BIOS's break event, no interruption
  kEnd,       // the run ends: Ctrl+C or Ctrl+Break where the program reads no keys of
              // the console's, the console closing, a logoff, a shutdown
  kNotOurs,   // left to the next handler
};
Meaning MeaningOf(DWORD event, bool keys_from_console);

// The keys that came as events since the last look.
struct Typed {
  int ctrl_c = 0;
  int ctrl_break = 0;
};

// Installs the handler and the crash filter, which give `modes` back; `keys_from_console`
// as MeaningOf takes it. A later call replaces both for a console held anew.
void Install(ConsoleModes& modes, bool keys_from_console);
Typed TakeTyped();
// Whether the run is to end. The wake is reset first: only what comes after this
// look signals it again.
bool EndRequested();
// Whether something came since EndRequested last looked; no system call.
bool pending();
// Signalled while something is pending: the main thread waits on it beside the rest.
HANDLE wake();
// Main has given the console back: a handler waiting for that returns, and nothing
// is given back again.
void GivenBack();

}  // namespace host::control_events
