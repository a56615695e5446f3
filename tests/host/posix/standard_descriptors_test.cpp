/*
 * Runs StandInForClosedStandardDescriptors in forked children, because closing or redirecting
 * descriptors 0 and 1 would cut off the test runner itself. A child reports by exit status, with a
 * separate number for each failed check, and leaves through _exit so that the runner's exit
 * handlers and buffered output are not run a second time.
 */
#include "host/posix/standard_descriptors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

namespace host {
namespace {

// In a child, as a process started with descriptors 0 and 1 closed and 2 open.
TEST(StandardDescriptorsTest, ClosedOnesGetStandInsThatAreEmptyAndRefuseWrites) {
  const pid_t child = fork();
  if (child == 0) {
    close(STDIN_FILENO);
    close(STDOUT_FILENO);
    StandInForClosedStandardDescriptors();
    char byte = 0;
    if (read(STDIN_FILENO, &byte, 1) != 0) _exit(10);  // at its end
    if (write(STDOUT_FILENO, "x", 1) != -1 || errno != EBADF) _exit(11);  // fails, never swallowed
    int fds[2];
    // New descriptors take the lowest free numbers, so a pipe that lands above 2 shows that 0, 1
    // and 2 are all occupied.
    if (pipe(fds) != 0 || fds[0] <= STDERR_FILENO || fds[1] <= STDERR_FILENO) _exit(12);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(StandardDescriptorsTest, OpenOnesAreLeftAlone) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(fds[1], STDOUT_FILENO);
    StandInForClosedStandardDescriptors();
    _exit(write(STDOUT_FILENO, "x", 1) == 1 ? 0 : 10);
  }
  // With the parent's write end closed, the read below meets the end of the pipe instead of
  // hanging if the child wrote nothing.
  close(fds[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  char byte = 0;
  EXPECT_EQ(read(fds[0], &byte, 1), 1);
  close(fds[0]);
}

}  // namespace
}  // namespace host
