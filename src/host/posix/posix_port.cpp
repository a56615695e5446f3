#include "host/posix/posix_port.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "host/posix/signals.h"
#include "pc/host.h"

namespace host {

namespace {
// "what: the system's reason", from errno.
std::string Because(std::string_view what) { return std::string(what) + ": " + std::strerror(errno); }

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}
}  // namespace

PosixPort::PosixPort() {
  if (const char* failed = signals::Install()) throw StartRefused{Because(failed)};
  if (terminal_.Open()) {
    stdin_is_terminal_ = terminal_.Is(STDIN_FILENO);
    stdout_is_terminal_ = terminal_.Is(STDOUT_FILENO);
    // Keys from elsewhere: the terminal's signal keys stay a person's way out.
    if (!raw_.Enter(terminal_.fd(), !stdin_is_terminal_)) {
      if (signals::EndSignal() != 0) throw pc::HostExit{signals::EndSignal()};
      throw StartRefused{Because("/dev/tty")};
    }
    found_ = vt::Conversation::Terminal{Environment("TERM"), Environment("COLORTERM"), raw_.found().c_cc[VERASE],
                                        stdin_is_terminal_, terminal_.Size()};
  } else if (errno != ENXIO && errno != ENOENT) {
    // ENXIO: no controlling terminal, a run without a screen. ENOENT: no /dev/tty at
    // all (a minimal container or chroot), and so no terminal to draw on either.
    throw StartRefused{Because("/dev/tty")};
  }
  UpdateCrashRestore();
}

PosixPort::~PosixPort() {
  if (given_back_) return;
  // The machine may be gone already: give back what needs no frame.
  if (terminal_open() && !give_back_.empty()) WriteWithin(give_back_, vt::Conversation::kGiveBackPatience);
  raw_.Leave();
  signals::SetCrashRestore(-1, nullptr, {});
}

void PosixPort::KeepGiveBack(std::string_view bytes) {
  give_back_ = bytes;
  UpdateCrashRestore();
}

void PosixPort::UpdateCrashRestore() {
  if (!terminal_open() || !raw_.active()) {
    signals::SetCrashRestore(-1, nullptr, {});
    return;
  }
  signals::SetCrashRestore(terminal_.fd(), &raw_.found(), give_back_);
}

hosting::Instant PosixPort::Now() const { return hosting::SteadyNow(); }

hosting::Port::Ready PosixPort::Wait(Ready wanted, std::optional<hosting::Instant> until) {
  std::array<pollfd, 3> fds = {{{wanted.display && terminal_open() ? terminal_.fd() : -1, POLLIN, 0},
                                {wanted.input ? STDIN_FILENO : -1, POLLIN, 0},
                                {wanted.output ? STDOUT_FILENO : -1, POLLOUT, 0}}};
  if (!signals::WaitReady(fds, hosting::TimeoutMs(until, Now()))) return {};
  return {fds[0].revents != 0, fds[1].revents != 0, fds[2].revents != 0};
}

hosting::Port::Events PosixPort::TakeEvents() {
  const signals::Pending pending = signals::Take();
  return {pending.end_signal, pending.stop_signal, pending.resumed, pending.resized};
}

void PosixPort::Stop(int stop_signal) {
  if (terminal_open()) {
    raw_.Leave();
    UpdateCrashRestore();
  }
  // A signal that ends the run and came meanwhile is not kept waiting by the stop.
  if (signals::EndSignal() == 0) signals::Stop(stop_signal);
}

void PosixPort::Resume() {
  if (terminal_open()) raw_.Reenter();
  UpdateCrashRestore();
}

std::string PosixPort::Arrived() {
  std::string bytes;
  while (terminal_.ReadArrived(bytes)) {
  }
  return bytes;
}

bool PosixPort::WriteWithin(std::string_view bytes, hosting::Duration patience) {
  return terminal_.WriteWithin(bytes, static_cast<int>(patience.count()));
}

// One byte at a time: the bytes after the program's last key are not its own.
hosting::Port::Read PosixPort::ReadInput(std::uint8_t& byte) {
  const ssize_t n = read(STDIN_FILENO, &byte, 1);
  if (n == 1) return Read::kByte;
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return Read::kNothingYet;
  return Read::kEnd;  // the end of the input, or an error taken as it
}

std::optional<std::size_t> PosixPort::WriteOutput(std::span<const std::uint8_t> bytes) {
  // No more than a pipe takes at once, so that a write that select let through never blocks.
  const ssize_t n = write(STDOUT_FILENO, bytes.data(), std::min<std::size_t>(bytes.size(), PIPE_BUF));
  if (n > 0) return static_cast<std::size_t>(n);
  const int error = n < 0 ? errno : EIO;
  if (error == EINTR || error == EAGAIN) return 0;
  if (error == EPIPE) throw pc::HostExit{SIGPIPE};  // the reader has gone: end quietly, as Unix programs do
  return std::nullopt;
}

void PosixPort::WriteStandardError(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(STDERR_FILENO, text.data(), text.size());
    if (n <= 0 && errno != EINTR) return;
    if (n > 0) text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PosixPort::GiveBack() {
  given_back_ = true;
  raw_.Leave();
  signals::SetCrashRestore(-1, nullptr, {});
}

}  // namespace host
