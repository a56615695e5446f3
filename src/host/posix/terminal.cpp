#include "host/posix/terminal.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <span>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "host/posix/ready.h"
#include "host/posix/signals.h"

namespace host {

namespace {
// How long a frame write waits between looks at the signals: signals interrupt the
// wait anyway; this covers one that came just before it began.
constexpr int kSignalLookMs = 100;

bool WaitWritable(int fd, int timeout_ms) {
  pollfd writable{fd, POLLOUT, 0};
  return PollBySelect(std::span(&writable, 1), timeout_ms) > 0;
}
}  // namespace

Terminal::~Terminal() {
  if (fd_ >= 0) close(fd_);
}

bool Terminal::Open() {
  // Non-blocking: a read of what has arrived needs no wait first, and no write waits
  // unbounded. The flag belongs to this opening of the terminal alone, not to
  // standard input's.
  fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ >= 0 && !Selectable(fd_)) {
    close(fd_);
    fd_ = -1;
    errno = EMFILE;  // as good as none: no wait could watch it
  }
  return fd_ >= 0;
}

bool Terminal::Is(int fd) const {
  // /dev/tty is a device of its own, so devices cannot be compared; only the
  // controlling terminal answers for the foreground process group.
  return fd_ >= 0 && isatty(fd) == 1 && tcgetpgrp(fd) != -1;
}

hosting::WindowSize Terminal::Size() const {
  winsize size{};
  if (fd_ < 0 || ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
  return {size.ws_col, size.ws_row};
}

bool Terminal::WriteSome(std::string_view& bytes) {
  const ssize_t n = write(fd_, bytes.data(), bytes.size());
  if (n > 0) {
    bytes.remove_prefix(static_cast<std::size_t>(n));
    return true;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
  gone_ = true;  // EIO: the terminal has vanished
  return true;
}

bool Terminal::Write(std::string_view bytes) {
  while (usable() && !bytes.empty()) {
    if (signals::Interrupting()) return false;
    if (!WriteSome(bytes)) WaitWritable(fd_, kSignalLookMs);
  }
  return bytes.empty();
}

bool Terminal::WriteWithin(std::string_view bytes, int patience_ms) {
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + std::chrono::milliseconds(patience_ms);
  while (usable() && !bytes.empty()) {
    const std::size_t before = bytes.size();
    if (!WriteSome(bytes)) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      WaitWritable(fd_, static_cast<int>(left));
    }
    if (bytes.size() < before) deadline = Clock::now() + std::chrono::milliseconds(patience_ms);
  }
  return bytes.empty();
}

void Terminal::DropUnsent() {
  if (!usable()) return;
  const signals::TtouHeldOff from_the_background_too;
  tcflush(fd_, TCOFLUSH);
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
