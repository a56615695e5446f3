// The intro's wait ends on any key the BIOS delivers, the first key of a run of
// extended scan codes as much as a letter.
#include <gtest/gtest.h>

#include "app/program.h"
#include "support/test_host.h"

namespace {

TEST(IntroWait, EndsOnTheFirstKeysOfTheRunsOfScanCodes) {
  const pc::KeyEvent keys[] = {{0x00, 0x1E}, {0x00, 0x54}, {'x', 0x2D}};  // Alt+A, Shift+F1, x
  for (const pc::KeyEvent key : keys) {
    testing_support::TestMachine m;
    m.machine.keyboard.Push(key);
    m.host.empty_polls_allowed = 0;  // stop at the next wait
    EXPECT_THROW(app::RunQvxnfo(m.machine), testing_support::ScriptExhausted);
    EXPECT_EQ(m.machine.video.at(0, 0).attribute, 0x0F) << "scan code " << int{key.scan} << ": not in the viewer";
  }
}

}  // namespace
