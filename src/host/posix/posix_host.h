// The host on a POSIX system: the machine's screen on the controlling terminal in
// raw mode, keys from it, handles 0 and 1 on the real standard input and output, and
// the terminal given back on every way out.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "vt/key_decoder.h"
#include "vt/presenter.h"
#include "vt/terminal_survey.h"
#include "host/posix/raw_mode.h"
#include "host/posix/terminal.h"
#include "pc/host.h"

namespace host {

class PosixHost : public pc::Host {
 public:
  PosixHost();
  PosixHost(const PosixHost&) = delete;
  PosixHost& operator=(const PosixHost&) = delete;
  ~PosixHost() override;

  void Attach(const pc::Machine& machine) override { machine_ = &machine; }
  bool StdinIsConsole() const override { return stdin_is_terminal_; }
  bool StdoutIsConsole() const override { return stdout_is_terminal_; }
  bool HasEnhancedKeyboard() const override { return true; }
  // Throw HostExit when a signal ends the run or the terminal is gone.
  std::optional<std::uint8_t> ReadStdinByte() override;
  void WriteStdout(std::span<const std::uint8_t> bytes) override;
  void PumpKeys(pc::Keyboard& keyboard, Wait wait) override;

  // The last frame and the terminal given back: modes, cursor, autowrap, and the
  // console's rendition as the terminal's. Only SIGHUP's end writes nothing. Once.
  void Finish();

 private:
  // One idle key check's wait. Input, a signal and a pending Escape's settling wake
  // it early, so only how often an idle process wakes depends on it.
  static constexpr int kIdleWaitMs = 500;
  static constexpr int kReplyWaitMs = 300;  // at the end, for the terminal's answers still due
  static constexpr int kOutputWaitMs = 50;  // a full redirected output, between signal checks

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
  void ServiceSignals();
  void Suspend();
  void Resume();
  void RingBells(std::string& out);
  void Send(std::string_view bytes);
  void UpdateCrashRestore();
  bool FillStdinBuffer();

  const pc::Machine* machine_ = nullptr;
  Terminal terminal_;
  RawMode raw_;
  vt::TerminalSurvey survey_;    // what the terminal can show, from its answers
  vt::Presenter presenter_;
  bool screen_ = false;          // the terminal is there and in raw mode: present on it
  bool stdin_is_terminal_ = false;
  bool stdout_is_terminal_ = false;
  bool stdout_closed_ = false;   // EPIPE: the reader has gone, the rest is dropped
  bool finished_ = false;
  int bells_rung_ = 0;           // of the console's BELs
  vt::KeyDecoder decoder_;
  Clock::time_point decoder_clock_;  // up to here the decoder has been told the time
  bool asked_ = false;           // the start-up queries went out
  bool kitty_ = false;           // the terminal speaks the kitty keyboard protocol
  bool kitty_pushed_ = false;    // its disambiguated keys are on for this run
  std::string stdin_buffer_;     // redirected input read ahead, handed out byte by byte
  std::size_t stdin_next_ = 0;
};

}  // namespace host
