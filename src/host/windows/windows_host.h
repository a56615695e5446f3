// The host on the Windows console: the machine's screen drawn as cells at the top of
// the console's window, keys read as key records, handles 0 and 1 on the real
// standard input and output, and the console given back on every way out.
#pragma once

#include <cstdint>
#include <optional>
#include <windows.h>

#include "host/windows/console_modes.h"
#include "host/windows/console_screen.h"
#include "pc/host.h"
#include "pc/video.h"
#include "hosting/failed_output.h"
#include "hosting/frame_gate.h"
#include "hosting/frame_throttle.h"
#include "hosting/window_size.h"

namespace host {

class WindowsHost : public pc::Host {
 public:
  WindowsHost();
  WindowsHost(const WindowsHost&) = delete;
  WindowsHost& operator=(const WindowsHost&) = delete;
  ~WindowsHost() override;

  void Attach(const pc::HostView& screen) override { screen_source_.emplace(screen); }
  bool StdinIsConsole() const override { return stdin_is_console_; }
  bool StdoutIsConsole() const override { return stdout_is_console_; }
  bool HasEnhancedKeyboard() const override { return true; }
  // What Windows' own handler of a console event ends a process with; the entry
  // ends with it when a HostExit names a signal.
  static constexpr unsigned kEndedByConsoleEvent = 0xC000013Au;  // STATUS_CONTROL_C_EXIT

  // Throw pc::HostExit when a control event ends the run (with SIGINT) or the
  // console is gone (with no signal).
  std::optional<std::uint8_t> ReadStdinByte() override;
  // False when the output fails; what the program writes there afterwards (its
  // report of the failure) is shown by Finish where a person sees it. A pipe whose
  // reader has gone ends the run quietly.
  bool WriteStdout(std::span<const std::uint8_t> bytes) override;
  void PumpKeys(pc::Keyboard& keyboard, Wait wait) override;

  // The last frame without the size notice and its bells, the cursor at the
  // machine's, and the console given back: modes, the cursor's look, the text
  // attribute the user had, the user's palette; then the report an output that had
  // failed could not take. Once.
  void Finish() override;

 private:
  void Present(bool notice = true);
  void Acquire();
  void FollowWindow();
  void TakeWindow(const CONSOLE_SCREEN_BUFFER_INFO& info);
  void Draw();
  void PlaceCursor(const std::optional<hosting::ShownCursor>& cursor);
  void LoadPalette(const pc::Video& video);
  void RingBells(int count);
  void WriteControls(const std::wstring& controls);
  void ReadKeys(pc::Keyboard& keyboard);
  void ServiceControlEvents(pc::Keyboard* keyboard);
  bool ReadMayWait() const;
  void ShowReport();

  std::optional<pc::HostView> screen_source_;
  HANDLE input_ = INVALID_HANDLE_VALUE;   // CONIN$: the console's keys, whatever handle 0 is
  HANDLE output_ = INVALID_HANDLE_VALUE;  // CONOUT$: the console's screen, whatever handle 1 is
  HANDLE stdin_ = INVALID_HANDLE_VALUE;
  HANDLE stdout_ = INVALID_HANDLE_VALUE;
  bool stdin_is_console_ = false;
  bool stdout_is_console_ = false;
  bool keys_ = false;            // keys come from the console in the key reading mode
  bool screen_usable_ = false;   // there is a console screen to draw on
  ConsoleModes modes_;
  ConsoleScreen screen_;
  bool acquired_ = false;        // the earlier text scrolled up, the window the program's
  COORD origin_{};               // the buffer cell the machine's top-left is drawn in
  hosting::WindowSize window_{};
  bool resized_ = false;         // a WINDOW_BUFFER_SIZE_EVENT came
  int palette_loads_ = 0;        // of the machine's
  hosting::FrameGate gate_;
  std::optional<COORD> cursor_at_;           // where the console's cursor was put last
  std::optional<CONSOLE_CURSOR_INFO> cursor_look_;  // as it was set last
  bool finished_ = false;
  hosting::FrameThrottle throttle_;   // redirected input: when the screen is next brought up to date
  hosting::FailedOutput failed_output_;
};

}  // namespace host
