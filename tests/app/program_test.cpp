#include "app/program.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(app::RunQvxnfo(m.machine), 0);
  EXPECT_TRUE(dos.BreakChecking());
  EXPECT_EQ(dos.GetVector(0x24), original);
  EXPECT_EQ(dos.GetVector(0x00), nullptr);
  EXPECT_EQ(m.machine.video.cursor_shape(), (pc::CursorShape{7, 7}));
  EXPECT_EQ(dos.open_handles(), 5);
}

}  // namespace
