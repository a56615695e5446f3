// The host the machine runs on, written once for every platform: when to read, when
// to present, how long to wait and what the end waits for. What touches the world is
// the platform's Port; where the screen goes and the keys come from is its Display
// (none in a run without a terminal). Tests drive this very loop over a simulated
// port.
//
// What it decides, and why:
//   - A key check that finds the buffer empty presents, then waits a bounded time
//     (KeyWait) for input or for the display's own time; a read of the keyboard
//     waits until a key comes, and ends the run where none can.
//   - Redirected input is read a byte at a time, so that the bytes after the
//     program's last key stay for the next reader; the screen is presented before a
//     read that may wait, and now and then (FrameThrottle) for input that never runs
//     dry.
//   - A write to redirected output that takes nothing for a while (OutputStuck)
//     reads the person's keys meanwhile: a Ctrl+C among them ends the run.
//   - Every event is looked at before the program goes on: an ending signal ends the
//     run, a stop gives the display back first, a continue takes it again.
//   - The end waits for what the display still expects (never when a signal ended
//     the run), then leaves the last frame and gives everything back.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "hosting/display.h"
#include "hosting/failed_output.h"
#include "hosting/frame_throttle.h"
#include "hosting/port.h"
#include "pc/host.h"

namespace hosting {

class Loop : public pc::Host {
 public:
  // `display`: nullptr where there is none (no terminal at all).
  Loop(Port& port, Display* display, bool stdin_is_console, bool stdout_is_console)
      : port_(port), display_(display), stdin_is_console_(stdin_is_console), stdout_is_console_(stdout_is_console) {}

  bool StdinIsConsole() const override { return stdin_is_console_; }
  bool StdoutIsConsole() const override { return stdout_is_console_; }
  bool HasEnhancedKeyboard() const override { return true; }
  void Attach(const pc::HostView& screen) override { screen_.emplace(screen); }

  std::optional<std::uint8_t> ReadStdinByte() override;
  bool WriteStdout(std::span<const std::uint8_t> bytes) override;
  void PumpKeys(pc::Keyboard& keyboard, Wait wait) override;
  void Finish() override;

  // Whether Finish ran: what gives the display back without a last frame is the
  // platform's to do where it did not (an exception that no one caught).
  bool finished() const { return finished_; }

 private:
  bool presenting() const { return display_ && screen_ && display_->usable(); }
  void Present();
  void ReadDisplay();
  void WaitForDisplay(std::optional<Instant> until);
  void EndIfRefused();
  void ServiceEvents();
  void Suspend(int stop_signal);
  void Resume();
  void WaitOutputTakes();
  void ShowReport();

  Port& port_;
  Display* display_;
  const bool stdin_is_console_;
  const bool stdout_is_console_;
  std::optional<pc::HostView> screen_;
  FrameThrottle throttle_;
  FailedOutput failed_output_;
  bool ended_by_signal_ = false;  // the run ends as a signal asked: the end waits for nothing
  bool input_ended_ = false;      // the program ended at the end of its redirected input
  bool finished_ = false;
};

}  // namespace hosting
