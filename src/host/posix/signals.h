// The process's signals while the host holds the terminal. Ordinary signals only set
// a flag and write a byte to a self-pipe that wakes a waiting poll; the host acts on
// them at its next wait. A crash restores the terminal from bytes prepared
// beforehand, with async-signal-safe calls only, then takes its default action.
#pragma once

#include <string_view>
#include <termios.h>

namespace host::signals {

// What arrived since the last Take.
struct Pending {
  int end_signal = 0;    // SIGTERM, SIGINT, SIGQUIT or SIGHUP: the run is to end
  bool stop = false;     // SIGTSTP sent from outside
  bool resumed = false;  // SIGCONT
  bool resized = false;  // SIGWINCH
};

// Installs the handlers, the self-pipe and the alternate stack for the crash path;
// SIGPIPE is ignored so that a closed output shows as EPIPE. Once per process.
void Install();
Pending Take();
// Whether SIGHUP came: from then on nothing is written to the terminal.
bool HungUp();

// Waits for `fd` to be readable for at most `timeout_ms` (-1: no limit). False on
// the timeout and when a signal came first (then Take has something).
bool WaitReadable(int fd, int timeout_ms);

// What a crash gives back: `bytes` written to `fd`, then `modes` set on it. Pass
// fd -1 to restore nothing. `bytes` must fit kCrashBytesMax.
inline constexpr std::size_t kCrashBytesMax = 64;
void SetCrashRestore(int fd, const termios* modes, std::string_view bytes);

// The default action of `signal`, now: SIGTSTP stops the process and returns once
// it is continued (its handler back in place); the ending signals do not return.
void TakeDefaultAction(int signal);

}  // namespace host::signals
