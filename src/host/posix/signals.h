// The process's signals while the host holds the terminal. Ordinary signals only set
// a flag and write a byte to a self-pipe that wakes a waiting select; the host acts on
// them at its next wait. A crash restores the terminal from bytes prepared
// beforehand, with async-signal-safe calls only, then takes its default action.
#pragma once

#include <cstddef>
#include <csignal>
#include <poll.h>
#include <span>
#include <string_view>
#include <termios.h>
#include <vector>

namespace host::signals {

// What arrived since the last Take.
struct Pending {
  int end_signal = 0;    // a signal whose default action ends the process: the run is to end
  int stop_signal = 0;   // SIGTSTP, SIGTTIN or SIGTTOU, not yet undone by a SIGCONT
  bool resumed = false;  // SIGCONT
  bool resized = false;  // SIGWINCH
};

// Installs the handlers (every signal whose default action ends or stops the process,
// and unblocks them; SIGTSTP alone is blocked and watched instead, see Stop), the
// self-pipe and the alternate stack for the crash path; SIGPIPE is ignored so that a
// closed output shows as EPIPE. Once per process. nullptr, or the call that could not
// make a descriptor it needs ("pipe"), with errno.
const char* Install();
Pending Take();
// The signals Install takes as ending the run: those whose default action ends the
// process on this system, without a fault of the process's own.
std::vector<int> EndingSignals();
// The signal that ends the run, once one came; 0 before.
int EndSignal();
// Whether an ending or a stopping signal waits to be acted on: a write that would
// wait longer is not worth finishing.
bool Interrupting();

// Waits for `fd` to be readable for at most `timeout_ms` (-1: no limit). False on
// the timeout and when a signal came first (then Take has something).
bool WaitReadable(int fd, int timeout_ms);
// The same for any of `fds` (at most three, POLLIN or POLLOUT each, as PollBySelect
// takes them), their revents filled.
bool WaitReady(std::span<pollfd> fds, int timeout_ms);

// What a crash gives back: `bytes` written to `fd`, then `modes` set on it. Pass
// fd -1 to restore nothing. `bytes` must fit kCrashBytesMax.
inline constexpr std::size_t kCrashBytesMax = 64;
void SetCrashRestore(int fd, const termios* modes, std::string_view bytes);

// The default action of an ending `signal`, now; it does not return.
void TakeDefaultAction(int signal);

// Stops the process with the stop `signal` and returns once it runs again, which the
// next Take reports as resumed. A SIGCONT that came after the stop was asked for undoes
// it: then the process does not stop at all.
void Stop(int signal);
// While one lives, SIGTTOU is blocked: then the kernel lets a process in the
// background set the terminal's modes or flush it, where it would stop it otherwise.
// For giving the terminal back, which must never wait for the foreground.
class TtouHeldOff {
 public:
  TtouHeldOff();
  TtouHeldOff(const TtouHeldOff&) = delete;
  TtouHeldOff& operator=(const TtouHeldOff&) = delete;
  ~TtouHeldOff();

 private:
  sigset_t before_{};
};

// Stops now when a stop signal waits: for a call that the kernel interrupts with
// SIGTTOU or SIGTTIN because the process is in the background and that nothing else
// needs undoing for. Returns at once when none waits.
void StopIfAsked();

}  // namespace host::signals
