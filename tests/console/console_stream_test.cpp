/*
 * Drives console channels through opening, writing and closing, and checks what reaches DOS, the
 * screen and the caller. Output is judged from two sides: the count of DOS write requests and the
 * cells left in video memory. Failures are provoked by setting DOS faults on the test machine,
 * then reading the number out of the FatalError. A channel has to be opened before it is written
 * to, and closing all streams gives the handles back.
 */
#include "console/console_stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/program_exit.h"
#include "support/screen_text.h"
#include "support/test_host.h"

namespace {

using console::ErrorNumber;

// Member order matters: dos and streams are both initialised from m, so m has to be declared
// first.
class ConsoleStreamTest : public ::testing::Test {
 protected:
  // Returns 0 when the action finishes, so an expected 0 means success; an exception of another
  // type passes through and fails the test.
  int ErrorOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const console::FatalError& e) {
      return e.number;
    }
    return 0;
  }

  testing_support::TestMachine m;
  pc::Dos& dos = m.machine.dos;
  console::ConsoleStreams streams{m.machine};
};

TEST_F(ConsoleStreamTest, EveryByteIsOneRequestAnd1AIsDropped) {
  streams.OpenConsoleStream(1);
  const int before = dos.write_requests();
  // The literal is split because a hex escape takes every hex digit that follows, and c is one. Of
  // the four bytes, 1A is dropped, which leaves three requests.
  streams.StreamWrite(1, "ab\x1A" "c");
  EXPECT_EQ(dos.write_requests() - before, 3);
  streams.StreamWriteLine(1, "");
  // An empty line still sends carriage return and line feed: 3 + 2 = 5.
  EXPECT_EQ(dos.write_requests() - before, 5);
  streams.StreamWrite(1, "");
  EXPECT_EQ(dos.write_requests() - before, 5);
  EXPECT_EQ(testing_support::TrimmedRow(m.machine.video, 1), "abc");
  EXPECT_EQ(m.machine.video.cursor(), (pc::Position{1, 0}));
}

TEST_F(ConsoleStreamTest, WriteThenWriteLineMakeOneRowAndCountNoColumns) {
  streams.OpenConsoleStream(1);
  const std::string long_text(244, '\xDB');
  // The escape sequence turns line wrap off, so the 244 characters pile up in column 80 instead of
  // running onto the next rows. The exclamation mark then overwrites that last cell, and only the
  // line end moves the cursor down.
  streams.StreamWrite(1, "\x1b[?7l" + long_text);
  streams.StreamWriteLine(1, "!");
  EXPECT_EQ(m.machine.video.at(0, 79).character, '!');
  EXPECT_EQ(m.machine.video.at(1, 0).character, ' ');
  EXPECT_EQ(m.machine.video.cursor(), (pc::Position{1, 0}));
}

TEST_F(ConsoleStreamTest, TwoChannelsShareTheOneConsole) {
  streams.OpenConsoleStream(1);
  streams.OpenConsoleStream(2);
  streams.StreamWrite(1, "one ");
  streams.StreamWrite(2, "two");
  EXPECT_EQ(testing_support::TrimmedRow(m.machine.video, 1), "one two");
  // Five handles are open before any channel is, and each channel adds its own even though both
  // write to one console.
  EXPECT_EQ(dos.open_handles(), 7);
  streams.CloseAllStreams();
  EXPECT_EQ(dos.open_handles(), 5);
  EXPECT_FALSE(streams.is_open(1));
}

TEST_F(ConsoleStreamTest, RefusalsEndWithTheirErrorNumbers) {
  struct Case {
    const char* what;
    std::function<void(testing_support::TestMachine&)> fault;
    int channel;
    int expected;
  };
  const Case cases[] = {
      {"no current directory", [](testing_support::TestMachine& m) { m.faults.current_directory_fails = true; }, 1, 68},
      {"channel 0", [](testing_support::TestMachine&) {}, 0, 52},
      {"channel 256", [](testing_support::TestMachine&) {}, 256, 52},
      {"path not found", [](testing_support::TestMachine& m) { m.faults.open = pc::DosError::kPathNotFound; }, 1, 76},
      {"sharing violation",
       [](testing_support::TestMachine& m) { m.faults.open = pc::DosError::kAccessDenied, m.faults.extended_error = pc::DosError::kSharingViolation; },
       1, 70},
      {"lock violation",
       [](testing_support::TestMachine& m) { m.faults.open = pc::DosError::kAccessDenied, m.faults.extended_error = pc::DosError::kLockViolation; },
       1, 70},
      {"plain access denied", [](testing_support::TestMachine& m) { m.faults.open = pc::DosError::kAccessDenied; }, 1, 75},
      {"access denied before DOS 3",
       [](testing_support::TestMachine& m) {
         // The same fault gives 70 in the sharing violation case; under version 2.11 the extended
         // error has no effect and plain access denied, 75, is what remains.
         m.faults.open = pc::DosError::kAccessDenied, m.faults.extended_error = pc::DosError::kSharingViolation;
         m.faults.version = {2, 11};
       },
       1, 75},
      {"no free handle", [](testing_support::TestMachine& m) { m.faults.open = pc::DosError::kTooManyOpenFiles; }, 1, 67},
      {"no memory", [](testing_support::TestMachine& m) { testing_support::LeaveFreeMemory(m.machine.dos, 0); }, 1, 7},
      {"raw mode refused", [](testing_support::TestMachine& m) { m.faults.set_device_information = pc::DosError::kAccessDenied; }, 1, 57},
  };
  for (const Case& c : cases) {
    testing_support::TestMachine fresh;
    // The fault is in place before the streams are built, so it covers construction as well as the
    // open.
    c.fault(fresh);
    console::ConsoleStreams s(fresh.machine);
    EXPECT_EQ(ErrorOf([&] { s.OpenConsoleStream(c.channel); }), c.expected) << c.what;
  }
}

TEST_F(ConsoleStreamTest, MisuseAndDeviceFailuresAfterOpening) {
  EXPECT_EQ(ErrorOf([&] { streams.StreamWrite(3, "x"); }), 52);
  streams.OpenConsoleStream(1);
  EXPECT_EQ(ErrorOf([&] { streams.OpenConsoleStream(1); }), 55);
  m.faults.write_takes_nothing = true;  // the console may report a byte short
  EXPECT_EQ(ErrorOf([&] { streams.StreamWriteLine(1, "x"); }), 0);
  // The short-write fault is still set here, so it is the added write error that turns 0 into 57.
  m.faults.write = pc::DosError::kWriteFault;
  EXPECT_EQ(ErrorOf([&] { streams.StreamWrite(1, "x"); }), 57);
  m.faults.close = pc::DosError::kInvalidHandle;
  EXPECT_EQ(ErrorOf([&] { streams.CloseAllStreams(); }), 57);
  // The close fault is still set, so 0 shows that no second close is attempted: a channel leaves
  // the table even when its close fails.
  EXPECT_EQ(ErrorOf([&] { streams.CloseAllStreams(); }), 0);  // already out of the table
}

TEST_F(ConsoleStreamTest, OpensTheConsoleInRawModeByItsCompletedName) {
  dos.ChangeDirectory(3, "GAMES\\RELEASE");  // D:\GAMES\RELEASE
  streams.OpenConsoleStream(1);
  streams.StreamWrite(1, "a\tb");
  EXPECT_EQ(testing_support::TrimmedRow(m.machine.video, 1), "a\tb");  // no tab expansion in raw mode
}

}  // namespace
