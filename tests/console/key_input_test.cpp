#include "console/key_input.h"

#include <gtest/gtest.h>

#include <string>

#include "console/program_exit.h"
#include "support/test_host.h"

namespace {

using console::KeyString;
using namespace std::string_literals;

KeyString Ext(int scan) { return KeyString{'\0', static_cast<char>(scan)}; }

// One key event as the BIOS delivers it, and the key string one poll makes of it.
struct Case {
  pc::KeyEvent event;
  KeyString enhanced;  // under the enhanced services
  KeyString standard;  // under the standard ones
};

TEST(KeyInputTest, EventsBecomeKeyStrings) {
  const Case cases[] = {
      {{'z', 0x2C}, "z", "z"},
      {{0x1B, 0x01}, "\x1b", "\x1b"},
      {{0x03, 0x2E}, "\x03", "\x03"},             // Ctrl+C is an ordinary key
      {{0xFD, 0x00}, "", ""},                     // no key
      {{0x82, 0x00}, "\x82", "\x82"},
      {{0xE0, 0x50}, Ext(0x50), Ext(0x50)},       // grey Down = keypad Down
      {{0x00, 0x50}, Ext(0x50), Ext(0x50)},
      {{0xE0, 0x00}, "", "\xE0"},                 // alpha from the keypad: dropped as extended code 0
      {{0xF0, 0x00}, "", "\xF0"},
      {{0x00, 0x70}, Ext(0x70), Ext(0x70)},       // Alt+F9
      {{0x00, 0x85}, Ext(0x85), ""},              // F11: the standard services never deliver it
      {{0x00, 0x8D}, "", ""},                     // Ctrl+Up is not delivered
      {{0x00, 0x1C}, "", ""},                     // Alt+Enter
      {{0xE0, 0x94}, "", ""},                     // Ctrl+Tab
      {{0x00, 0xA5}, "", ""},                     // Alt+Tab
      {{0x00, 0x03}, Ext(0x03), Ext(0x03)},       // Ctrl+2
      {{0x00, 0x0F}, Ext(0x0F), Ext(0x0F)},       // Shift+Tab
  };
  for (bool enhanced : {true, false}) {
    for (const Case& c : cases) {
      testing_support::TestMachine m;
      m.host.enhanced_keyboard = enhanced;
      pc::Machine machine(m.host);
      console::KeyInput keys(machine, {});
      machine.keyboard.Push(c.event);
      EXPECT_EQ(keys.PollKey(), enhanced ? c.enhanced : c.standard)
          << (enhanced ? "enhanced " : "standard ") << int(c.event.character) << "/" << int(c.event.scan);
      EXPECT_EQ(machine.keyboard.waiting(), 0u);
    }
  }
}

// F11 reaches the program only under the enhanced services: those need the enhanced
// keyboard and a model that has them, the AT and its successors or the XT.
TEST(KeyInputTest, ServicesFollowTheKeyboardAndTheModelByte) {
  struct Case {
    bool enhanced_keyboard;
    std::uint8_t model;
    bool enhanced_services;
  };
  for (const Case& c : {Case{true, 0xFC, true}, Case{true, 0xF8, true}, Case{true, 0xFE, true},
                        Case{true, 0xFD, false}, Case{true, 0xFF, false}, Case{false, 0xFC, false}}) {
    testing_support::TestMachine m;
    m.host.enhanced_keyboard = c.enhanced_keyboard;
    pc::Machine machine(m.host);
    machine.model_byte = c.model;
    console::KeyInput keys(machine, {});
    machine.keyboard.Push({0x00, 0x85});
    EXPECT_EQ(keys.PollKey(), c.enhanced_services ? Ext(0x85) : "") << int{c.model} << " " << c.enhanced_keyboard;
  }
}

TEST(KeyInputTest, CtrlBreakIsSkippedWithinTheSamePoll) {
  testing_support::TestMachine m;
  console::KeyInput keys(m.machine, {});
  m.machine.keyboard.Push({0, 0});
  m.machine.keyboard.Push({0, 0});
  m.machine.keyboard.Push({0, 0x48});
  m.machine.keyboard.Push({'a', 0x1E});
  EXPECT_EQ(keys.PollKey(), Ext(0x48));
  EXPECT_EQ(keys.PollKey(), "a");
  m.machine.keyboard.Push({0, 0});
  EXPECT_EQ(keys.PollKey(), "");  // nothing after it: an empty poll, returned at once
}

TEST(KeyInputTest, UpperCaseChangesOnlyTheLowerCaseAsciiBytes) {
  EXPECT_EQ(console::UpperCase(""), "");
  EXPECT_EQ(console::UpperCase("z"), "Z");
  EXPECT_EQ(console::UpperCase("\x82"), "\x82");
  EXPECT_EQ(console::UpperCase("{"), "{");
  EXPECT_EQ(console::UpperCase(Ext(0x70)), Ext('P'));  // Alt+F9 reads as Down
  EXPECT_EQ(console::UpperCase(Ext(0x61)), Ext('A'));
  EXPECT_EQ(console::UpperCase(Ext(0x7A)), Ext('Z'));
  EXPECT_EQ(console::UpperCase(Ext(0x7B)), Ext(0x7B));
  EXPECT_NE(console::UpperCase("Z"), Ext('Z'));
}

TEST(KeyInputTest, RedirectedInputGivesEveryByteThenEndsTheProgram) {
  testing_support::TestMachine m;
  m.host.stdin_is_console = false;
  m.host.Input("\0\xFD\xFE\xE0"s);
  pc::Machine machine(m.host);
  console::KeyInput keys(machine, console::StandardHandles::Of(machine.dos));
  ASSERT_TRUE(keys.redirected());
  for (const KeyString& expected : {"\0"s, "\xFD"s, "\xFE"s, "\xE0"s}) EXPECT_EQ(keys.PollKey(), expected);
  EXPECT_THROW(keys.PollKey(), console::ProgramEnd);
}

}  // namespace
