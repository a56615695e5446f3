/*
 * Pushes key events into a machine's keyboard and reads them back through the standard and the
 * enhanced services, which present the same event differently. The last test leaves the buffer
 * empty, so the keys have to come from the host.
 */
#include "pc/keyboard.h"

#include <gtest/gtest.h>

#include "support/test_host.h"

namespace {

using pc::KeyboardServices;
using pc::KeyEvent;

TEST(KeyboardTest, EventsComeBackOldestFirstAndNoneIsLost) {
  testing_support::TestMachine m;
  // A hundred unread events are far more than the 15 keystrokes a PC's own BIOS buffer holds.
  for (int i = 0; i < 100; ++i) m.machine.keyboard.Push({static_cast<std::uint8_t>(i), 0x1E});
  for (int i = 0; i < 100; ++i) {
    // The check leaves the event in place, since the read after it still returns number i.
    ASSERT_TRUE(m.machine.keyboard.CheckKeystroke(KeyboardServices::kEnhanced));
    EXPECT_EQ(m.machine.keyboard.ReadKeystroke(KeyboardServices::kEnhanced).character, i);
  }
}

TEST(KeyboardTest, StandardServicesStripGreyKeysAndDropEnhancedOnlyOnes) {
  testing_support::TestMachine m;
  pc::Keyboard& kb = m.machine.keyboard;
  kb.Push({0x00, 0x85});  // F11: unknown to the standard services
  kb.Push({0xE0, 0x48});  // grey Up
  kb.Push({0xE0, 0x00});  // alpha typed on the keypad keeps its character
  kb.Push({'/', 0xE0});   // keypad slash
  kb.Push({'\r', 0xE0});  // keypad Enter
  EXPECT_EQ(kb.ReadKeystroke(KeyboardServices::kStandard), (KeyEvent{0x00, 0x48}));
  EXPECT_EQ(kb.ReadKeystroke(KeyboardServices::kStandard), (KeyEvent{0xE0, 0x00}));
  EXPECT_EQ(kb.ReadKeystroke(KeyboardServices::kStandard), (KeyEvent{'/', 0x35}));
  EXPECT_EQ(kb.ReadKeystroke(KeyboardServices::kStandard), (KeyEvent{'\r', 0x1C}));
  // F11 is pushed again because the first standard read discarded the earlier one on its way to
  // grey Up.
  kb.Push({0x00, 0x85});
  EXPECT_EQ(kb.ReadKeystroke(KeyboardServices::kEnhanced), (KeyEvent{0x00, 0x85}));
}

TEST(KeyboardTest, AnEmptyBufferAsksTheHostForTypedKeys) {
  testing_support::TestMachine m;
  EXPECT_FALSE(m.machine.keyboard.CheckKeystroke(KeyboardServices::kEnhanced));
  m.host.Type('z', 0x2C);
  EXPECT_TRUE(m.machine.keyboard.CheckKeystroke(KeyboardServices::kEnhanced));
  EXPECT_EQ(m.machine.keyboard.status_byte_3() & pc::Keyboard::kEnhancedKeyboardBit, pc::Keyboard::kEnhancedKeyboardBit);
}

}  // namespace
