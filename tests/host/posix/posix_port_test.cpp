#include "host/posix/posix_port.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "pseudo_terminal.h"

namespace host {
namespace {

// Until `fd` holds `count` bytes to read, or a few seconds have gone.
bool Holds(int fd, int count) {
  for (int tries = 0; tries < 500; ++tries) {
    int held = 0;
    if (ioctl(fd, FIONREAD, &held) == 0 && held >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(PosixPortTest, ABurstOfBytesArrivesAtOneLook) {
  // A paste, or the terminal's answers: more than one read takes, all taken at one
  // look, so that no frame falls between two pieces and cuts a key's sequence.
  std::string burst;
  for (int key = 0; key < 200; ++key) burst += "\x1b[A";
  PseudoTerminal pty;
  ASSERT_GE(pty.slave(), 0);
  std::array<int, 2> ready{};
  ASSERT_EQ(pipe(ready.data()), 0);
  const pid_t child = fork();
  if (child == 0) {
    // A session of its own, with the pseudo-terminal as its controlling terminal.
    if (setsid() < 0 || ioctl(pty.slave(), TIOCSCTTY, 0) != 0) _exit(10);
    PosixPort port;  // in raw mode from here on
    if (!port.terminal_open() || write(ready[1], "", 1) != 1) _exit(11);
    if (!Holds(pty.slave(), static_cast<int>(burst.size()))) _exit(12);
    _exit(port.Arrived() == burst ? 0 : 13);
  }
  char started = 0;
  ASSERT_EQ(read(ready[0], &started, 1), 1);
  ASSERT_EQ(write(pty.master(), burst.data(), burst.size()), static_cast<ssize_t>(burst.size()));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
}  // namespace host
