#include "host/posix/signals.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace host::signals {

namespace {
constexpr std::array kEndSignals = {SIGTERM, SIGINT, SIGQUIT, SIGHUP};
constexpr std::array kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT};

volatile std::sig_atomic_t end_signal = 0;
volatile std::sig_atomic_t hung_up = 0;
volatile std::sig_atomic_t stop_requested = 0;
volatile std::sig_atomic_t resumed = 0;
volatile std::sig_atomic_t resized = 0;
int wake_pipe[2] = {-1, -1};  // written by the handlers, read by WaitReadable's poll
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
      stop_requested = 1;
      break;
    case SIGCONT:
      resumed = 1;
      break;
    case SIGWINCH:
      resized = 1;
      break;
    case SIGHUP:
      hung_up = 1;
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
  if (crash_ready && crash_fd >= 0) {
    if (!hung_up) {
      [[maybe_unused]] const ssize_t ignored = write(crash_fd, crash_bytes.data(), crash_size);
    }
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
  sigaction(signal, &action, nullptr);
}

void MakeWakePipe() {
  if (pipe(wake_pipe) != 0) return;
  for (int fd : wake_pipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
}

void DrainWakePipe() {
  std::array<char, 64> sink{};
  while (read(wake_pipe[0], sink.data(), sink.size()) > 0) {
  }
}
}  // namespace

void Install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  MakeWakePipe();
  stack_t stack{};
  stack.ss_sp = crash_stack.data();
  stack.ss_size = crash_stack.size();
  sigaltstack(&stack, nullptr);
  // No SA_RESTART: a blocking call returns EINTR and the host looks at the flags.
  for (int signal : kEndSignals) Handle(signal, OnSignal, 0);
  for (int signal : {SIGTSTP, SIGCONT, SIGWINCH}) Handle(signal, OnSignal, 0);
  for (int signal : kCrashSignals) Handle(signal, OnCrash, SA_RESETHAND | SA_ONSTACK);
  Handle(SIGPIPE, SIG_IGN, 0);
}

Pending Take() {
  if (woken) {
    woken = 0;
    DrainWakePipe();
  }
  Pending pending;
  pending.end_signal = end_signal;
  pending.stop = stop_requested != 0;
  pending.resumed = resumed != 0;
  pending.resized = resized != 0;
  stop_requested = 0;
  resumed = 0;
  resized = 0;
  return pending;  // end_signal stays: the run ends however often it is asked
}

bool HungUp() { return hung_up != 0; }

bool WaitReadable(int fd, int timeout_ms) {
  std::array<pollfd, 2> fds = {{{fd, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}}};
  const int ready = poll(fds.data(), wake_pipe[0] >= 0 ? 2 : 1, timeout_ms);
  if (ready <= 0) return false;  // timeout, or EINTR from a signal
  if (fds[1].revents != 0) return false;
  return fds[0].revents != 0;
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
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal);
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  raise(signal);
  if (signal == SIGTSTP) Handle(SIGTSTP, OnSignal, 0);
}

}  // namespace host::signals
