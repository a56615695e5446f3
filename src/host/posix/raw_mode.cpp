#include "host/posix/raw_mode.h"

#include <cerrno>

namespace host {

termios RawModeOf(const termios& found) {
  termios raw = found;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | PARMRK);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

bool RawMode::Enter(int fd) {
  if (tcgetattr(fd, &found_) != 0) return false;
  const termios raw = RawModeOf(found_);
  // TCSANOW keeps whatever the user typed ahead: it is the program's first keys.
  if (tcsetattr(fd, TCSANOW, &raw) != 0) return false;
  fd_ = fd;
  active_ = true;
  return true;
}

void RawMode::Reenter() {
  if (fd_ < 0) return;
  const termios raw = RawModeOf(found_);
  while (tcsetattr(fd_, TCSANOW, &raw) != 0 && errno == EINTR) {
  }
  active_ = true;
}

void RawMode::Leave() {
  if (!active_) return;
  while (tcsetattr(fd_, TCSANOW, &found_) != 0 && errno == EINTR) {
  }
  active_ = false;
}

}  // namespace host
