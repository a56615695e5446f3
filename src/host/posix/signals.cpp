#include "host/posix/signals.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "host/posix/ready.h"

namespace host::signals {

namespace {
// Every signal whose default action ends the process without a fault of its own:
// each gives the terminal back first. SIGPIPE is ignored instead (a closed output is
// an error the host sees). The list is the system's: EndingSignals adds the real-time
// ones where there are such.
constexpr std::array kEndSignals = {
    SIGTERM, SIGINT,  SIGQUIT, SIGHUP,  SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
// SIGIO ends the process where it is System V's SIGPOLL (Linux); on macOS and the BSDs
// it is ignored by default, and a handler would make it end the run.
#if defined(SIGPOLL) && SIGPOLL == SIGIO
    SIGIO,
#endif
#ifdef SIGPWR  // Linux
    SIGPWR,
#endif
#ifdef SIGSTKFLT  // Linux
    SIGSTKFLT,
#endif
};
constexpr std::array kStopSignals = {SIGTSTP, SIGTTIN, SIGTTOU};
// Signals a fault raises in the process itself, and those that leave a core: the
// terminal is given back from the handler, and the signal raised again.
constexpr std::array kCrashSignals = {
    SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL, SIGSYS, SIGTRAP,
#ifdef SIGEMT  // macOS and the BSDs: an emulator trap, which leaves a core as SIGILL does
    SIGEMT,
#endif
};

volatile std::sig_atomic_t end_signal = 0;
volatile std::sig_atomic_t stop_requested = 0;  // the stop signal, until a SIGCONT undoes it
volatile std::sig_atomic_t resumed = 0;
volatile std::sig_atomic_t resized = 0;
int wake_pipe[2] = {-1, -1};  // written by the handlers, read by WaitReady's select
volatile std::sig_atomic_t woken = 0;  // the pipe may hold bytes to drain

// The crash path's restore, kept ready; `crash_ready` is cleared while it changes.
volatile std::sig_atomic_t crash_ready = 0;
int crash_fd = -1;
termios crash_modes{};
bool crash_has_modes = false;
std::array<char, kCrashBytesMax> crash_bytes{};
std::size_t crash_size = 0;
alignas(16) std::array<char, 64 * 1024> crash_stack{};

void Wake() {
  woken = 1;
  const char byte = 0;
  [[maybe_unused]] const ssize_t ignored = write(wake_pipe[1], &byte, 1);
}

void OnSignal(int signal) {
  const int saved_errno = errno;
  switch (signal) {
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
      stop_requested = signal;
      break;
    case SIGCONT:
      stop_requested = 0;  // as the kernel drops a stop still pending when SIGCONT comes
      resumed = 1;
      break;
    case SIGWINCH:
      resized = 1;
      break;
    case SIGHUP:  // the terminal's own end outranks whatever came before it
      end_signal = signal;
      break;
    default:
      if (end_signal == 0) end_signal = signal;
      break;
  }
  Wake();
  errno = saved_errno;
}

void OnCrash(int signal) {
  // The terminal's descriptor does not block: a terminal gone or stalled costs nothing.
  if (crash_ready && crash_fd >= 0) {
    [[maybe_unused]] const ssize_t ignored = write(crash_fd, crash_bytes.data(), crash_size);
    if (crash_has_modes) tcsetattr(crash_fd, TCSANOW, &crash_modes);
  }
  // SA_RESETHAND put the default action back; the signal, blocked while we run,
  // is delivered again as we return (a fault faults once more), leaving its core.
  raise(signal);
}

void Handle(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  // A stop and a continue are taken one after the other, in the order they came: the
  // kernel may start a later signal's handler before an earlier one has run a step.
  if (handler == OnSignal) {
    for (int held : kStopSignals) sigaddset(&action.sa_mask, held);
    sigaddset(&action.sa_mask, SIGCONT);
  }
  sigaction(signal, &action, nullptr);
}

sigset_t Only(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  return set;
}

void Unblock(int signal) {
  const sigset_t just_this = Only(signal);
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
}

bool MakeWakePipe() {
  if (pipe(wake_pipe) != 0) return false;
  if (!Selectable(wake_pipe[0])) {
    close(wake_pipe[0]);
    close(wake_pipe[1]);
    errno = EMFILE;  // as good as none: no wait could watch it
    return false;
  }
  for (int fd : wake_pipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  return true;
}

void DrainWakePipe() {
  std::array<char, 64> sink{};
  while (read(wake_pipe[0], sink.data(), sink.size()) > 0) {
  }
}
}  // namespace

bool Install() {
  static bool installed = false;
  if (installed) return true;
  installed = true;
  if (!MakeWakePipe()) return false;
  stack_t stack{};
  stack.ss_sp = crash_stack.data();
  stack.ss_size = crash_stack.size();
  sigaltstack(&stack, nullptr);
  // No SA_RESTART: a blocking call returns EINTR and the host looks at the flags. A
  // signal blocked by whoever started the process would never reach its handler.
  auto take_over = [](int signal, void (*handler)(int), int flags) {
    Handle(signal, handler, flags);
    Unblock(signal);
  };
  for (int signal : EndingSignals()) take_over(signal, OnSignal, 0);
  for (int signal : kStopSignals) take_over(signal, OnSignal, 0);
  for (int signal : {SIGCONT, SIGWINCH}) take_over(signal, OnSignal, 0);
  for (int signal : kCrashSignals) take_over(signal, OnCrash, SA_RESETHAND | SA_ONSTACK);
  Handle(SIGPIPE, SIG_IGN, 0);
  return true;
}

Pending Take() {
  if (woken) {
    woken = 0;
    DrainWakePipe();
  }
  Pending pending;
  pending.end_signal = end_signal;
  pending.stop_signal = stop_requested;
  pending.resumed = resumed != 0;
  pending.resized = resized != 0;
  stop_requested = 0;
  resumed = 0;
  resized = 0;
  return pending;  // end_signal stays: the run ends however often it is asked
}

std::vector<int> EndingSignals() {
  std::vector<int> signals(kEndSignals.begin(), kEndSignals.end());
  // Real-time signals are not POSIX's own but an option of it; macOS has none. Where
  // they exist, the C library may keep the first few for itself, which SIGRTMIN
  // leaves out.
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
#endif
  return signals;
}

int EndSignal() { return end_signal; }

bool Interrupting() { return end_signal != 0 || stop_requested != 0; }

bool WaitReadable(int fd, int timeout_ms) {
  std::array<pollfd, 1> fds = {{{fd, POLLIN, 0}}};
  return WaitReady(fds, timeout_ms) && fds[0].revents != 0;
}

bool WaitReady(std::span<pollfd> fds, int timeout_ms) {
  std::array<pollfd, 4> all{};
  const std::size_t count = std::min(fds.size(), all.size() - 1);
  std::copy_n(fds.begin(), count, all.begin());
  all[count] = {wake_pipe[0], POLLIN, 0};
  const int ready = PollBySelect(std::span(all).first(count + 1), timeout_ms);
  std::copy_n(all.begin(), count, fds.begin());
  if (ready <= 0) return false;  // timeout, or EINTR from a signal
  return all[count].revents == 0;
}

void SetCrashRestore(int fd, const termios* modes, std::string_view bytes) {
  crash_ready = 0;
  crash_fd = fd;
  crash_has_modes = modes != nullptr;
  if (modes) crash_modes = *modes;
  crash_size = std::min(bytes.size(), crash_bytes.size());
  if (crash_size > 0) std::memcpy(crash_bytes.data(), bytes.data(), crash_size);
  crash_ready = 1;
}

void TakeDefaultAction(int signal) {
  Handle(signal, SIG_DFL, 0);
  Unblock(signal);
  raise(signal);
}

void Stop(int signal) {
  const sigset_t just_this = Only(signal);
  sigprocmask(SIG_BLOCK, &just_this, nullptr);
  Handle(signal, SIG_DFL, 0);
  // Pending from here on, so the kernel itself drops it should a SIGCONT come now;
  // one that came before shows in the flags.
  raise(signal);
  const bool undone = resumed != 0 && stop_requested == 0;
  stop_requested = 0;
  if (undone) Handle(signal, SIG_IGN, 0);  // ignoring a signal discards it while pending
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);  // the process stops here, unless undone
  Handle(signal, OnSignal, 0);
}

TtouHeldOff::TtouHeldOff() {
  const sigset_t ttou = Only(SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &before_);
}

TtouHeldOff::~TtouHeldOff() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

void StopIfAsked() {
  const int signal = stop_requested;
  if (signal != 0) Stop(signal);
}

}  // namespace host::signals
