// Key forms walked whole: every key code of the kitty keyboard protocol with each
// modifier and event type, and characters typed in two bytes of UTF-8 from the first
// lead byte on.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pc/bios_keys.h"
#include "vt/key_decoder.h"
#include "vt/key_sequence.h"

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

// A combination for which pc::BiosEvent has no event becomes an empty list, so the decoder must
// then stay silent too. The codes come from pc::BiosEvent itself: tests built on this check which
// key and modifiers the bytes stand for, not the codes.
std::vector<KeyEvent> Expected(const pc::KeyColumns& key, pc::Modifiers mods) {
  const std::optional<KeyEvent> event = pc::BiosEvent(key, mods);
  return event ? std::vector<KeyEvent>{*event} : std::vector<KeyEvent>{};
}

// Writes each event as decimal character/scan and a space, so {0x00, 0x3B} becomes "0/59 " and no
// events become "". Comparing these texts still checks number and order, and a failure is
// readable.
std::string Shown(const std::vector<KeyEvent>& events) {
  std::string text;
  for (const KeyEvent& e : events) text += std::to_string(e.character) + "/" + std::to_string(e.scan) + " ";
  return text;
}

// Modifier parameters as kitty sends them: 1 + Shift 1 | Alt 2 | Ctrl 4.
const std::pair<int, pc::Modifiers> kModifiers[] = {
    {1, {}}, {2, {.shift = true}}, {3, {.alt = true}}, {5, {.ctrl = true}}, {7, {.alt = true, .ctrl = true}}};

TEST(KittyKeys, EveryFunctionalKeyCodeWithEachModifier) {
  // The protocol's codes for the keys that type no character of their own, as the
  // decoder's table has them.
  for (const auto& [code, key] : vt::KittyCodes()) {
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
  // 0x7F is left out here: the test above has it as Backspace, code 127.
  for (int c = 0x20; c <= 0x7E; ++c) {
    const auto press = pc::TypedCharacter(static_cast<std::uint8_t>(c));
    // Stops the test before the empty result would be dereferenced.
    ASSERT_TRUE(press) << c;
    const std::string prefix = "\x1b[" + std::to_string(c);
    EXPECT_EQ(Decode(prefix + "u"), Expected(*press->key, press->mods)) << c;
    for (const auto& [parameter, mods] : kModifiers) {
      pc::Modifiers held = mods;
      // Shift counts if the parameter or the character's own press has it. For a character typed
      // with Shift, parameters 1 and 2 therefore expect the same event, and 5 expects Ctrl with
      // Shift.
      held.shift = held.shift || press->mods.shift;
      EXPECT_EQ(Decode(prefix + ";" + std::to_string(parameter) + "u"), Expected(*press->key, held))
          << c << ";" << parameter;
    }
  }
}

TEST(TypedCharacters, TwoByteUtf8FromTheFirstLeadByte) {
  struct Case {
    std::string_view bytes;
    std::vector<KeyEvent> events;
  };
  // C2 A3 carries the bits of U+00A3, which is 0x9C in CP437; its scan code is 0. C1 BF would give
  // 0x7F, which has a one-byte form. The last literal is split because "a" would otherwise be read
  // as a further hex digit.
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
