// The BIOS key table walked whole, every row against the PC keyboard's own rules:
// the scan codes of the US layout, the BIOS's extended codes for the function and
// cursor keys with each modifier, and the two forms of the keypad.
#include "pc/bios_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <optional>
#include <string>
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

// The keys left: each types its character under its scan code, alone and with Shift
// (Shift+Tab is the back-tab, the scan code alone); the two the keyboard sends with
// the E0h prefix, keypad / and keypad Enter, carry E0h for their scan code. Ctrl gives
// the control form of the character where it has one (Escape is one already,
// Backspace gives DEL, Enter LF), else a code of the enhanced BIOS's Ctrl block,
// 8Dh-96h; Alt gives the scan code alone, or, for the three whose scan code alone
// means something else, a code of A4h-A6h, after Alt+Delete's A3h.
TEST(BiosKeyTable, TheOtherNamedKeysFollowTheirCharactersAndTheExtendedBlocks) {
  struct Row {
    Key key;
    int scan, character;
    std::optional<int> control;  // the control form of the character
  };
  constexpr int kE0 = 0xE0;
  const Row rows[] = {
      {Key::kEscape, 0x01, 0x1B, 0x1B},      {Key::kBackspace, 0x0E, 0x08, 0x7F},
      {Key::kTab, 0x0F, 0x09, std::nullopt}, {Key::kEnter, 0x1C, 0x0D, 0x0A},
      {Key::kKpDivide, kE0, '/', std::nullopt}, {Key::kKpMultiply, 0x37, '*', std::nullopt},
      {Key::kKpSubtract, 0x4A, '-', std::nullopt}, {Key::kKpAdd, 0x4E, '+', std::nullopt},
      {Key::kKpEnter, kE0, 0x0D, 0x0A},
  };
  const auto scan_of = [](BiosWord word) { return word >> 8; };
  for (const Row& row : rows) {
    const KeyColumns& got = Columns(row.key);
    const std::string what = "key " + std::to_string(int(row.key));
    const bool back_tab = row.key == Key::kTab;
    const bool scan_alone_taken = back_tab || row.scan == kE0;
    EXPECT_EQ(got.plain, Word(row.scan, row.character)) << what;
    EXPECT_EQ(got.shift, back_tab ? Word(row.scan) : Word(row.scan, row.character)) << what;
    if (row.control) {
      EXPECT_EQ(got.ctrl, Word(row.scan, *row.control)) << what;
    } else {
      EXPECT_EQ(got.ctrl & 0xFF, 0) << what;
      EXPECT_TRUE(scan_of(got.ctrl) >= 0x8D && scan_of(got.ctrl) <= 0x96) << what << " Ctrl outside its block";
    }
    if (scan_alone_taken) {
      EXPECT_EQ(got.alt & 0xFF, 0) << what;
      EXPECT_TRUE(scan_of(got.alt) >= 0xA4 && scan_of(got.alt) <= 0xA6) << what << " Alt outside its block";
    } else {
      EXPECT_EQ(got.alt, Word(row.scan)) << what;
    }
  }
  // A code of the blocks given to one of these keys is no other key's, or the BIOS
  // would report one of the two as the other; and these five Ctrl and three Alt
  // codes are all of the blocks that the cursor and keypad keys leave free.
  const auto keys_with = [&](int code, BiosWord KeyColumns::*column) {
    int keys = 0;
    for (const pc::NamedKey& named : pc::kNamedKeys) keys += scan_of(named.bios.*column) == code;
    return keys;
  };
  std::set<int> ctrl_codes, alt_codes;
  for (const Row& row : rows) {
    const KeyColumns& got = Columns(row.key);
    if (!row.control) ctrl_codes.insert(scan_of(got.ctrl));
    if (row.key == Key::kTab || row.scan == kE0) alt_codes.insert(scan_of(got.alt));
  }
  for (int code : ctrl_codes) EXPECT_EQ(keys_with(code, &KeyColumns::ctrl), 1) << "Ctrl code " << code;
  for (int code : alt_codes) EXPECT_EQ(keys_with(code, &KeyColumns::alt), 1) << "Alt code " << code;
  EXPECT_EQ(ctrl_codes.size(), 5u);
  EXPECT_EQ(alt_codes.size(), 3u);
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
