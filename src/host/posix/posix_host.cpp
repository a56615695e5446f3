#include "host/posix/posix_host.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

#include "host/posix/host_exit.h"
#include "host/posix/signals.h"
#include "pc/machine.h"

namespace host {

namespace {
// What a crash or a lost program gives back without a last frame: a frame cut
// short closed, the pen plain, autowrap on, the cursor shown.
constexpr std::string_view kGiveBackBytes = "\x1b[?2026l\x1b[0m\x1b[?7h\x1b[?25h";
constexpr std::string_view kKittyPush = "\x1b[>1u";              // Escape and Alt keys unambiguous
constexpr std::string_view kKittyPop = "\x1b[<u";

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}
}  // namespace

PosixHost::PosixHost()
    : survey_(Environment("TERM"), Environment("COLORTERM")), presenter_(survey_.colour_mode(), vt::WindowSize{}) {
  signals::Install();
  screen_ = terminal_.Open() && raw_.Enter(terminal_.fd());
  if (screen_) {
    presenter_.Resize(terminal_.Size());
    decoder_ = vt::KeyDecoder(raw_.found().c_cc[VERASE]);
  }
  decoder_clock_ = Clock::now();
  stdin_is_terminal_ = terminal_.Is(STDIN_FILENO);
  stdout_is_terminal_ = terminal_.Is(STDOUT_FILENO);
  UpdateCrashRestore();
}

PosixHost::~PosixHost() {
  if (finished_) return;
  // The machine may be gone already: give back what needs no frame.
  if (screen_ && presenter_.acquired()) Send(std::string(kGiveBackBytes) + std::string(KittyPop()));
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
  const std::string bytes = presenter_.acquired() ? std::string(kGiveBackBytes) + std::string(KittyPop()) : "";
  signals::SetCrashRestore(terminal_.fd(), &raw_.found(), bytes);
}

std::string_view PosixHost::KittyPop() const { return kitty_pushed_ ? kKittyPop : ""; }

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
  AskAboutTerminal(out);
  Send(out);
  if (presenter_.acquired() != was_acquired) UpdateCrashRestore();
}

// Only once the screen is the program's, and only when keys come from the terminal,
// so that every answer is read back before the shell could see it.
void PosixHost::AskAboutTerminal(std::string& out) {
  if (asked_ || !stdin_is_terminal_ || !presenter_.acquired()) return;
  out += vt::TerminalSurvey::kFirstQueries;
  survey_.Asked();
  asked_ = true;
}

void PosixHost::Suspend() {
  if (!screen_) return;
  std::string out(KittyPop());
  if (machine_ && terminal_.usable()) presenter_.Leave(machine_->video, machine_->con.attribute(), out);
  kitty_pushed_ = false;
  Send(out);
  raw_.Leave();
  UpdateCrashRestore();
}

void PosixHost::Resume() {
  if (!screen_) return;
  raw_.Reenter();
  if (kitty_ && !kitty_pushed_) {
    Send(kKittyPush);
    kitty_pushed_ = true;
  }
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
      poll(&writable, 1, kOutputWaitMs);
    } else {
      stdout_closed_ = true;  // EPIPE: nobody reads it any more; the rest is dropped
    }
  }
}

void PosixHost::ReadKeys() {
  std::string bytes;
  while (terminal_.ReadArrived(bytes)) {
  }
  if (!bytes.empty()) {
    // When they came is not known, only that it was since the last look: taken as
    // now, so that a sequence the terminal split is never cut by the Escape wait.
    for (char byte : bytes) decoder_.Feed(static_cast<std::uint8_t>(byte));
    decoder_clock_ = Clock::now();
    return;
  }
  // The decoder counts whole milliseconds; the rest of one carries over to the next look.
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - decoder_clock_);
  decoder_.Tick(static_cast<int>(std::min<std::chrono::milliseconds::rep>(elapsed.count(), vt::KeyDecoder::kEscapeWaitMs)));
  decoder_clock_ += elapsed;
}

void PosixHost::TakeReply(const vt::TerminalReply& reply) {
  survey_.Take(reply);
  // Further questions only while the program runs: at the end nobody waits for them.
  // They set a colour to read it back, and leave the terminal's pen plain.
  const std::string follow_up = finished_ ? "" : survey_.TakeFollowUp();
  if (!follow_up.empty()) {
    Send(follow_up);
    presenter_.ForgetPen();
  }
  ApplySurvey();
  if (!survey_.kitty_keyboard() || kitty_) return;
  kitty_ = true;
  Send(kKittyPush);
  kitty_pushed_ = true;
  UpdateCrashRestore();
}

// A change repaints the screen with the next frame.
void PosixHost::ApplySurvey() {
  if (const std::optional<bool> synchronized = survey_.synchronized_output())
    presenter_.SetSynchronizedOutput(*synchronized);
  presenter_.SetColourMode(survey_.colour_mode());
  presenter_.SetBackgroundErase(survey_.background_erase());
}

// Whether the terminal answered anything.
bool PosixHost::Deliver(pc::Keyboard* keyboard) {
  while (const auto event = decoder_.TakeEvent())
    if (keyboard) keyboard->Push(*event);
  bool answered = false;
  while (const auto reply = decoder_.TakeReply()) {
    TakeReply(*reply);
    answered = true;
  }
  return answered;
}

int PosixHost::WaitMs(Wait wait, Clock::time_point deadline) const {
  const int settle = decoder_.ms_until_settled();
  if (wait == Wait::kUntilKey) return settle;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  const int brief = static_cast<int>(std::max<decltype(left)>(left, 0));
  return settle < 0 ? brief : std::min(settle, brief);
}

void PosixHost::PumpKeys(pc::Keyboard& keyboard, Wait wait) {
  ServiceSignals();
  if (wait != Wait::kNo) Present();
  if (!screen_) {
    if (wait == Wait::kUntilKey) throw HostExit{0};  // no keyboard: no key can ever come
    return;
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kIdleWaitMs);
  for (;;) {
    ReadKeys();
    if (Deliver(&keyboard) && wait != Wait::kNo) Present();  // what the answers changed is drawn at once
    if (terminal_.gone()) throw HostExit{0};
    if (wait == Wait::kNo || keyboard.waiting() > 0) return;
    if (wait == Wait::kBriefly && Clock::now() >= deadline) return;
    if (!signals::WaitReadable(terminal_.fd(), WaitMs(wait, deadline))) {
      ServiceSignals();
      Present();  // a resize or a continue repaints while the program waits
    }
  }
}

// An answer still on its way would reach the shell as typed text: read it first.
void PosixHost::AwaitAnswer() {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kReplyWaitMs);
  while (asked_ && survey_.answers_due() && terminal_.usable() && Clock::now() < deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    signals::WaitReadable(terminal_.fd(), static_cast<int>(std::max<decltype(left)>(left, 0)));
    ReadKeys();
    Deliver(nullptr);
  }
}

void PosixHost::Finish() {
  if (finished_) return;
  finished_ = true;
  if (screen_ && machine_ && terminal_.usable() && !signals::HungUp()) {
    AwaitAnswer();
    std::string out(KittyPop());
    kitty_pushed_ = false;
    presenter_.Leave(machine_->video, machine_->con.attribute(), out);
    RingBells(out);
    Send(out);
  }
  raw_.Leave();
  signals::SetCrashRestore(-1, nullptr, {});
}

}  // namespace host
