// Key forms walked whole: every key code of the kitty keyboard protocol with each
// modifier and event type, the Linux console's function and editing keys, and
// characters typed in two bytes of UTF-8 from the first lead byte on.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pc/bios_keys.h"
#include "vt/key_decoder.h"

namespace {

using pc::Key;
using pc::KeyEvent;

std::vector<KeyEvent> Decode(std::string_view bytes) {
  vt::KeyDecoder decoder;
  for (char byte : bytes) decoder.Feed(static_cast<std::uint8_t>(byte));
  decoder.Tick(vt::KeyDecoder::kEscapeWait);
  std::vector<KeyEvent> events;
  while (auto event = decoder.TakeEvent()) events.push_back(*event);
  return events;
}

std::vector<KeyEvent> Expected(const pc::KeyColumns& key, pc::Modifiers mods) {
  const std::optional<KeyEvent> event = pc::BiosEvent(key, mods);
  return event ? std::vector<KeyEvent>{*event} : std::vector<KeyEvent>{};
}

std::string Shown(const std::vector<KeyEvent>& events) {
  std::string text;
  for (const KeyEvent& e : events) text += std::to_string(e.character) + "/" + std::to_string(e.scan) + " ";
  return text;
}

// Modifier parameters as kitty sends them: 1 + Shift 1 | Alt 2 | Ctrl 4.
const std::pair<int, pc::Modifiers> kModifiers[] = {
    {1, {}}, {2, {.shift = true}}, {3, {.alt = true}}, {5, {.ctrl = true}}, {7, {.alt = true, .ctrl = true}}};

TEST(KittyKeys, EveryFunctionalKeyCodeWithEachModifier) {
  // The protocol's codes for the keys that type no character of their own.
  const std::pair<int, Key> codes[] = {
      {9, Key::kTab},             {13, Key::kEnter},          {27, Key::kEscape},        {127, Key::kBackspace},
      {57399, Key::kKp0},         {57400, Key::kKp1},         {57401, Key::kKp2},        {57402, Key::kKp3},
      {57403, Key::kKp4},         {57404, Key::kKp5},         {57405, Key::kKp6},        {57406, Key::kKp7},
      {57407, Key::kKp8},         {57408, Key::kKp9},         {57409, Key::kKpDecimal},  {57410, Key::kKpDivide},
      {57411, Key::kKpMultiply},  {57412, Key::kKpSubtract},  {57413, Key::kKpAdd},      {57414, Key::kKpEnter},
      {57417, Key::kKpLeft},      {57418, Key::kKpRight},     {57419, Key::kKpUp},       {57420, Key::kKpDown},
      {57421, Key::kKpPageUp},    {57422, Key::kKpPageDown},  {57423, Key::kKpHome},     {57424, Key::kKpEnd},
      {57425, Key::kKpInsert},    {57426, Key::kKpDelete},    {57427, Key::kKpBegin},
  };
  for (const auto& [code, key] : codes) {
    const std::string prefix = "\x1b[" + std::to_string(code);
    EXPECT_EQ(Decode(prefix + "u"), Expected(pc::Columns(key), {})) << code;
    for (const auto& [parameter, mods] : kModifiers) {
      const std::string sequence = prefix + ";" + std::to_string(parameter);
      const std::vector<KeyEvent> want = Expected(pc::Columns(key), mods);
      EXPECT_EQ(Decode(sequence + "u"), want) << code << ";" << parameter;
      EXPECT_EQ(Decode(sequence + ":1u"), want) << code << ";" << parameter << " pressed";
      EXPECT_EQ(Decode(sequence + ":2u"), want) << code << ";" << parameter << " repeated";
      EXPECT_EQ(Decode(sequence + ":3u"), std::vector<KeyEvent>{}) << code << ";" << parameter << " let go";
    }
  }
  // The keypad's = and separator, and the codes past the keypad, have no PC key.
  for (int code : {57415, 57416, 57428, 57441}) EXPECT_EQ(Decode("\x1b[" + std::to_string(code) + "u"), std::vector<KeyEvent>{}) << code;
}

TEST(KittyKeys, EveryPrintableCharacterIsItsTypewriterKey) {
  for (int c = 0x20; c <= 0x7E; ++c) {
    const auto press = pc::TypedCharacter(static_cast<std::uint8_t>(c));
    ASSERT_TRUE(press) << c;
    const std::string prefix = "\x1b[" + std::to_string(c);
    EXPECT_EQ(Decode(prefix + "u"), Expected(*press->key, press->mods)) << c;
    for (const auto& [parameter, mods] : kModifiers) {
      pc::Modifiers held = mods;
      held.shift = held.shift || press->mods.shift;
      EXPECT_EQ(Decode(prefix + ";" + std::to_string(parameter) + "u"), Expected(*press->key, held))
          << c << ";" << parameter;
    }
  }
}

TEST(LinuxConsoleKeys, FunctionAndEditingKeysInTheConsolesForms) {
  struct Case {
    std::string_view bytes;
    KeyEvent event;
  };
  const Case cases[] = {
      {"\x1b[[A", {0x00, 0x3B}},     {"\x1b[[B", {0x00, 0x3C}},     {"\x1b[[C", {0x00, 0x3D}},
      {"\x1b[[D", {0x00, 0x3E}},     {"\x1b[[E", {0x00, 0x3F}},     {"\x1b\x1b[[A", {0x00, 0x68}},  // Alt+F1
      {"\x1b\x1b[[E", {0x00, 0x6C}}, {"\x1b[17~", {0x00, 0x40}},    {"\x1b[21~", {0x00, 0x44}},
      {"\x1b[23~", {0x00, 0x85}},    {"\x1b[24~", {0x00, 0x86}},    // Shift+F1, Shift+F2: the F11, F12 codes
      {"\x1b[25~", {0x00, 0x56}},    {"\x1b[26~", {0x00, 0x57}},    {"\x1b[28~", {0x00, 0x58}},
      {"\x1b[29~", {0x00, 0x59}},    {"\x1b[31~", {0x00, 0x5A}},    {"\x1b[32~", {0x00, 0x5B}},
      {"\x1b[33~", {0x00, 0x5C}},    {"\x1b[34~", {0x00, 0x5D}},    // Shift+F3 ... Shift+F10
      {"\x1b[1~", {0xE0, 0x47}},     {"\x1b[2~", {0xE0, 0x52}},     {"\x1b[3~", {0xE0, 0x53}},
      {"\x1b[4~", {0xE0, 0x4F}},     {"\x1b[5~", {0xE0, 0x49}},     {"\x1b[6~", {0xE0, 0x51}},
      {"\x1b[G", {0x00, 0x4C}},      // keypad 5
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(Decode(c.bytes)), Shown({c.event})) << c.bytes.substr(1);
  for (std::string_view other : {"\x1b[[F", "\x1b[[@", "\x1b[27~", "\x1b[30~", "\x1b[35~"})
    EXPECT_EQ(Shown(Decode(other)), "") << other.substr(1);
}

TEST(TypedCharacters, TwoByteUtf8FromTheFirstLeadByte) {
  struct Case {
    std::string_view bytes;
    std::vector<KeyEvent> events;
  };
  const Case cases[] = {
      {"\xC2\xA3", {{0x9C, 0x00}}},  // £
      {"\xC2\xB0", {{0xF8, 0x00}}},  // °
      {"\xC2\xBF", {{0xA8, 0x00}}},  // ¿
      {"\xC2\xA3\xC2\xB0", {{0x9C, 0x00}, {0xF8, 0x00}}},
      {"\xC2\x80", {}},              // U+0080: no CP437 glyph
      {"\xC1\xBF", {}},              // overlong: the lead byte below C2 starts nothing
      {"\xC2" "a", {{0x61, 0x1E}}},  // a lead byte without its continuation gives way
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(Decode(c.bytes)), Shown(c.events)) << Shown(c.events);
}

}  // namespace
