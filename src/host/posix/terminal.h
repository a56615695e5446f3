// The controlling terminal, opened apart from standard input and output: its size,
// whole writes that never wait for ever, and reads of what has arrived. Once it is
// gone (EIO after a hangup) it is neither written nor read again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "hosting/window_size.h"

namespace host {

class Terminal {
 public:
  Terminal() = default;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal();

  // Opens /dev/tty; false, with errno, when it cannot (ENXIO: the process has no
  // controlling terminal; EMFILE: no descriptor to spare that a wait could watch).
  bool Open();
  // Whether file descriptor `fd` is this same terminal.
  bool Is(int fd) const;

  bool usable() const { return fd_ >= 0 && !gone_; }
  bool gone() const { return gone_; }
  int fd() const { return fd_; }

  // The window's size; 80 x 25 when the terminal does not say.
  hosting::WindowSize Size() const;
  // Writes all of `bytes` as fast as the terminal takes them, through signals. Gives
  // up when a signal asks the run to end or stop (the rest of a frame is not worth a
  // wait then); false when not all was written.
  bool Write(std::string_view bytes);
  // Writes `bytes` unless the terminal takes nothing for `patience_ms`: the last
  // bytes of a run, which wait for no one. False when not all was written.
  bool WriteWithin(std::string_view bytes, int patience_ms);
  // Drops what was written but has not reached the terminal yet.
  void DropUnsent();
  // Appends to `bytes` what has arrived, without waiting; true when there may be more.
  bool ReadArrived(std::string& bytes);

 private:
  // One write; false when the terminal took nothing and is still there.
  bool WriteSome(std::string_view& bytes);

  int fd_ = -1;
  bool gone_ = false;  // a read or write failed for good
};

}  // namespace host
