#include "app/program.h"

#include <gtest/gtest.h>

#include <regex>

#include "support/screen_text.h"
#include "support/test_host.h"

namespace {

TEST(ProgramTest, TooOldDosEndsBeforeAnythingIsShown) {
  struct Case {
    pc::DosVersion version;
    const char* output;
  };
  for (const Case& c : {Case{{1, 10}, ""}, Case{{2, 0}, "\r\nRequires DOS 2.10 or later\r\n"},
                        Case{{2, 9}, "\r\nRequires DOS 2.10 or later\r\n"}}) {
    testing_support::TestMachine m;
    m.host.stdout_is_console = false;
    pc::Machine machine(m.host);
    machine.dos.faults.version = c.version;
    machine.video.at(3, 3).character = 'k';
    EXPECT_NE(app::RunQvxnfo(machine), 0);
    EXPECT_EQ(m.host.stdout_bytes, c.output);
    EXPECT_EQ(machine.video.at(3, 3).character, 'k');
  }
}

TEST(ProgramTest, EndGivesBackBreakCheckingVectorsAndTheCursor) {
  testing_support::TestMachine m;
  pc::Dos& dos = m.machine.dos;
  dos.SetBreakChecking(true);
  const auto original = std::make_shared<const std::function<void(const pc::CriticalError&)>>(
      [](const pc::CriticalError&) {});
  dos.SetVector(0x24, original);
  m.machine.video.SetCursorShape({0x20, 0x00});  // hidden before the start
  m.host.Type(0x1B, 0x01);
  EXPECT_EQ(app::RunQvxnfo(m.machine), 0);
  EXPECT_TRUE(dos.BreakChecking());
  EXPECT_EQ(dos.GetVector(0x24), original);
  EXPECT_EQ(dos.GetVector(0x00), nullptr);
  EXPECT_EQ(m.machine.video.cursor_shape(), (pc::CursorShape{7, 7}));
  EXPECT_EQ(dos.open_handles(), 5);
}

}  // namespace

namespace {

TEST(ProgramTest, FatalErrorReportIsWrittenAndEndsNonZeroWithoutPromptWhenRedirected) {
  testing_support::TestHost host;
  host.stdout_is_console = false;  // the report lands in stdout_bytes
  pc::Machine machine(host);
  machine.dos.faults.free_memory = 1000;  // the viewer finds no room for its store
  EXPECT_EQ(app::RunQvxnfo(machine), app::Program::kFatalExitCode);
  const std::string& out = host.stdout_bytes;
  EXPECT_EQ(out.substr(0, out.size() - 6), "\r\nOut of memory in module QVXNFO   at address 0006:");
  EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
  EXPECT_EQ(machine.dos.open_handles(), 5);
}

TEST(ProgramTest, FatalErrorPromptsForAKeyWhenInputAndOutputAreTheConsole) {
  testing_support::TestMachine m;
  m.machine.dos.faults.free_memory = 1000;
  m.machine.keyboard.Push({'q', 0x10});  // typed before the prompt: thrown away
  m.host.Type(' ', 0x39);                // the answer
  EXPECT_EQ(app::RunQvxnfo(m.machine), app::Program::kFatalExitCode);
  const pc::Video& video = m.machine.video;
  EXPECT_TRUE(std::regex_match(testing_support::TrimmedRow(video, 2),
                               std::regex("Out of memory in module QVXNFO   at address 0006:[0-9A-F]{4}")));
  EXPECT_EQ(testing_support::TrimmedRow(video, 4), "Hit any key to return to system");
  EXPECT_TRUE(m.host.keys.empty());
  EXPECT_EQ(m.machine.keyboard.waiting(), 0u);
  EXPECT_TRUE(m.machine.video.cursor_visible());
}

}  // namespace
