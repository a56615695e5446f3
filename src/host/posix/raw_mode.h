// The terminal's line discipline while the program runs: raw, set field by field,
// and the modes found at start given back exactly.
#pragma once

#include <termios.h>

namespace host {

// `found` with input, output and local processing off: no echo, no line editing,
// no signal keys, 8-bit characters, a read returns as soon as one byte is there.
termios RawModeOf(const termios& found);

class RawMode {
 public:
  RawMode() = default;
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;
  ~RawMode() { Leave(); }

  // Records the modes of terminal `fd` and switches it to raw; false when `fd` is
  // no terminal or refuses.
  bool Enter(int fd);
  // Raw once more after a Leave or after someone else changed the modes; the modes
  // recorded at the first Enter stay the ones to give back.
  void Reenter();
  // Gives the recorded modes back; does nothing when not in raw mode.
  void Leave();

  bool active() const { return active_; }
  const termios& found() const { return found_; }

 private:
  int fd_ = -1;
  termios found_{};
  bool active_ = false;
};

}  // namespace host
