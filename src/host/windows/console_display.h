// The display of the host on the Windows console: the machine's screen drawn as
// cells at the top-left of the console's window, through the frame gate, and the
// person's keys read as key records. The loop (hosting/loop.h) says when.
#pragma once

#include <optional>
#include <string>
#include <windows.h>

#include "host/windows/console_modes.h"
#include "host/windows/console_screen.h"
#include "host/windows/key_records.h"
#include "host/windows/windows_port.h"
#include "hosting/display.h"
#include "hosting/frame_gate.h"
#include "hosting/window_size.h"

namespace host {

class ConsoleDisplay : public hosting::Display {
 public:
  explicit ConsoleDisplay(const Console& console);

  bool usable() const override { return screen_usable_ && !gone_; }
  bool gone() const override { return gone_; }
  // The console shows every screen.
  bool refused() const override { return false; }
  std::string_view refusal() const override { return {}; }
  bool keys() const override { return console_.keys != INVALID_HANDLE_VALUE; }

  // The console's records, then the keys that came as control events.
  void Read(hosting::Instant now) override;
  std::optional<pc::KeyEvent> TakeKey() override { return keys_.TakeKey(); }
  bool interrupt_typed() const override { return keys_.interrupt_typed(); }
  // A record is a whole key: no time settles anything.
  std::optional<hosting::Instant> wake_at() const override { return std::nullopt; }

  void Present(const pc::HostView& screen, hosting::Instant now) override;
  void Resized() override { resized_ = true; }
  // The console has no job control, so neither comes (see windows_port.h); were one
  // to, the console is left as at the end, and taken anew after.
  void Stopped(const pc::HostView& screen) override { Leave(screen, Cursor::kAsTheProgramLeftIt); }
  void Continued() override { acquired_ = false; }

  // Nothing the console owes is still on its way.
  void Ending(hosting::Instant) override {}
  std::optional<hosting::Instant> end_waits_until() const override { return std::nullopt; }
  // The last frame without the size notice and its bells, and the cursor at the
  // machine's or below what was drawn; the port gives back the modes, the cursor's
  // look, the pen and the palette.
  void Leave(const pc::HostView& screen, Cursor cursor) override;
  bool Show(std::string_view text) override;

 private:
  void Draw(const pc::HostView& screen, bool notice);
  void Acquire();
  void FollowWindow();
  void TakeWindow(const CONSOLE_SCREEN_BUFFER_INFO& info);
  void WriteCells();
  void PlaceCursor(const std::optional<hosting::ShownCursor>& cursor);
  void LoadPalette(const pc::Video& video);
  void RingBells(int count);
  void WriteControls(const std::wstring& controls);

  Console console_;
  bool screen_usable_ = false;   // there is a console screen to draw on
  bool gone_ = false;            // its input could not be read: the console has gone
  ConsoleKeys keys_;
  ConsoleScreen screen_;
  hosting::FrameGate gate_;
  bool acquired_ = false;        // the earlier text scrolled up, the window the program's
  COORD origin_{};               // the buffer cell the machine's top-left is drawn in
  hosting::WindowSize window_{};
  bool resized_ = false;         // the window's size changed
  int palette_loads_ = 0;        // of the machine's
  std::optional<COORD> cursor_at_;                  // where the console's cursor was put last
  std::optional<CONSOLE_CURSOR_INFO> cursor_look_;  // as it was set last
};

}  // namespace host
