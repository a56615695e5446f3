// The controlling terminal, opened apart from standard input and output: its size,
// whole writes, and reads of what has arrived. Once it is gone (a hangup, EIO) it is
// neither written nor read again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "vt/window_size.h"

namespace host {

class Terminal {
 public:
  Terminal() = default;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal();

  // Opens /dev/tty; false when the process has no controlling terminal.
  bool Open();
  // Whether file descriptor `fd` is this same terminal.
  bool Is(int fd) const;

  bool usable() const { return fd_ >= 0 && !gone_; }
  bool gone() const { return gone_; }
  int fd() const { return fd_; }

  // The window's size; 80 x 25 when the terminal does not say.
  vt::WindowSize Size() const;
  // Writes all of `bytes`, through signals, so a frame is never cut short; nothing
  // after a hangup.
  void Write(std::string_view bytes);
  // Appends to `bytes` what has arrived, without waiting; true when there may be more.
  bool ReadArrived(std::string& bytes);

 private:
  int fd_ = -1;
  bool gone_ = false;  // hung up, or a read or write failed for good
};

}  // namespace host
