#include "host/posix_host.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

#include "host/host_exit.h"
#include "host/signals.h"
#include "pc/machine.h"

namespace host {

namespace {
// What a crash or a lost program gives back without a last frame: a frame cut
// short closed, the pen plain, autowrap on, the cursor shown.
constexpr std::string_view kGiveBackBytes = "\x1b[?2026l\x1b[0m\x1b[?7h\x1b[?25h";

ColourMode ColourModeOfEnvironment() {
  const char* colorterm = std::getenv("COLORTERM");
  const std::string_view value = colorterm ? colorterm : "";
  return value == "truecolor" || value == "24bit" ? ColourMode::kTrueColour : ColourMode::kStandard16;
}
}  // namespace

PosixHost::PosixHost() : presenter_(ColourModeOfEnvironment(), WindowSize{}) {
  signals::Install();
  screen_ = terminal_.Open() && raw_.Enter(terminal_.fd());
  if (screen_) presenter_.Resize(terminal_.Size());
  stdin_is_terminal_ = terminal_.Is(STDIN_FILENO);
  stdout_is_terminal_ = terminal_.Is(STDOUT_FILENO);
  UpdateCrashRestore();
}

PosixHost::~PosixHost() {
  if (finished_) return;
  // The machine may be gone already: give back what needs no frame.
  if (screen_ && presenter_.acquired()) Send(kGiveBackBytes);
  raw_.Leave();
  signals::SetCrashRestore(-1, nullptr, {});
}

void PosixHost::Send(std::string_view bytes) {
  if (!bytes.empty()) terminal_.Write(bytes);
}

void PosixHost::UpdateCrashRestore() {
  if (!screen_ || !raw_.active()) {
    signals::SetCrashRestore(-1, nullptr, {});
    return;
  }
  signals::SetCrashRestore(terminal_.fd(), &raw_.found(), presenter_.acquired() ? kGiveBackBytes : "");
}

void PosixHost::RingBells(std::string& out) {
  const int bells = machine_->con.bells();
  if (presenter_.acquired() && bells > bells_rung_) {
    out.append(static_cast<std::size_t>(bells - bells_rung_), '\a');
    bells_rung_ = bells;
  }
}

void PosixHost::Present() {
  if (!screen_ || !machine_ || !terminal_.usable()) return;
  const bool was_acquired = presenter_.acquired();
  std::string out;
  presenter_.Frame(machine_->video, out);
  RingBells(out);
  Send(out);
  if (presenter_.acquired() != was_acquired) UpdateCrashRestore();
}

void PosixHost::Suspend() {
  if (!screen_) return;
  std::string out;
  if (machine_ && terminal_.usable()) presenter_.Leave(machine_->video, machine_->con.attribute(), out);
  Send(out);
  raw_.Leave();
  UpdateCrashRestore();
}

void PosixHost::Resume() {
  if (!screen_) return;
  raw_.Reenter();
  // What the shell wrote meanwhile goes up into the scrollback; the screen is drawn anew.
  presenter_.Reacquire();
  presenter_.Resize(terminal_.Size());
  UpdateCrashRestore();
}

void PosixHost::ServiceSignals() {
  const signals::Pending pending = signals::Take();
  if (pending.end_signal != 0) throw HostExit{pending.end_signal};
  if (pending.stop) {
    Suspend();
    signals::TakeDefaultAction(SIGTSTP);
    Resume();
  }
  if (pending.resumed) Resume();
  if (pending.resized && screen_) presenter_.Resize(terminal_.Size());
  if (terminal_.gone()) throw HostExit{0};
}

bool PosixHost::FillStdinBuffer() {
  stdin_buffer_.clear();
  stdin_next_ = 0;
  Present();  // the program is about to wait for its input
  std::array<char, 4096> chunk{};
  for (;;) {
    if (!signals::WaitReadable(STDIN_FILENO, -1)) {
      ServiceSignals();
      Present();
      continue;
    }
    const ssize_t n = read(STDIN_FILENO, chunk.data(), chunk.size());
    if (n > 0) {
      stdin_buffer_.assign(chunk.data(), static_cast<std::size_t>(n));
      return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return false;  // the end of the input, or an error taken as its end
  }
}

std::optional<std::uint8_t> PosixHost::ReadStdinByte() {
  ServiceSignals();
  if (stdin_next_ == stdin_buffer_.size() && !FillStdinBuffer()) return std::nullopt;
  return static_cast<std::uint8_t>(stdin_buffer_[stdin_next_++]);
}

void PosixHost::WriteStdout(std::span<const std::uint8_t> bytes) {
  while (!stdout_closed_ && !bytes.empty()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      ServiceSignals();
    } else if (n < 0 && errno == EAGAIN) {
      pollfd writable{STDOUT_FILENO, POLLOUT, 0};
      poll(&writable, 1, kBriefWaitMs);
    } else {
      stdout_closed_ = true;  // EPIPE: nobody reads it any more; the rest is dropped
    }
  }
}

void PosixHost::PumpKeys(pc::Keyboard&, Wait wait) {
  ServiceSignals();
  if (wait == Wait::kNo) return;
  Present();
  if (!screen_) {
    if (wait == Wait::kUntilKey) throw HostExit{0};  // no keyboard: no key can ever come
    return;
  }
  if (!signals::WaitReadable(terminal_.fd(), wait == Wait::kUntilKey ? -1 : kBriefWaitMs)) ServiceSignals();
}

void PosixHost::Finish() {
  if (finished_) return;
  finished_ = true;
  if (screen_ && machine_ && terminal_.usable() && !signals::HungUp()) {
    std::string out;
    presenter_.Leave(machine_->video, machine_->con.attribute(), out);
    RingBells(out);
    Send(out);
  }
  raw_.Leave();
  signals::SetCrashRestore(-1, nullptr, {});
}

}  // namespace host
