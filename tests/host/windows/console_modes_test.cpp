#include "host/windows/console_modes.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(KeyReadingModeTest, TurnsOffWhatWouldTakeKeysAwayAndKeepsTheRest) {
  // What cmd.exe leaves on conhost, with Windows Terminal's VT input on top.
  constexpr DWORD kFound = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT |
                           ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS |
                           ENABLE_VIRTUAL_TERMINAL_INPUT;
  EXPECT_EQ(KeyReadingMode(kFound), DWORD{ENABLE_WINDOW_INPUT | ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE |
                                          ENABLE_EXTENDED_FLAGS});
  EXPECT_EQ(KeyReadingMode(0), DWORD{ENABLE_WINDOW_INPUT});
}

}  // namespace
}  // namespace host
