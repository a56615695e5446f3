// What every host presents through: nothing at all until the program has drawn, so
// that a run that ends before it draws leaves the real screen as it was; from then
// on, each time, the frame of the screen as the window shows it, with the bells
// written since the last one, none rung twice.
#pragma once

#include <optional>

#include "hosting/bell_count.h"
#include "hosting/frame.h"
#include "hosting/window_size.h"
#include "pc/host.h"

namespace hosting {

class FrameGate {
 public:
  // Whether the screen is the program's: it has drawn, now or before.
  bool open(const pc::HostView& screen) const { return opened_ || screen.video().touched(); }

  // The frame to present in a window of `window`; nullopt while the gate is shut.
  // `with_notice`: false for the last frame, which leaves the screen to the shell.
  std::optional<Frame> Take(const pc::HostView& screen, WindowSize window, bool with_notice = true) {
    if (!open(screen)) return std::nullopt;
    opened_ = true;
    Frame frame = ComposeFrame(screen.video(), window, with_notice);
    frame.bells = bells_.TakeDue(screen.bells());
    return frame;
  }

 private:
  bool opened_ = false;
  BellCount bells_;
};

}  // namespace hosting
