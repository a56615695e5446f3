// The host on a POSIX system: the machine's screen on the controlling terminal in
// raw mode, keys from it, handles 0 and 1 on the real standard input and output, and
// the terminal given back on every way out.
#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <string_view>

#include "vt/key_decoder.h"
#include "vt/presenter.h"
#include "vt/terminal_survey.h"
#include "host/posix/raw_mode.h"
#include "host/posix/terminal.h"
#include "pc/host.h"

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

  void Attach(const pc::Machine& machine) override { machine_ = &machine; }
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

  // The last frame and the terminal given back: modes, cursor, autowrap, the kitty
  // keyboard flags, and the console's rendition as the terminal's; then what the
  // program wrote to an output that had failed, where a person sees it. Bounded
  // waits only. Once.
  void Finish() override;

 private:
  // One idle key check's wait. Input, a signal and a pending Escape's settling wake
  // it early, so only how often an idle process wakes depends on it.
  static constexpr int kIdleWaitMs = 500;
  static constexpr int kReplyWaitMs = 300;  // at the end, for the terminal's answers still due
  // A write to redirected output stuck this long lets the terminal's Ctrl+C end the run.
  static constexpr int kStuckOutputMs = 1000;
  // At the end, how long the terminal may take nothing before the last frame is dropped.
  static constexpr int kGiveBackPatienceMs = 400;
  static constexpr int kRedirectedFrameMs = 50;  // frames at most this often while input never waits
  static constexpr std::size_t kReportBytesMax = 4096;  // kept of what a failed output still gets

  using Clock = std::chrono::steady_clock;

  void Present();
  void AskAboutTerminal(std::string& out);
  void ReadKeys();
  bool Deliver(pc::Keyboard* keyboard);
  void TakeReply(const vt::TerminalReply& reply);
  void ApplySurvey();
  void AwaitAnswer();
  int WaitMs(Wait wait, Clock::time_point deadline) const;
  std::string_view KittyPop() const;
  // What gives the terminal back without a last frame: a crash's, or a lost program's.
  std::string GiveBackBytes() const;
  void ServiceSignals();
  void Suspend();
  void Resume();
  void RingBells(std::string& out);
  void Send(std::string_view bytes);
  void UpdateCrashRestore();
  void WaitStdoutWritable();
  void HoldTypedKeys();
  void ShowReport();

  const pc::Machine* machine_ = nullptr;
  Terminal terminal_;
  RawMode raw_;
  vt::TerminalSurvey survey_;    // what the terminal can show, from its answers
  vt::Presenter presenter_;
  bool screen_ = false;          // the terminal is there and in raw mode: present on it
  bool stdin_is_terminal_ = false;
  bool stdout_is_terminal_ = false;
  bool stdout_failed_ = false;   // a write to redirected output failed: it takes nothing more
  std::string report_;           // what the program wrote there after that: its report
  bool finished_ = false;
  int bells_rung_ = 0;           // of the console's BELs
  vt::KeyDecoder decoder_;
  Clock::time_point decoder_clock_;  // up to here the decoder has been told the time
  bool asked_ = false;           // the start-up queries went out
  bool kitty_ = false;           // the terminal speaks the kitty keyboard protocol
  bool kitty_pushed_ = false;    // its disambiguated keys are on for this run
  Clock::time_point next_frame_{};  // redirected input: when the screen is next brought up to date
  std::deque<pc::KeyEvent> held_keys_;  // typed while the output was stuck, for the program
};

}  // namespace host
