// Waiting for descriptors to be ready, with select(): on every system it waits for a
// terminal as for a pipe or a file. poll() does not: macOS's answers POLLNVAL for a
// device such as /dev/tty (its man page says so under BUGS), so that a wait there
// would return at once for ever; kqueue refuses terminals too.
#pragma once

#include <poll.h>
#include <span>

namespace host {

// Whether select can watch `fd`: its sets hold the descriptors below FD_SETSIZE only.
// A descriptor the host opens to wait on is refused beyond that.
bool Selectable(int fd);

// poll()'s call, answered with select(): POLLIN and POLLOUT are the events asked for,
// revents says which came (a descriptor that failed or hung up counts as ready, for
// a read or a write then says what happened); a negative fd is left out. Returns as
// poll does: how many are ready, 0 after `timeout_ms` (-1: no limit), -1 with errno
// (EINTR: a signal came). A descriptor that is not Selectable gives EINVAL at once.
int PollBySelect(std::span<pollfd> fds, int timeout_ms);

}  // namespace host
