// What the loop (hosting/loop.h) and the terminal's display (vt/terminal_display.h)
// ask of a POSIX system: the controlling terminal in raw mode and its bytes, handles
// 0 and 1 on the real standard input and output, the signals, waits with select,
// and the terminal given back on every way out. It decides nothing of its own.
#pragma once

#include <optional>
#include <string>

#include "host/posix/raw_mode.h"
#include "host/posix/terminal.h"
#include "hosting/port.h"
#include "vt/conversation.h"
#include "vt/terminal_display.h"

namespace host {

// A terminal that is there but cannot be used: the run is refused before it touches
// the terminal, with why ("/dev/tty: Too many open files").
struct StartRefused {
  std::string reason;
};

class PosixPort : public hosting::Port, public vt::TerminalLink {
 public:
  // Throws StartRefused, or pc::HostExit when a signal ends the run before it starts.
  PosixPort();
  PosixPort(const PosixPort&) = delete;
  PosixPort& operator=(const PosixPort&) = delete;
  // Where GiveBack never ran, gives back what needs no frame: modes, cursor, pen.
  ~PosixPort() override;

  // Whether there is a controlling terminal, open and in raw mode.
  bool terminal_open() const { return found_.has_value(); }
  // What the conversation is told of it; only while terminal_open().
  const vt::Conversation::Terminal& found() const { return *found_; }
  bool stdin_is_terminal() const { return stdin_is_terminal_; }
  bool stdout_is_terminal() const { return stdout_is_terminal_; }

  // hosting::Port
  hosting::Instant Now() const override;
  Ready Wait(Ready wanted, std::optional<hosting::Instant> until) override;
  Events TakeEvents() override;
  void Stop(int stop_signal) override;
  void Resume() override;
  // Throw pc::HostExit with SIGPIPE where the reader has gone.
  Read ReadInput(std::uint8_t& byte) override;
  std::optional<std::size_t> WriteOutput(std::span<const std::uint8_t> bytes) override;
  void WriteStandardError(std::string_view text) override;
  void GiveBack() override;

  // vt::TerminalLink
  std::string Arrived() override;
  void Write(std::string_view bytes) override { terminal_.Write(bytes); }
  bool WriteWithin(std::string_view bytes, hosting::Duration patience) override;
  void DropUnsent() override { terminal_.DropUnsent(); }
  bool usable() const override { return terminal_.usable(); }
  bool gone() const override { return terminal_.gone(); }
  hosting::WindowSize Size() const override { return terminal_.Size(); }
  void KeepGiveBack(std::string_view bytes) override;

 private:
  void UpdateCrashRestore();

  Terminal terminal_;
  RawMode raw_;
  bool stdin_is_terminal_ = false;
  bool stdout_is_terminal_ = false;
  std::optional<vt::Conversation::Terminal> found_;  // from the moment the terminal is open
  std::string give_back_;     // what the crash path gives back, as last kept
  bool given_back_ = false;
};

}  // namespace host
