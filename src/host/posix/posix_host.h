// The host on a POSIX system: the machine's screen on the controlling terminal in
// raw mode, keys from it, handles 0 and 1 on the real standard input and output, and
// the terminal given back on every way out. What it says to the terminal and when is
// the portable core's (vt::Conversation); this host opens, reads, writes, waits and
// gives back.
#pragma once

#include <optional>
#include <string>

#include "host/posix/raw_mode.h"
#include "host/posix/terminal.h"
#include "pc/host.h"
#include "vt/clock.h"
#include "vt/conversation.h"
#include "vt/failed_output.h"
#include "vt/frame_throttle.h"

namespace host {

// A terminal that is there but cannot be used: the run is refused before it touches
// the terminal, with why ("/dev/tty: Too many open files").
struct StartRefused {
  std::string reason;
};

class PosixHost : public pc::Host {
 public:
  // Throws StartRefused, or pc::HostExit when a signal ends the run before it starts.
  PosixHost();
  PosixHost(const PosixHost&) = delete;
  PosixHost& operator=(const PosixHost&) = delete;
  ~PosixHost() override;

  void Attach(const pc::Screen& screen) override { screen_.emplace(screen); }
  bool StdinIsConsole() const override { return stdin_is_terminal_; }
  bool StdoutIsConsole() const override { return stdout_is_terminal_; }
  bool HasEnhancedKeyboard() const override { return true; }
  // Throw pc::HostExit when a signal ends the run or the terminal is gone. A byte
  // read is a byte used: the rest of the input stays for whoever reads it next.
  std::optional<std::uint8_t> ReadStdinByte() override;
  // Throws pc::HostExit with SIGPIPE when the reader has gone, and with SIGINT when a
  // Ctrl+C is typed while the output has been stuck for a while.
  bool WriteStdout(std::span<const std::uint8_t> bytes) override;
  void PumpKeys(pc::Keyboard& keyboard, Wait wait) override;

  // The answers still due read, the last frame, and the terminal given back: modes,
  // cursor, autowrap, the kitty keyboard flags, the pen plain; then what the program
  // wrote to an output that had failed, or why the terminal could not be used, where
  // a person sees it. Bounded waits only. Once.
  void Finish() override;

 private:
  static constexpr int kGiveBackPatienceMs = static_cast<int>(vt::Conversation::kGiveBackPatience.count());

  // The terminal is there and in raw mode: present on it.
  bool terminal_open() const { return conversation_.has_value(); }
  bool presenting() const { return terminal_open() && screen_ && terminal_.usable(); }
  void Present();
  void Send();
  std::string Arrived();  // all the terminal has sent so far, without waiting
  void ReadArrived();
  void WaitForTerminal(std::optional<vt::Time> until);
  void ServiceSignals();
  void Suspend();
  void Resume();
  void UpdateCrashRestore();
  void WaitStdoutWritable();
  void EndIfRefused();
  void ShowReport();

  std::optional<pc::Screen> screen_;
  Terminal terminal_;
  RawMode raw_;
  bool stdin_is_terminal_ = false;
  bool stdout_is_terminal_ = false;
  std::optional<vt::Conversation> conversation_;  // from the moment the terminal is open
  vt::FrameThrottle throttle_;
  vt::FailedOutput failed_output_;
  std::string crash_restore_;    // what the crash path gives back, as last set
  bool ended_by_signal_ = false;  // the run ends as a signal asked: the end waits for nothing
  bool input_ended_ = false;      // redirected input ran out: the program ended where it stood
  bool finished_ = false;
};

}  // namespace host
