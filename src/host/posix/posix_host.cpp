#include "host/posix/posix_host.h"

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
#include "pc/keyboard.h"
#include "vt/clock.h"
#include "vt/composed_screen.h"
#include "vt/key_wait.h"

namespace host {

namespace {
// "what: the system's reason", from errno.
std::string Because(std::string_view what) { return std::string(what) + ": " + std::strerror(errno); }

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The end of redirected input ends the program with the machine's cursor where it
// last printed, at the top of the intro: the shell's next line would be written over
// the picture. It goes at the start of the row below the last one that shows
// anything instead; line feeds take it there from where the last frame left it, and
// past the window's bottom row they scroll.
std::string BelowWhatWasDrawn(const pc::Video& video, vt::WindowSize window) {
  const int rows = vt::VisibleRows(window);
  int below = 0;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < vt::VisibleColumns(window); ++column)
      if (!vt::IsBlank(video.at(row, column).character) || vt::Background(video.at(row, column).attribute) != 0)
        below = row + 1;
  const int at = std::min(video.cursor().row, rows - 1);
  if (rows == 0 || below <= at) return {};
  return "\r" + std::string(static_cast<std::size_t>(below - at), '\n');
}

void WriteStandardError(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(STDERR_FILENO, text.data(), text.size());
    if (n <= 0 && errno != EINTR) return;
    if (n > 0) text.remove_prefix(static_cast<std::size_t>(n));
  }
}
}  // namespace

PosixHost::PosixHost() {
  if (!signals::Install()) throw StartRefused{Because("pipe")};
  if (terminal_.Open()) {
    stdin_is_terminal_ = terminal_.Is(STDIN_FILENO);
    stdout_is_terminal_ = terminal_.Is(STDOUT_FILENO);
    // Keys from elsewhere: the terminal's signal keys stay a person's way out.
    if (!raw_.Enter(terminal_.fd(), !stdin_is_terminal_)) {
      if (signals::EndSignal() != 0) throw pc::HostExit{signals::EndSignal()};
      throw StartRefused{Because("/dev/tty")};
    }
    conversation_.emplace(vt::Conversation::Terminal{Environment("TERM"), Environment("COLORTERM"),
                                                     raw_.found().c_cc[VERASE], stdin_is_terminal_, terminal_.Size()},
                          vt::SteadyNow());
  } else if (errno != ENXIO && errno != ENOENT) {
    // ENXIO: no controlling terminal, a run without a screen. ENOENT: no /dev/tty at
    // all (a minimal container or chroot), and so no terminal to draw on either.
    throw StartRefused{Because("/dev/tty")};
  }
  UpdateCrashRestore();
}

PosixHost::~PosixHost() {
  if (finished_) return;
  // The machine may be gone already: give back what needs no frame.
  if (terminal_open() && !crash_restore_.empty()) terminal_.WriteWithin(crash_restore_, kGiveBackPatienceMs);
  raw_.Leave();
  signals::SetCrashRestore(-1, nullptr, {});
}

// What the core has to say, written out; the crash path kept up to date with it.
void PosixHost::Send() {
  const std::string bytes = conversation_->TakeOutput();
  if (!bytes.empty()) terminal_.Write(bytes);
  UpdateCrashRestore();
}

void PosixHost::UpdateCrashRestore() {
  if (!terminal_open() || !raw_.active()) {
    crash_restore_.clear();
    signals::SetCrashRestore(-1, nullptr, {});
    return;
  }
  crash_restore_ = conversation_->GiveBackBytes();
  signals::SetCrashRestore(terminal_.fd(), &raw_.found(), crash_restore_);
}

void PosixHost::Present() {
  if (!presenting()) return;
  conversation_->Present(*screen_, vt::SteadyNow());
  Send();
  EndIfRefused();
}

void PosixHost::EndIfRefused() {
  if (terminal_open() && conversation_->refused()) throw pc::HostExit{0};
}

std::string PosixHost::Arrived() {
  std::string bytes;
  while (terminal_.ReadArrived(bytes)) {
  }
  return bytes;
}

void PosixHost::ReadArrived() {
  const std::string bytes = Arrived();
  if (bytes.empty()) {
    conversation_->TimePassed(vt::SteadyNow());
  } else {
    conversation_->Received(bytes, vt::SteadyNow());
  }
  Send();  // the answers may raise questions or a keyboard mode
  EndIfRefused();
  if (terminal_.gone()) throw pc::HostExit{0};
}

// Until the terminal has something to read, `until` comes, or a signal does.
void PosixHost::WaitForTerminal(std::optional<vt::Time> until) {
  if (!signals::WaitReadable(terminal_.fd(), vt::TimeoutMs(until, vt::SteadyNow()))) ServiceSignals();
}

void PosixHost::Suspend() {
  if (!terminal_open()) return;
  if (screen_ && terminal_.usable()) conversation_->Stopped(*screen_);
  Send();
  raw_.Leave();
  UpdateCrashRestore();
}

void PosixHost::Resume() {
  if (!terminal_open()) return;
  raw_.Reenter();
  conversation_->Continued(terminal_.Size());
  Send();
}

void PosixHost::ServiceSignals() {
  for (;;) {
    const signals::Pending pending = signals::Take();
    if (pending.end_signal != 0) {
      ended_by_signal_ = true;
      throw pc::HostExit{pending.end_signal};
    }
    if (pending.stop_signal == 0) {
      if (pending.resumed) Resume();
      if (pending.resized && terminal_open()) conversation_->Resized(terminal_.Size());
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
  bool waited = false;
  for (;;) {
    // Input that never runs dry never waits: the screen still follows it now and then.
    if (throttle_.Due(vt::SteadyNow(), waited)) Present();
    // One byte at a time: the bytes after the program's last key are not its own.
    std::uint8_t byte = 0;
    if (signals::WaitReadable(STDIN_FILENO, waited ? -1 : 0)) {
      const ssize_t n = read(STDIN_FILENO, &byte, 1);
      if (n == 1) return byte;
      if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // The end of the input, or an error taken as it; a signal that came with it
        // (Ctrl+C ends the writer too) ends the run as itself.
        ServiceSignals();
        input_ended_ = true;
        return std::nullopt;
      }
    }
    ServiceSignals();
    waited = true;  // the program is about to wait for its input: it is presented first
  }
}

bool PosixHost::WriteStdout(std::span<const std::uint8_t> bytes) {
  if (failed_output_.failed()) {
    failed_output_.Keep(bytes);  // all the program still writes here is its report of the failure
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
    failed_output_.Failed();
    return false;
  }
  return true;
}

// Until standard output takes bytes. Once it has taken none for a while, the keys a
// person types are read meanwhile: a Ctrl+C among them ends the run, the others wait
// their turn. The core's clock runs all along, so that an Escape typed first is
// Escape, not Alt with the Ctrl+C after it.
void PosixHost::WaitStdoutWritable() {
  const bool keys_from_terminal = terminal_open() && stdin_is_terminal_;
  const vt::Time stuck_at = vt::SteadyNow() + vt::Conversation::kOutputStuck;
  for (;;) {
    const bool stuck = keys_from_terminal && vt::SteadyNow() >= stuck_at;
    std::optional<vt::Time> until;
    if (keys_from_terminal) until = stuck ? conversation_->wake_at() : std::optional<vt::Time>(stuck_at);
    std::array<pollfd, 2> fds = {{{STDOUT_FILENO, POLLOUT, 0}, {stuck ? terminal_.fd() : -1, POLLIN, 0}}};
    const bool ready = signals::WaitReady(fds, vt::TimeoutMs(until, vt::SteadyNow()));
    if (ready && fds[0].revents != 0) return;
    if (!ready) ServiceSignals();  // a signal came, or the time ran out
    if (stuck) {
      ReadArrived();
      if (conversation_->interrupt_typed()) throw pc::HostExit{SIGINT};
    }
  }
}

void PosixHost::PumpKeys(pc::Keyboard& keyboard, Wait wait) {
  ServiceSignals();
  if (!terminal_open()) {
    if (wait == Wait::kUntilKey) throw pc::HostExit{0};  // no keyboard: no key can ever come
    return;
  }
  const vt::KeyWait key_wait(wait, vt::SteadyNow());
  for (;;) {
    ReadArrived();
    // Each time round: what the program drew, then what a resize, a continue or the
    // answers changed; nothing at all where nothing did.
    if (key_wait.presents()) Present();
    while (const auto key = conversation_->TakeKey()) keyboard.Push(*key);
    if (key_wait.over(vt::SteadyNow(), keyboard.waiting() > 0)) return;
    WaitForTerminal(key_wait.until(conversation_->wake_at()));
  }
}

void PosixHost::Finish() {
  if (finished_) return;
  finished_ = true;
  if (presenting()) {
    // An answer still on its way would reach the shell as typed text: it is read
    // first, unless a signal asked the run to end, which waits for nothing.
    conversation_->Ending(vt::SteadyNow());
    while (const std::optional<vt::Time> until = ended_by_signal_ ? std::nullopt : conversation_->end_waits_until()) {
      signals::WaitReadable(terminal_.fd(), vt::TimeoutMs(until, vt::SteadyNow()));
      conversation_->Received(Arrived(), vt::SteadyNow());
      if (!terminal_.usable()) break;
    }
    conversation_->Leave(*screen_);
    std::string bytes = conversation_->TakeOutput();
    if (input_ended_ && !conversation_->refused() && screen_->video().touched())
      bytes += BelowWhatWasDrawn(screen_->video(), terminal_.Size());
    if (!terminal_.WriteWithin(bytes, kGiveBackPatienceMs)) {
      // A terminal that has stopped reading: what it has not taken yet is dropped, so
      // that the bytes that give it back still fit.
      terminal_.DropUnsent();
      terminal_.WriteWithin(crash_restore_, kGiveBackPatienceMs);
    }
  }
  raw_.Leave();
  signals::SetCrashRestore(-1, nullptr, {});
  ShowReport();
}

// In the terminal's own characters once its modes are the shell's, or on standard
// error without one; why the terminal could not be used, on standard error.
void PosixHost::ShowReport() {
  if (terminal_open() && conversation_->refused())
    WriteStandardError("qvxnfo: " + std::string(vt::Conversation::kDumbTerminal) + "\n");
  if (failed_output_.report().empty()) return;
  if (terminal_open() && terminal_.usable()) {
    terminal_.WriteWithin(failed_output_.ForTerminal(), kGiveBackPatienceMs);
  } else {
    WriteStandardError(failed_output_.ForStandardError());
  }
}

}  // namespace host
