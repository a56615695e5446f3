/*
 * Holds PollBySelect to the manner of poll: it takes pollfd entries and a timeout in milliseconds,
 * fills in revents and returns how many descriptors are ready. Pipes put into known states cover
 * the combinations of reading and writing, a pseudo-terminal covers typed input, and a descriptor
 * number too large for an fd_set covers refusal.
 */
#include "host/posix/ready.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/select.h>
#include <unistd.h>

namespace host {
namespace {

struct Pipe {
  Pipe() {
    EXPECT_EQ(pipe(fds.data()), 0);
    // Only the write end is non-blocking: Fill needs its write to fail once the pipe is full,
    // where a blocking one would hang the test.
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
  }
  ~Pipe() {
    for (int fd : fds) close(fd);
  }
  int in() const { return fds[0]; }
  int out() const { return fds[1]; }
  void Fill() const {
    const std::string chunk(4096, 'x');
    while (write(out(), chunk.data(), chunk.size()) > 0) {
    }
  }
  std::array<int, 2> fds{-1, -1};
};

// What one look without waiting finds: the count and each descriptor's revents.
struct Look {
  int ready;
  std::array<short, 3> revents;
};

// Taken by value, so the constant case table stays as written and the filled-in revents come back
// in the result.
Look LookAt(std::array<pollfd, 3> fds) {
  const int ready = PollBySelect(fds, 0);
  return {ready, {fds[0].revents, fds[1].revents, fds[2].revents}};
}

TEST(ReadyTest, EachDescriptorIsReadyForWhatItWasAskedAndNoMore) {
  const Pipe empty, full, written;
  full.Fill();
  ASSERT_EQ(write(written.out(), "k", 1), 1);
  struct Case {
    const char* what;
    std::array<pollfd, 3> fds;
    Look expected;
  };
  // The count is of descriptors, not of events. In the second case written.in() and full.in() have
  // bytes to read, which makes 2; full.out() has no room, and a pipe's read end is not writable
  // though it was asked about.
  const Case cases[] = {
      {"nothing to read, room to write",
       {{{empty.in(), POLLIN, 0}, {empty.out(), POLLOUT, 0}, {-1, POLLIN, 0}}},
       {1, {0, POLLOUT, 0}}},
      {"a byte to read, no room to write",
       {{{written.in(), POLLIN, 0}, {full.out(), POLLOUT, 0}, {full.in(), POLLIN | POLLOUT, 0}}},
       {2, {POLLIN, 0, POLLIN}}},
      {"a negative descriptor is left out, its revents cleared",
       {{{-1, POLLIN | POLLOUT, POLLIN}, {written.in(), POLLOUT, 0}, {empty.in(), POLLIN, POLLIN}}},
       {0, {0, 0, 0}}},
  };
  for (const Case& c : cases) {
    const Look look = LookAt(c.fds);
    EXPECT_EQ(look.ready, c.expected.ready) << c.what;
    EXPECT_EQ(look.revents, c.expected.revents) << c.what;
  }
}

// The descriptor the host waits on most: a terminal, which a pseudo-terminal is to the
// program on its other side.
TEST(ReadyTest, ATerminalIsReadableOnceATypedKeyArrives) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(terminal, 0);
  std::array<pollfd, 1> fds = {{{terminal, POLLIN | POLLOUT, 0}}};
  EXPECT_EQ(PollBySelect(fds, 0), 1);
  EXPECT_EQ(fds[0].revents, POLLOUT);
  // A new terminal hands input over by whole lines, so the key becomes readable only with the
  // newline behind it.
  ASSERT_EQ(write(master, "k\n", 2), 2);
  // The wait allows for a delay between the two sides. One descriptor ready for both events still
  // counts as 1.
  EXPECT_EQ(PollBySelect(fds, 1000), 1);
  EXPECT_EQ(fds[0].revents, POLLIN | POLLOUT);
  close(terminal);
  close(master);
}

TEST(ReadyTest, ADescriptorSelectCannotHoldIsRefusedUntouched) {
  // An fd_set has places for 0 to FD_SETSIZE - 1; setting a bit outside them would write past its
  // end.
  EXPECT_TRUE(Selectable(0));
  EXPECT_TRUE(Selectable(FD_SETSIZE - 1));
  EXPECT_FALSE(Selectable(FD_SETSIZE));
  EXPECT_FALSE(Selectable(-1));
  const Pipe written;
  ASSERT_EQ(write(written.out(), "k", 1), 1);
  std::array<pollfd, 2> fds = {{{written.in(), POLLIN, 0}, {FD_SETSIZE, POLLIN, 0}}};
  errno = 0;
  EXPECT_EQ(PollBySelect(fds, -1), -1);  // at once, not waiting for ever
  EXPECT_EQ(errno, EINVAL);
}

}  // namespace
}  // namespace host
