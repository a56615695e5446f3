// The BIOS key table walked whole, every row against the PC keyboard's own rules:
// the scan codes of the US layout, the BIOS's extended codes for the function and
// cursor keys with each modifier, and the two forms of the keypad.
#include "pc/bios_keys.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using pc::BiosWord;
using pc::Columns;
using pc::Key;
using pc::KeyColumns;

constexpr BiosWord Word(int scan, int character = 0) { return static_cast<BiosWord>(scan << 8 | character); }

void ExpectColumns(const KeyColumns& got, const KeyColumns& want, const std::string& what) {
  EXPECT_EQ(got.plain, want.plain) << what << " plain";
  EXPECT_EQ(got.shift, want.shift) << what << " with Shift";
  EXPECT_EQ(got.ctrl, want.ctrl) << what << " with Ctrl";
  EXPECT_EQ(got.alt, want.alt) << what << " with Alt";
}

Key Nth(Key first, int n) { return static_cast<Key>(static_cast<int>(first) + n); }

TEST(BiosKeyTable, FunctionKeysTakeTheExtendedCodesOfEachModifier) {
  for (int n = 0; n < 10; ++n)
    ExpectColumns(Columns(Nth(Key::kF1, n)), {Word(0x3B + n), Word(0x54 + n), Word(0x5E + n), Word(0x68 + n)},
                  std::string("F").append(std::to_string(n + 1)));
  for (int n = 0; n < 2; ++n)
    ExpectColumns(Columns(Nth(Key::kF11, n)), {Word(0x85 + n), Word(0x87 + n), Word(0x89 + n), Word(0x8B + n)},
                  std::string("F").append(std::to_string(n + 11)));
}

// Each keypad key as it moves the cursor (Num Lock off) and as it types (on), and the
// grey key of the same name: the keypad's scan code with 0xE0 for its character,
// Alt giving the code 50h higher.
TEST(BiosKeyTable, KeypadAndGreyKeysFollowTheKeypadsScanCodes) {
  struct Row {
    Key moving, typing;
    std::optional<Key> grey;
    int scan, ctrl_scan;
    char typed;
  };
  const Row rows[] = {
      {Key::kKpHome, Key::kKp7, Key::kHome, 0x47, 0x77, '7'},
      {Key::kKpUp, Key::kKp8, Key::kUp, 0x48, 0x8D, '8'},
      {Key::kKpPageUp, Key::kKp9, Key::kPageUp, 0x49, 0x84, '9'},
      {Key::kKpLeft, Key::kKp4, Key::kLeft, 0x4B, 0x73, '4'},
      {Key::kKpBegin, Key::kKp5, std::nullopt, 0x4C, 0x8F, '5'},
      {Key::kKpRight, Key::kKp6, Key::kRight, 0x4D, 0x74, '6'},
      {Key::kKpEnd, Key::kKp1, Key::kEnd, 0x4F, 0x75, '1'},
      {Key::kKpDown, Key::kKp2, Key::kDown, 0x50, 0x91, '2'},
      {Key::kKpPageDown, Key::kKp3, Key::kPageDown, 0x51, 0x76, '3'},
      {Key::kKpInsert, Key::kKp0, Key::kInsert, 0x52, 0x92, '0'},
      {Key::kKpDelete, Key::kKpDecimal, Key::kDelete, 0x53, 0x93, '.'},
  };
  for (const Row& row : rows) {
    const std::string name = "keypad " + std::string(1, row.typed);
    ExpectColumns(Columns(row.moving), {Word(row.scan), Word(row.scan, row.typed), Word(row.ctrl_scan), 0},
                  name + ", Num Lock off");
    ExpectColumns(Columns(row.typing), {Word(row.scan, row.typed), Word(row.scan), Word(row.ctrl_scan), 0},
                  name + ", Num Lock on");
    if (row.grey)
      ExpectColumns(Columns(*row.grey),
                    {Word(row.scan, 0xE0), Word(row.scan, 0xE0), Word(row.ctrl_scan, 0xE0), Word(row.scan + 0x50)},
                    "grey key of " + name);
  }
}

TEST(BiosKeyTable, TheOtherNamedKeys) {
  const std::pair<Key, KeyColumns> rows[] = {
      {Key::kEscape, {0x011B, 0x011B, 0x011B, 0x0100}},   {Key::kBackspace, {0x0E08, 0x0E08, 0x0E7F, 0x0E00}},
      {Key::kTab, {0x0F09, 0x0F00, 0x9400, 0xA500}},      {Key::kEnter, {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00}},
      {Key::kKpDivide, {0xE02F, 0xE02F, 0x9500, 0xA400}}, {Key::kKpMultiply, {0x372A, 0x372A, 0x9600, 0x3700}},
      {Key::kKpSubtract, {0x4A2D, 0x4A2D, 0x8E00, 0x4A00}}, {Key::kKpAdd, {0x4E2B, 0x4E2B, 0x9000, 0x4E00}},
      {Key::kKpEnter, {0xE00D, 0xE00D, 0xE00A, 0xA600}},
  };
  for (const auto& [key, columns] : rows) ExpectColumns(Columns(key), columns, "key " + std::to_string(int(key)));
}

// The typewriter keys of the US layout in scan-code order: the two characters each
// types, Ctrl giving the control character of a letter (and of six other keys), Alt
// giving the scan code alone, or 76h higher on the top row.
TEST(BiosKeyTable, TypewriterKeysAreTheUsLayout) {
  constexpr std::string_view kPlain = "1234567890-=qwertyuiop[]asdfghjkl;'`\\zxcvbnm,./ ";
  constexpr std::string_view kShifted = "!@#$%^&*()_+QWERTYUIOP{}ASDFGHJKL:\"~|ZXCVBNM<>? ";
  ASSERT_EQ(pc::kTypewriterKeys.size(), kPlain.size());
  int scan = 0x02;
  for (std::size_t i = 0; i < kPlain.size(); ++i, ++scan) {
    if (scan == 0x0E || scan == 0x1C) scan += 2;  // past Backspace and Tab, Enter and Ctrl
    if (scan == 0x2A) scan = 0x2B;                // past the left Shift
    if (scan == 0x36) scan = 0x39;                // past the right Shift, keypad * and Alt: space
    const char plain = kPlain[i], shifted = kShifted[i];
    const bool letter = shifted >= 'A' && shifted <= 'Z';
    int ctrl = letter ? shifted - 0x40 : -1;
    for (const auto& [key, control] : std::initializer_list<std::pair<char, int>>{
             {'6', 0x1E}, {'-', 0x1F}, {'[', 0x1B}, {']', 0x1D}, {'\\', 0x1C}})
      if (plain == key) ctrl = control;
    BiosWord ctrl_word = ctrl < 0 ? 0 : Word(scan, ctrl);
    if (plain == '2' || plain == ' ') ctrl_word = Word(0x03);  // the NUL key
    const BiosWord alt = plain == ' ' ? Word(0x39, ' ') : Word(scan < 0x0E ? scan + 0x76 : scan);
    ExpectColumns(pc::kTypewriterKeys[i], {Word(scan, plain), Word(scan, shifted), ctrl_word, alt},
                  "key " + std::string(1, plain));
  }
}

TEST(BiosKeyTable, EveryPrintableCharacterIsTypedByItsKey) {
  for (int c = 0x20; c <= 0x7E; ++c) {
    const auto press = pc::TypedCharacter(static_cast<std::uint8_t>(c));
    ASSERT_TRUE(press) << char(c);
    const auto event = pc::BiosEvent(*press->key, press->mods);
    ASSERT_TRUE(event) << char(c);
    EXPECT_EQ(event->character, c);
  }
  EXPECT_FALSE(pc::TypedCharacter(0x1F));
  EXPECT_FALSE(pc::TypedCharacter(0x7F));
}

}  // namespace
