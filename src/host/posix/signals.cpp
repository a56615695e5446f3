#include "host/posix/signals.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#if __has_include(<sys/signalfd.h>)
#include <sys/signalfd.h>
#else
#include <sys/event.h>
#endif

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
// The stop signals a handler takes. The kernel sends them to a process that touches its
// terminal from the background, and only while they are not blocked. SIGTSTP is never
// taken (see Stop).
constexpr std::array kHandledStopSignals = {SIGTTIN, SIGTTOU};
// Signals a fault raises in the process itself, and those that leave a core: the
// terminal is given back from the handler, and the signal raised again.
constexpr std::array kCrashSignals = {
    SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL, SIGSYS, SIGTRAP,
#ifdef SIGEMT  // macOS and the BSDs: an emulator trap, which leaves a core as SIGILL does
    SIGEMT,
#endif
};

// Each flag is taken (read and cleared) in one step: a handler that ran between the
// two would be lost.
static_assert(std::atomic<int>::is_always_lock_free, "the handlers' flags must be safe in a handler");
volatile std::sig_atomic_t end_signal = 0;
std::atomic<int> stop_requested = 0;  // SIGTTIN or SIGTTOU, until a SIGCONT undoes it
std::atomic<int> resumed = 0;
std::atomic<int> resized = 0;
int wake_pipe[2] = {-1, -1};  // written by the handlers, read by WaitReady's select
std::atomic<int> woken = 0;   // the pipe may hold bytes to drain
int stop_watch = -1;          // readable once a SIGTSTP waits (MakeStopWatch)
bool stop_taken = false;      // the SIGTSTP that waits was reported, and Stop is to come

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
    for (int held : kHandledStopSignals) sigaddset(&action.sa_mask, held);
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

void Block(int signal) {
  const sigset_t just_this = Only(signal);
  sigprocmask(SIG_BLOCK, &just_this, nullptr);
}

bool StopWaits() {
  sigset_t waiting;
  return sigpending(&waiting) == 0 && sigismember(&waiting, SIGTSTP) == 1;
}

// A descriptor that WaitReady's select finds readable once a SIGTSTP waits, blocked.
#if __has_include(<sys/signalfd.h>)
// Linux: readable for as long as the signal waits. Never read: that would take it.
constexpr const char* kStopWatchCall = "signalfd";
int NewStopWatch() {
  const sigset_t tstp = Only(SIGTSTP);
  return signalfd(-1, &tstp, SFD_NONBLOCK | SFD_CLOEXEC);
}
void EmptyStopWatch() {}
#else
// macOS and the BSDs: a kqueue holds an event each time the signal is sent, blocked
// or not, until it is emptied.
constexpr const char* kStopWatchCall = "kqueue";
int NewStopWatch() {
  const int queue = kqueue();
  struct kevent watch;
  EV_SET(&watch, SIGTSTP, EVFILT_SIGNAL, EV_ADD, 0, 0, nullptr);
  if (queue >= 0 && kevent(queue, &watch, 1, nullptr, 0, nullptr) != 0) {
    close(queue);
    return -1;
  }
  return queue;
}
void EmptyStopWatch() {
  struct kevent seen;
  const timespec no_wait{};
  while (kevent(stop_watch, nullptr, 0, &seen, 1, &no_wait) > 0) {
  }
}
#endif

bool MakeStopWatch() {
  stop_watch = NewStopWatch();
  if (stop_watch >= 0 && !Selectable(stop_watch)) {
    close(stop_watch);
    stop_watch = -1;
    errno = EMFILE;  // as good as none: no wait could watch it
  }
  return stop_watch >= 0;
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

const char* Install() {
  static bool installed = false;
  if (installed) return nullptr;
  installed = true;
  if (!MakeWakePipe()) return "pipe";
  // Blocked before it is watched: one that came already stopped the process by its
  // default action, the terminal not yet touched.
  Handle(SIGTSTP, SIG_DFL, 0);
  Block(SIGTSTP);
  if (!MakeStopWatch()) return kStopWatchCall;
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
  for (int signal : kHandledStopSignals) take_over(signal, OnSignal, 0);
  for (int signal : {SIGCONT, SIGWINCH}) take_over(signal, OnSignal, 0);
  for (int signal : kCrashSignals) take_over(signal, OnCrash, SA_RESETHAND | SA_ONSTACK);
  Handle(SIGPIPE, SIG_IGN, 0);
  return nullptr;
}

Pending Take() {
  if (woken.exchange(0) != 0) DrainWakePipe();
  EmptyStopWatch();
  Pending pending;
  pending.end_signal = end_signal;  // it stays: the run ends however often it is asked
  // The continue first: a stop taken after it came after it, and stands.
  pending.resumed = resumed.exchange(0) != 0;
  pending.stop_signal = stop_requested.exchange(0);
  if (pending.stop_signal == 0 && StopWaits()) {
    pending.stop_signal = SIGTSTP;
    stop_taken = true;
  }
  pending.resized = resized.exchange(0) != 0;
  return pending;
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

bool Interrupting() { return end_signal != 0 || stop_requested != 0 || (!stop_taken && StopWaits()); }

bool WaitReadable(int fd, int timeout_ms) {
  std::array<pollfd, 1> fds = {{{fd, POLLIN, 0}}};
  return WaitReady(fds, timeout_ms) && fds[0].revents != 0;
}

bool WaitReady(std::span<pollfd> fds, int timeout_ms) {
  std::array<pollfd, 5> all{};
  const std::size_t count = std::min(fds.size(), all.size() - 2);
  std::copy_n(fds.begin(), count, all.begin());
  all[count] = {wake_pipe[0], POLLIN, 0};
  all[count + 1] = {stop_watch, POLLIN, 0};
  const int ready = PollBySelect(std::span(all).first(count + 2), timeout_ms);
  std::copy_n(all.begin(), count, fds.begin());
  if (ready <= 0) return false;  // timeout, or EINTR from a signal
  return all[count].revents == 0 && all[count + 1].revents == 0;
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

// Sending a stop signal discards every SIGCONT not yet delivered, also one sent a few
// microseconds before. A stop that a handler took and the process raised again to stop
// itself could so swallow the SIGCONT sent after the first, and the process stayed
// stopped with no one to continue it. So SIGTSTP, the stop a person or a shell asks
// for, is never taken: it waits, blocked, from the moment it comes, and unblocked with
// its default action it stops the process now, unless a SIGCONT came since, which the
// kernel took as undoing it. SIGTTIN and SIGTTOU must be handled (kHandledStopSignals)
// and are raised again: one sent from outside with a SIGCONT microseconds behind it can
// still be lost.
void Stop(int signal) {
  if (signal == SIGTSTP) {
    Unblock(SIGTSTP);  // the process stops here, unless undone
    Block(SIGTSTP);
    stop_taken = false;
  } else {
    Block(signal);
    Handle(signal, SIG_DFL, 0);
    // Pending from here on, so the kernel itself drops it should a SIGCONT come now;
    // one that came before shows in the flags.
    raise(signal);
    const bool undone = resumed != 0 && stop_requested == 0;
    stop_requested = 0;
    if (undone) Handle(signal, SIG_IGN, 0);  // ignoring a signal discards it while pending
    Unblock(signal);  // the process stops here, unless undone
    Handle(signal, OnSignal, 0);
  }
  // Running again, which is what a continue says: also where no SIGCONT came, the
  // kernel having dropped the stop of a process group that no shell controls.
  resumed = 1;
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
