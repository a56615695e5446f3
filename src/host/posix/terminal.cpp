#include "host/posix/terminal.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "host/posix/signals.h"

namespace host {

Terminal::~Terminal() {
  if (fd_ >= 0) close(fd_);
}

bool Terminal::Open() {
  // Non-blocking: a read of what has arrived needs no poll first. The flag belongs to
  // this opening of the terminal alone, not to standard input's.
  fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  return fd_ >= 0;
}

bool Terminal::Is(int fd) const {
  // /dev/tty is a device of its own, so devices cannot be compared; only the
  // controlling terminal answers for the foreground process group.
  return fd_ >= 0 && isatty(fd) == 1 && tcgetpgrp(fd) != -1;
}

vt::WindowSize Terminal::Size() const {
  winsize size{};
  if (fd_ < 0 || ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
  return {size.ws_col, size.ws_row};
}

void Terminal::Write(std::string_view bytes) {
  while (usable() && !bytes.empty()) {
    if (signals::HungUp()) {
      gone_ = true;
      return;
    }
    const ssize_t n = write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      pollfd writable{fd_, POLLOUT, 0};
      poll(&writable, 1, -1);
    } else if (n == 0 || errno != EINTR) {
      gone_ = true;  // EIO: the terminal has vanished
    }
  }
}

bool Terminal::ReadArrived(std::string& bytes) {
  if (!usable()) return false;
  std::array<char, 256> chunk{};
  const ssize_t n = read(fd_, chunk.data(), chunk.size());
  if (n > 0) {
    bytes.append(chunk.data(), static_cast<std::size_t>(n));
    return static_cast<std::size_t>(n) == chunk.size();  // a short read took all there was
  }
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) gone_ = true;  // hung up
  return false;
}

}  // namespace host
