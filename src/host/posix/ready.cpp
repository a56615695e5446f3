#include "host/posix/ready.h"

#include <algorithm>
#include <cerrno>
#include <sys/select.h>

namespace host {

bool Selectable(int fd) { return fd >= 0 && fd < FD_SETSIZE; }

int PollBySelect(std::span<pollfd> fds, int timeout_ms) {
  fd_set reads, writes;
  FD_ZERO(&reads);
  FD_ZERO(&writes);
  int highest = -1;
  bool reading = false, writing = false;
  for (pollfd& watched : fds) {
    watched.revents = 0;
    if (watched.fd < 0) continue;
    if (!Selectable(watched.fd)) {
      errno = EINVAL;
      return -1;
    }
    if (watched.events & POLLIN) {
      FD_SET(watched.fd, &reads);
      reading = true;
    }
    if (watched.events & POLLOUT) {
      FD_SET(watched.fd, &writes);
      writing = true;
    }
    highest = std::max(highest, watched.fd);
  }
  timeval timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  // An empty set is passed as none, so that a look at the call from outside tells a
  // wait for output from a wait for input.
  const int result = select(highest + 1, reading ? &reads : nullptr, writing ? &writes : nullptr, nullptr,
                            timeout_ms < 0 ? nullptr : &timeout);
  if (result <= 0) return result;
  int ready = 0;
  for (pollfd& watched : fds) {
    if (watched.fd < 0) continue;
    if ((watched.events & POLLIN) && FD_ISSET(watched.fd, &reads)) watched.revents |= POLLIN;
    if ((watched.events & POLLOUT) && FD_ISSET(watched.fd, &writes)) watched.revents |= POLLOUT;
    if (watched.revents != 0) ++ready;
  }
  return ready;
}

}  // namespace host
