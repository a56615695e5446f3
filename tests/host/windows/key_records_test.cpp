/*
 * Checks the way from a Windows console key record to the key event a BIOS would give. A table of
 * KeyCase rows goes through RecordOf into BiosEventOf, one test per row. The ConsoleKeys tests
 * wrap the same kind of row in an INPUT_RECORD with KeyRecord, hand it to Take, add keys that came
 * as control events with Typed, and read both back through TakeKey. Resizes and a waiting Ctrl+C
 * or Ctrl+Break are asked for beside that queue.
 */
#include "host/windows/key_records.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace host {
namespace {

// A key record and the answer wanted for it. `down` comes last with a default, so that just the
// rows for a key going up need to spell it out.
struct KeyCase {
  std::string name;
  WORD virtual_key;
  WORD scan;
  WCHAR typed;
  DWORD state;
  // Empty means that no event may come, which is not the same as Bios(0x00, 0x00): that pair is
  // the break event.
  std::optional<pc::KeyEvent> bios;  // character, scan
  BOOL down = TRUE;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const KeyCase& key, std::ostream* out) { *out << key.name; }

KEY_EVENT_RECORD RecordOf(const KeyCase& key) {
  KEY_EVENT_RECORD record{};
  record.bKeyDown = key.down;
  record.wRepeatCount = 1;
  record.wVirtualKeyCode = key.virtual_key;
  record.wVirtualScanCode = key.scan;
  record.uChar.UnicodeChar = key.typed;
  record.dwControlKeyState = key.state;
  return record;
}

class KeyRecordTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyRecordTest, GivesTheBiosEvent) {
  const KeyCase& key = GetParam();
  const std::optional<pc::KeyEvent> event = BiosEventOf(RecordOf(key));
  // Stops here on a mismatch, since the comparisons below would otherwise read an empty `bios`.
  ASSERT_EQ(event.has_value(), key.bios.has_value());
  if (event) {
    EXPECT_EQ(event->character, key.bios->character);
    EXPECT_EQ(event->scan, key.bios->scan);
  }
}

constexpr DWORD kShift = SHIFT_PRESSED;
constexpr DWORD kCtrl = LEFT_CTRL_PRESSED;
constexpr DWORD kAlt = LEFT_ALT_PRESSED;
constexpr DWORD kAltGr = RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED;  // as the console reports it
constexpr DWORD kGrey = ENHANCED_KEY;
constexpr DWORD kNumLock = NUMLOCK_ON;

pc::KeyEvent Bios(std::uint8_t character, std::uint8_t scan) { return {character, scan}; }

// The last argument names the tests after the rows, so names must be unique and hold nothing but
// letters, digits and underscores. Some rows show where a scan code comes from:
// german_z_on_the_y_key has 15h in its record but typed a z, so the event carries 2Ch, the US Z
// key's. The ü is on no US key, so its event is 81h with scan code 0, and the euro sign, which
// code page 437 lacks, gives no event.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyRecordTest,
    testing::Values(
        // Typewriter keys: the table's plain and Shift columns, Caps Lock's capital alike.
        KeyCase{"z", 'Z', 0x2C, L'z', 0, Bios('z', 0x2C)},
        KeyCase{"shift_z", 'Z', 0x2C, L'Z', kShift, Bios('Z', 0x2C)},
        KeyCase{"caps_lock_a", 'A', 0x1E, L'A', CAPSLOCK_ON, Bios('A', 0x1E)},
        KeyCase{"shift_1", '1', 0x02, L'!', kShift, Bios('!', 0x02)},
        KeyCase{"space", VK_SPACE, 0x39, L' ', 0, Bios(' ', 0x39)},
        // Ctrl and Alt take the key's own column, found by its scan code.
        KeyCase{"ctrl_c", 'C', 0x2E, 0x03, kCtrl, Bios(0x03, 0x2E)},
        KeyCase{"ctrl_2", '2', 0x03, 0x00, kCtrl, Bios(0x00, 0x03)},
        KeyCase{"alt_x", 'X', 0x2D, L'x', kAlt, Bios(0x00, 0x2D)},
        KeyCase{"alt_ctrl_a", 'A', 0x1E, 0x00, kAlt | kCtrl, Bios(0x00, 0x1E)},
        KeyCase{"ctrl_1_has_no_event", '1', 0x02, 0x00, kCtrl, std::nullopt},
        KeyCase{"ctrl_letter_without_a_scan_code", 'A', 0x00, 0x01, kCtrl, Bios(0x01, 0x1E)},
        // Another layout: its letters where the US keyboard has them, the rest alone.
        KeyCase{"german_z_on_the_y_key", 'Z', 0x15, L'z', 0, Bios('z', 0x2C)},
        KeyCase{"german_umlaut", 0xBA, 0x1A, L'ü', 0, Bios(0x81, 0x00)},
        KeyCase{"altgr_at_sign", 'Q', 0x10, L'@', kAltGr, Bios('@', 0x03)},
        KeyCase{"euro_sign_has_no_glyph", 'E', 0x12, L'€', kAltGr, std::nullopt},
        // Keys that type nothing, grey keys apart from the keypad's by ENHANCED_KEY.
        KeyCase{"escape", VK_ESCAPE, 0x01, 0x1B, 0, Bios(0x1B, 0x01)},
        KeyCase{"enter", VK_RETURN, 0x1C, L'\r', 0, Bios(0x0D, 0x1C)},
        KeyCase{"keypad_enter", VK_RETURN, 0x1C, L'\r', kGrey, Bios(0x0D, 0xE0)},
        KeyCase{"backspace", VK_BACK, 0x0E, 0x08, 0, Bios(0x08, 0x0E)},
        KeyCase{"shift_tab", VK_TAB, 0x0F, L'\t', kShift, Bios(0x00, 0x0F)},
        KeyCase{"grey_down", VK_DOWN, 0x50, 0, kGrey, Bios(0xE0, 0x50)},
        KeyCase{"keypad_down", VK_DOWN, 0x50, 0, 0, Bios(0x00, 0x50)},
        KeyCase{"grey_page_up", VK_PRIOR, 0x49, 0, kGrey, Bios(0xE0, 0x49)},
        KeyCase{"ctrl_grey_home", VK_HOME, 0x47, 0, kCtrl | kGrey, Bios(0xE0, 0x77)},
        KeyCase{"alt_grey_end", VK_END, 0x4F, 0, kAlt | kGrey, Bios(0x00, 0x9F)},
        KeyCase{"keypad_5_num_lock_off", VK_CLEAR, 0x4C, 0, 0, Bios(0x00, 0x4C)},
        KeyCase{"keypad_7_num_lock_on", VK_NUMPAD7, 0x47, L'7', kNumLock, Bios('7', 0x47)},
        KeyCase{"keypad_divide", VK_DIVIDE, 0x35, L'/', kGrey, Bios('/', 0xE0)},
        KeyCase{"f1", VK_F1, 0x3B, 0, 0, Bios(0x00, 0x3B)},
        KeyCase{"alt_f9", VK_F9, 0x43, 0, kAlt, Bios(0x00, 0x70)},
        KeyCase{"shift_f12", VK_F12, 0x58, 0, kShift, Bios(0x00, 0x88)},
        // Ctrl+Break is the BIOS's break event, never Ctrl+C, though it comes with 03h.
        KeyCase{"ctrl_break", VK_CANCEL, 0x46, 0x03, kCtrl | kGrey, Bios(0x00, 0x00)},
        // Modifiers alone, releases: no event. Alt and the keypad digits: the character alone.
        KeyCase{"shift_alone", VK_SHIFT, 0x2A, 0, kShift, std::nullopt},
        KeyCase{"control_alone", VK_CONTROL, 0x1D, 0, kCtrl, std::nullopt},
        KeyCase{"release", 'Z', 0x2C, L'z', 0, std::nullopt, FALSE},
        KeyCase{"alt_and_keypad_digits", VK_MENU, 0x38, L'é', 0, Bios(0x82, 0x00), FALSE}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

// A Ctrl+C that arrives as a control event must look the same as the one in the ctrl_c row, 03h
// under scan code 2Eh.
TEST(CtrlCKeyTest, IsTheKeyThatCtrlCTypes) {
  EXPECT_EQ(CtrlCKey(), (pc::KeyEvent{0x03, 0x2E}));
}

// One record can stand for several presses of a held key, so `repeats` replaces the count of 1
// that RecordOf sets.
INPUT_RECORD KeyRecord(const KeyCase& key, WORD repeats = 1) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent = RecordOf(key);
  record.Event.KeyEvent.wRepeatCount = repeats;
  return record;
}

// RecordOf does not read `name` or `bios`, so in these rows they serve as description alone.
const KeyCase kZ{"z", 'Z', 0x2C, L'z', 0, Bios('z', 0x2C)};
const KeyCase kZReleased{"release", 'Z', 0x2C, L'z', 0, std::nullopt, FALSE};
const KeyCase kCtrlCRecord{"ctrl_c", 'C', 0x2E, 0x03, kCtrl, Bios(0x03, 0x2E)};
const KeyCase kCtrlBreakRecord{"ctrl_break", VK_CANCEL, 0x46, 0x03, kCtrl | kGrey, Bios(0x00, 0x00)};

TEST(ConsoleKeysTest, GivesEachPressInTheOrderTypedWithTheKeysThatCameAsEvents) {
  ConsoleKeys keys;
  // A resize gives no key but is remembered for TakeResized; the focus record below gives no key
  // either.
  INPUT_RECORD size{};
  size.EventType = WINDOW_BUFFER_SIZE_EVENT;
  INPUT_RECORD focus{};
  focus.EventType = FOCUS_EVENT;
  // The z with a count of 3 gives three events, its release none and Ctrl+Break one; with the two
  // Ctrl+C presses that Typed adds, that makes six keys.
  for (const INPUT_RECORD& record : {KeyRecord(kZ, 3), KeyRecord(kZReleased), size, focus, KeyRecord(kCtrlBreakRecord)})
    keys.Take(record);
  keys.Typed(CtrlCKey(), 2);
  std::vector<pc::KeyEvent> taken;
  while (const std::optional<pc::KeyEvent> key = keys.TakeKey()) taken.push_back(*key);
  EXPECT_EQ(taken, (std::vector<pc::KeyEvent>{Bios('z', 0x2C), Bios('z', 0x2C), Bios('z', 0x2C), BreakKey(),
                                              CtrlCKey(), CtrlCKey()}));
  EXPECT_TRUE(keys.TakeResized());
  // Asking took the resize, so the same one is not reported twice.
  EXPECT_FALSE(keys.TakeResized());
}

TEST(ConsoleKeysTest, ACtrlCOrACtrlBreakHoweverItCameIsAWayOutUntilTaken) {
  struct Case {
    const char* name;
    std::optional<KeyCase> record;
    std::optional<pc::KeyEvent> event;
    bool interrupt;
  };
  const Case cases[] = {
      {"ctrl_c_record", kCtrlCRecord, std::nullopt, true},
      {"ctrl_break_record", kCtrlBreakRecord, std::nullopt, true},
      {"ctrl_c_event", std::nullopt, CtrlCKey(), true},
      {"ctrl_break_event", std::nullopt, BreakKey(), true},
      {"another_key", kZ, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleKeys keys;
    // The z goes in first, so an interrupt must be noticed from behind another key and not just at
    // the head of the queue.
    keys.Take(KeyRecord(kZ));
    if (c.record) keys.Take(KeyRecord(*c.record));
    if (c.event) keys.Typed(*c.event, 1);
    EXPECT_EQ(keys.interrupt_typed(), c.interrupt);
    // Taking the keys must also clear the sign that an interrupt is waiting.
    while (keys.TakeKey()) {
    }
    EXPECT_FALSE(keys.interrupt_typed());
  }
}

}  // namespace
}  // namespace host
