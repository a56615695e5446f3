// The terminal's line discipline while the program runs: raw, set field by field,
// and the modes found at start given back exactly.
#pragma once

#include <termios.h>

namespace host {

// `found` with input, output and local processing off: no echo, no line editing,
// 8-bit characters, a read returns as soon as one byte is there. The signal keys
// (Ctrl+C, Ctrl+\, Ctrl+Z) stay on only with `signal_keys`: for a run that does not
// read its keys from the terminal, so that they are a person's way out.
termios RawModeOf(const termios& found, bool signal_keys);

class RawMode {
 public:
  RawMode() = default;
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;
  ~RawMode() { Leave(); }

  // Records the modes of terminal `fd` and switches it to raw; false, with errno, when
  // `fd` is no terminal or refuses. From the background the process first stops until
  // it is brought to the foreground, as SIGTTOU's default would.
  bool Enter(int fd, bool signal_keys);
  // Raw once more after a Leave or after someone else changed the modes; the modes
  // recorded at the first Enter stay the ones to give back.
  void Reenter();
  // Gives the recorded modes back, from the background too; does nothing when not in
  // raw mode.
  void Leave();

  bool active() const { return active_; }
  const termios& found() const { return found_; }

 private:
  bool SetRaw();

  int fd_ = -1;
  termios found_{};
  bool signal_keys_ = false;
  bool active_ = false;
};

}  // namespace host
