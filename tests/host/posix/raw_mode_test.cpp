/*
 * Checks how a terminal's modes are turned into raw ones and handed back. RawModeOf is tried as a
 * plain calculation on termios values filled in by hand, with no terminal open. RawMode is then
 * driven on a pseudo-terminal through Enter, Leave, Reenter and the end of its scope, and the
 * modes are read back from the terminal after each step.
 */
#include "host/posix/raw_mode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

#include "pseudo_terminal.h"

namespace host {
namespace {

// Compared member by member, since padding bytes in the struct may differ between equal modes.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

TEST(RawModeTest, SwitchesOffEveryKindOfProcessingAndKeepsTheRest) {
  termios found{};
  found.c_iflag = BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | PARMRK | IXANY | IUTF8;
  found.c_oflag = OPOST | ONLCR;
  found.c_lflag = ECHO | ECHONL | ICANON | ISIG | IEXTEN | ECHOE | ECHOK;
  // CS7 has to give way to CS8, while PARENB, which cfmakeraw would clear, stays.
  found.c_cflag = CS7 | CREAD | PARENB;
  // With VMIN 0 and VTIME 5 a read gives up empty-handed after half a second; the 1 and 0 expected
  // below make it wait for a byte.
  found.c_cc[VMIN] = 0;
  found.c_cc[VTIME] = 5;
  found.c_cc[VERASE] = 0x08;
  const termios raw = RawModeOf(found, false);
  EXPECT_EQ(raw.c_iflag, tcflag_t{IXANY | IUTF8});
  EXPECT_EQ(raw.c_oflag, tcflag_t{ONLCR});  // inert without OPOST
  EXPECT_EQ(raw.c_lflag, tcflag_t{ECHOE | ECHOK});
  EXPECT_EQ(raw.c_cflag, tcflag_t{CS8 | CREAD | PARENB});
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
  EXPECT_EQ(raw.c_cc[VERASE], 0x08);
}

// Keys read from elsewhere: Ctrl+C, Ctrl+\ and Ctrl+Z stay the terminal's, and only they.
TEST(RawModeTest, SignalKeysStayOnWhenAsked) {
  termios found{};
  found.c_lflag = ECHO | ICANON | ISIG | IEXTEN;
  EXPECT_EQ(RawModeOf(found, true).c_lflag, tcflag_t{ISIG});
  EXPECT_EQ(RawModeOf(found, false).c_lflag, tcflag_t{0});
}

TEST(RawModeTest, GivesTheModesBackExactlyAsFound) {
  PseudoTerminal pty;
  ASSERT_GE(pty.slave(), 0);
  termios found{};
  ASSERT_EQ(tcgetattr(pty.slave(), &found), 0);
  found.c_cc[VERASE] = 0x08;  // something a user may have set
  ASSERT_EQ(tcsetattr(pty.slave(), TCSANOW, &found), 0);
  // Read back because tcsetattr reports success even if it made only some of the changes.
  ASSERT_EQ(tcgetattr(pty.slave(), &found), 0);
  {
    RawMode raw;
    ASSERT_TRUE(raw.Enter(pty.slave(), false));
    termios now{};
    tcgetattr(pty.slave(), &now);
    EXPECT_EQ(now.c_lflag & (ECHO | ICANON | ISIG), 0u);
    raw.Leave();
    tcgetattr(pty.slave(), &now);
    EXPECT_TRUE(SameModes(now, found));
    raw.Reenter();  // a continue after a stop: raw once more, same modes to give back
    tcgetattr(pty.slave(), &now);
    EXPECT_EQ(now.c_lflag & ICANON, 0u);
  }  // leaving scope gives them back too
  termios after{};
  tcgetattr(pty.slave(), &after);
  EXPECT_TRUE(SameModes(after, found));
}

// A pipe's end is a valid descriptor, but tcgetattr fails on it.
TEST(RawModeTest, ANonTerminalIsRefused) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  RawMode raw;
  EXPECT_FALSE(raw.Enter(fds[0], false));
  EXPECT_FALSE(raw.active());
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace host
