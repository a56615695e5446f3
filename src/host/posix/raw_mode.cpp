#include "host/posix/raw_mode.h"

#include <cerrno>

#include "host/posix/signals.h"

namespace host {

termios RawModeOf(const termios& found, bool signal_keys) {
  termios raw = found;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | PARMRK);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  if (!signal_keys) raw.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

bool RawMode::Enter(int fd, bool signal_keys) {
  while (tcgetattr(fd, &found_) != 0) {
    if (errno != EINTR) return false;
  }
  fd_ = fd;
  signal_keys_ = signal_keys;
  return SetRaw();
}

void RawMode::Reenter() {
  if (fd_ >= 0) SetRaw();
}

// A change from the background is answered with SIGTTOU: the process stops there and
// tries again once continued. A signal that ends the run gives up.
bool RawMode::SetRaw() {
  const termios raw = RawModeOf(found_, signal_keys_);
  // TCSANOW keeps whatever the user typed ahead: it is the program's first keys.
  while (tcsetattr(fd_, TCSANOW, &raw) != 0) {
    if (errno != EINTR || signals::EndSignal() != 0) return false;
    signals::StopIfAsked();
  }
  active_ = true;
  return true;
}

void RawMode::Leave() {
  if (!active_) return;
  const signals::TtouHeldOff from_the_background_too;
  while (tcsetattr(fd_, TCSANOW, &found_) != 0 && errno == EINTR) {
  }
  active_ = false;
}

}  // namespace host
