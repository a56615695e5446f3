#include "host/posix/posix_host.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "host/posix/signals.h"
#include "pc/machine.h"
#include "vt/glyphs.h"

namespace host {

namespace {
// What a crash or a lost program gives back without a last frame: a frame cut
// short closed, the pen plain, autowrap on, the cursor shown.
constexpr std::string_view kGiveBackBytes = "\x1b[?2026l\x1b[0m\x1b[?7h\x1b[?25h";
constexpr std::string_view kKittyPush = "\x1b[>1u";              // Escape and Alt keys unambiguous
constexpr std::string_view kKittyPop = "\x1b[<u";
constexpr std::uint8_t kCtrlC = 0x03;

// "what: the system's reason", from errno.
std::string Because(std::string_view what) { return std::string(what) + ": " + std::strerror(errno); }

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Milliseconds from now to `deadline`, rounded up; 0 once it has passed.
int MsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  return static_cast<int>(std::max<decltype(left)>(left, 0));
}
}  // namespace

PosixHost::PosixHost()
    : survey_(Environment("TERM"), Environment("COLORTERM")), presenter_(survey_.colour_mode(), vt::WindowSize{}) {
  if (!signals::Install()) throw StartRefused{Because("pipe")};
  if (terminal_.Open()) {
    stdin_is_terminal_ = terminal_.Is(STDIN_FILENO);
    stdout_is_terminal_ = terminal_.Is(STDOUT_FILENO);
    // Keys from elsewhere: the terminal's signal keys stay a person's way out.
    if (!raw_.Enter(terminal_.fd(), !stdin_is_terminal_)) {
      if (signals::EndSignal() != 0) throw pc::HostExit{signals::EndSignal()};
      throw StartRefused{Because("/dev/tty")};
    }
    screen_ = true;
    presenter_.Resize(terminal_.Size());
    decoder_ = vt::KeyDecoder(raw_.found().c_cc[VERASE]);
  } else if (errno != ENXIO) {  // ENXIO: no controlling terminal, a run without a screen
    throw StartRefused{Because("/dev/tty")};
  }
  decoder_clock_ = Clock::now();
  UpdateCrashRestore();
}

PosixHost::~PosixHost() {
  if (finished_) return;
  // The machine may be gone already: give back what needs no frame.
  if (screen_ && presenter_.acquired())
    terminal_.WriteWithin(GiveBackBytes(), kGiveBackPatienceMs);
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
  signals::SetCrashRestore(terminal_.fd(), &raw_.found(), presenter_.acquired() ? GiveBackBytes() : "");
}

std::string_view PosixHost::KittyPop() const { return kitty_pushed_ ? kKittyPop : ""; }

std::string PosixHost::GiveBackBytes() const { return std::string(kGiveBackBytes) + std::string(KittyPop()); }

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
  for (;;) {
    const signals::Pending pending = signals::Take();
    if (pending.end_signal != 0) throw pc::HostExit{pending.end_signal};
    if (pending.stop_signal == 0) {
      if (pending.resumed) Resume();
      if (pending.resized && screen_) presenter_.Resize(terminal_.Size());
      break;
    }
    Suspend();
    // A signal that ends the run and came meanwhile is not kept waiting by the stop.
    if (signals::EndSignal() == 0) signals::Stop(pending.stop_signal);
    // Continued, or a SIGCONT came first: the next look finds it and draws anew.
  }
  if (terminal_.gone()) throw pc::HostExit{0};
}

std::optional<std::uint8_t> PosixHost::ReadStdinByte() {
  ServiceSignals();
  // Input that never runs dry never waits: the screen still follows it now and then.
  if (Clock::now() >= next_frame_) {
    Present();
    next_frame_ = Clock::now() + std::chrono::milliseconds(kRedirectedFrameMs);
  }
  bool waited = false;
  for (;;) {
    // One byte at a time: the bytes after the program's last key are not its own.
    std::uint8_t byte = 0;
    if (signals::WaitReadable(STDIN_FILENO, waited ? -1 : 0)) {
      const ssize_t n = read(STDIN_FILENO, &byte, 1);
      if (n == 1) return byte;
      if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // The end of the input, or an error taken as it; a signal that came with it
        // (Ctrl+C ends the writer too) ends the run as itself.
        ServiceSignals();
        return std::nullopt;
      }
    }
    ServiceSignals();
    Present();  // the program is about to wait for its input
    waited = true;
  }
}

bool PosixHost::WriteStdout(std::span<const std::uint8_t> bytes) {
  if (stdout_failed_) {
    // All the program still writes here is its report of the failure.
    report_.append(bytes.begin(), bytes.begin() + std::min(bytes.size(), kReportBytesMax - report_.size()));
    return false;
  }
  while (!bytes.empty()) {
    WaitStdoutWritable();
    // No more than a pipe takes at once, so that a write that poll let through never blocks.
    const ssize_t n = write(STDOUT_FILENO, bytes.data(), std::min<std::size_t>(bytes.size(), PIPE_BUF));
    if (n > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(n));
      continue;
    }
    const int error = n < 0 ? errno : EIO;
    if (error == EINTR || error == EAGAIN) continue;
    ServiceSignals();  // SIGXFSZ comes with its EFBIG: the signal ends the run, not the write
    if (error == EPIPE) throw pc::HostExit{SIGPIPE};  // the reader has gone: end quietly, as Unix programs do
    stdout_failed_ = true;
    return false;
  }
  return true;
}

// Until standard output takes bytes. Once it has taken none for a while, the keys a
// person types are read meanwhile: a Ctrl+C among them ends the run, the others wait
// their turn.
void PosixHost::WaitStdoutWritable() {
  const bool keys_from_terminal = screen_ && stdin_is_terminal_;
  const Clock::time_point stuck_at = Clock::now() + std::chrono::milliseconds(kStuckOutputMs);
  for (;;) {
    int timeout_ms = -1;
    bool stuck = keys_from_terminal;
    if (keys_from_terminal && Clock::now() < stuck_at) {
      timeout_ms = MsUntil(stuck_at);
      stuck = false;
    }
    std::array<pollfd, 2> fds = {{{STDOUT_FILENO, POLLOUT, 0}, {stuck ? terminal_.fd() : -1, POLLIN, 0}}};
    if (signals::WaitReady(fds, timeout_ms)) {
      if (fds[0].revents != 0) return;
      HoldTypedKeys();
      continue;
    }
    ServiceSignals();  // a signal came, or the time ran out
  }
}

void PosixHost::HoldTypedKeys() {
  ReadKeys();
  while (const auto event = decoder_.TakeEvent()) {
    if (event->character == kCtrlC) throw pc::HostExit{SIGINT};
    held_keys_.push_back(*event);
  }
  if (terminal_.gone()) throw pc::HostExit{0};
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
  for (; !held_keys_.empty(); held_keys_.pop_front())
    if (keyboard) keyboard->Push(held_keys_.front());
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
  const int brief = MsUntil(deadline);
  return settle < 0 ? brief : std::min(settle, brief);
}

void PosixHost::PumpKeys(pc::Keyboard& keyboard, Wait wait) {
  ServiceSignals();
  if (wait != Wait::kNo) Present();
  if (!screen_) {
    if (wait == Wait::kUntilKey) throw pc::HostExit{0};  // no keyboard: no key can ever come
    return;
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kIdleWaitMs);
  for (;;) {
    ReadKeys();
    if (Deliver(&keyboard) && wait != Wait::kNo) Present();  // what the answers changed is drawn at once
    if (terminal_.gone()) throw pc::HostExit{0};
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
    signals::WaitReadable(terminal_.fd(), MsUntil(deadline));
    ReadKeys();
    Deliver(nullptr);
  }
}

void PosixHost::Finish() {
  if (finished_) return;
  finished_ = true;
  if (screen_ && machine_ && terminal_.usable()) {
    AwaitAnswer();
    const std::string give_back = GiveBackBytes();
    std::string out(KittyPop());
    kitty_pushed_ = false;
    presenter_.Leave(machine_->video, machine_->con.attribute(), out);
    RingBells(out);
    if (!terminal_.WriteWithin(out, kGiveBackPatienceMs)) {
      // A terminal that has stopped reading: what it has not taken yet is dropped, so
      // that the bytes that give it back still fit.
      terminal_.DropUnsent();
      terminal_.WriteWithin(give_back, kGiveBackPatienceMs);
    }
  }
  raw_.Leave();
  signals::SetCrashRestore(-1, nullptr, {});
  ShowReport();
}

// In the terminal's own characters once its modes are the shell's, or on standard
// error without one.
void PosixHost::ShowReport() {
  if (report_.empty()) return;
  const bool on_terminal = screen_ && terminal_.usable();
  std::string text;
  for (const char byte : report_) {
    const auto code = static_cast<std::uint8_t>(byte);
    if (code == '\r' && !on_terminal) continue;
    if (code < 0x80) {
      text += byte;
    } else {
      text += vt::kUtf8Glyphs[code].view();
    }
  }
  if (on_terminal) {
    terminal_.WriteWithin(text, kGiveBackPatienceMs);
    return;
  }
  for (std::string_view rest = text; !rest.empty();) {
    const ssize_t n = write(STDERR_FILENO, rest.data(), rest.size());
    if (n <= 0 && errno != EINTR) return;
    if (n > 0) rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace host
