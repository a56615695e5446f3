#include "vt/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace pc {
// Failures show events as the BIOS word's two bytes: character, scan code.
void PrintTo(const KeyEvent& event, std::ostream* out) {
  char text[16];
  std::snprintf(text, sizeof text, "{%02X,%02X}", event.character, event.scan);
  *out << text;
}
}  // namespace pc

namespace {

using vt::KeyDecoder;
using vt::TerminalReply;
using pc::KeyEvent;
using Kind = TerminalReply::Kind;

using namespace std::chrono_literals;
using hosting::Duration;
constexpr Duration kWait = KeyDecoder::kEscapeWait;
constexpr Duration kSequenceWait = KeyDecoder::kSequenceWait;
constexpr std::optional<Duration> kNever;  // no wait settles anything

std::vector<KeyEvent> Drain(KeyDecoder& decoder) {
  std::vector<KeyEvent> events;
  while (auto event = decoder.TakeEvent()) events.push_back(*event);
  return events;
}

// Feeds `bytes` with `pause` before each one, then waits long enough to settle.
std::vector<KeyEvent> Decode(std::string_view bytes, std::uint8_t erase, Duration pause) {
  KeyDecoder decoder(erase);
  for (char byte : bytes) {
    decoder.Tick(pause);
    decoder.Feed(static_cast<std::uint8_t>(byte));
  }
  decoder.Tick(kSequenceWait);
  return Drain(decoder);
}

struct Case {
  std::string_view bytes;
  std::vector<KeyEvent> events;
  std::uint8_t erase = 0x7F;
};

const std::vector<Case> kCases = {
    // text: US keys with their scan codes, other characters as their CP437 byte
    {"a", {{0x61, 0x1E}}},
    {"A", {{0x41, 0x1E}}},
    {"1", {{0x31, 0x02}}},
    {"!", {{0x21, 0x02}}},
    {" ", {{0x20, 0x39}}},
    {"\xC3\xA9", {{0x82, 0x00}}},          // é
    {"\xC3\x9F", {{0xE1, 0x00}}},          // ß
    {"\xCE\xB1", {{0xE0, 0x00}}},          // α: 0xE0 with scan 0, as typed on the keypad
    {"\xE2\x96\x92", {{0xB1, 0x00}}},      // ▒
    {"\xE2\x82\xAC", {}},                  // € has no CP437 byte
    {"\xF0\x9F\x98\x80", {}},              // nor has an emoji
    // broken UTF-8 gives no key and swallows nothing after it
    {"\x80", {}},
    {"\xFF", {}},
    {"\xC3(", {{0x28, 0x0A}}},
    {"\xC0\xAF", {}},                      // overlong
    {"\xE0\x80\xAF", {}},                  // overlong
    {"\xED\xA0\x80", {}},                  // surrogate
    {"\xF4\x90\x80\x80", {}},              // past U+10FFFF
    // Enter, Tab, Backspace, Escape and the control bytes
    {"\r", {{0x0D, 0x1C}}},
    {"\t", {{0x09, 0x0F}}},
    {"\x7f", {{0x08, 0x0E}}},
    {"\x08", {{0x08, 0x23}}},              // Ctrl+H when Backspace sends 0x7F
    {"\x08", {{0x08, 0x0E}}, 0x08},
    {"\x7f", {{0x7F, 0x0E}}, 0x08},        // Ctrl+Backspace when Backspace sends 0x08
    {"\x1b", {{0x1B, 0x01}}},
    {"\x01", {{0x01, 0x1E}}},
    {"\x03", {{0x03, 0x2E}}},
    {"\x11", {{0x11, 0x10}}},
    {"\x1a", {{0x1A, 0x2C}}},
    {"\x0a", {{0x0A, 0x24}}},
    {std::string_view("\0", 1), {{0x00, 0x03}}},
    {"\x1c", {{0x1C, 0x2B}}},
    {"\x1d", {{0x1D, 0x1B}}},
    {"\x1e", {{0x1E, 0x07}}},
    {"\x1f", {{0x1F, 0x0C}}},
    // grey keys in CSI, SS3, tmux and rxvt forms
    {"\x1b[A", {{0xE0, 0x48}}},
    {"\x1bOA", {{0xE0, 0x48}}},
    {"\x1b[B", {{0xE0, 0x50}}},
    {"\x1bOB", {{0xE0, 0x50}}},
    {"\x1b[C", {{0xE0, 0x4D}}},
    {"\x1bOC", {{0xE0, 0x4D}}},
    {"\x1b[D", {{0xE0, 0x4B}}},
    {"\x1bOD", {{0xE0, 0x4B}}},
    {"\x1b[H", {{0xE0, 0x47}}},
    {"\x1bOH", {{0xE0, 0x47}}},
    {"\x1b[F", {{0xE0, 0x4F}}},
    {"\x1bOF", {{0xE0, 0x4F}}},
    {"\x1b[1~", {{0xE0, 0x47}}},
    {"\x1b[4~", {{0xE0, 0x4F}}},
    {"\x1b[7~", {{0xE0, 0x47}}},
    {"\x1b[8~", {{0xE0, 0x4F}}},
    {"\x1b[2~", {{0xE0, 0x52}}},
    {"\x1b[3~", {{0xE0, 0x53}}},
    {"\x1b[5~", {{0xE0, 0x49}}},
    {"\x1b[6~", {{0xE0, 0x51}}},
    {"\x1b[E", {{0x00, 0x4C}}},            // keypad 5
    // F1 to F12
    {"\x1bOP", {{0x00, 0x3B}}},
    {"\x1bOQ", {{0x00, 0x3C}}},
    {"\x1bOR", {{0x00, 0x3D}}},
    {"\x1bOS", {{0x00, 0x3E}}},
    {"\x1b[15~", {{0x00, 0x3F}}},
    {"\x1b[17~", {{0x00, 0x40}}},
    {"\x1b[18~", {{0x00, 0x41}}},
    {"\x1b[19~", {{0x00, 0x42}}},
    {"\x1b[20~", {{0x00, 0x43}}},
    {"\x1b[21~", {{0x00, 0x44}}},
    {"\x1b[23~", {{0x00, 0x85}}},
    {"\x1b[24~", {{0x00, 0x86}}},
    {"\x1b[P", {{0x00, 0x3B}}},            // kitty
    {"\x1b[13~", {{0x00, 0x3D}}},          // kitty
    {"\x1b[11~", {{0x00, 0x3B}}},          // rxvt
    // F keys with Shift, Ctrl and Alt
    {"\x1b[1;2P", {{0x00, 0x54}}},
    {"\x1b[1;5P", {{0x00, 0x5E}}},
    {"\x1b[1;3P", {{0x00, 0x68}}},
    {"\x1b[1;6P", {{0x00, 0x5E}}},         // Ctrl before Shift
    {"\x1b[1;2R", {{0x00, 0x56}}},         // Shift+F3, not a cursor report
    {"\x1b[1;5S", {{0x00, 0x61}}},
    {"\x1b[15;2~", {{0x00, 0x58}}},
    {"\x1b[15;5~", {{0x00, 0x62}}},
    {"\x1b[20;3~", {{0x00, 0x70}}},
    {"\x1b[21;3~", {{0x00, 0x71}}},
    {"\x1b[23;2~", {{0x00, 0x87}}},
    {"\x1b[24;2~", {{0x00, 0x88}}},
    {"\x1b[23;5~", {{0x00, 0x89}}},
    {"\x1b[24;5~", {{0x00, 0x8A}}},
    {"\x1b[23;3~", {{0x00, 0x8B}}},
    {"\x1b[24;3~", {{0x00, 0x8C}}},
    {"\x1bO2P", {{0x00, 0x54}}},           // old xterm
    // the Linux console's own: F1 to F5, Shift+F1 and Shift+F2 as F11 and F12, F13 to
    // F20 for Shift+F3 to Shift+F10, keypad 5; its other keys send xterm's forms
    {"\x1b[[A", {{0x00, 0x3B}}},
    {"\x1b[[B", {{0x00, 0x3C}}},
    {"\x1b[[C", {{0x00, 0x3D}}},
    {"\x1b[[D", {{0x00, 0x3E}}},
    {"\x1b[[E", {{0x00, 0x3F}}},
    {"\x1b\x1b[[A", {{0x00, 0x68}}},        // Alt+F1
    {"\x1b\x1b[[E", {{0x00, 0x6C}}},
    {"\x1b[25~", {{0x00, 0x56}}},
    {"\x1b[26~", {{0x00, 0x57}}},
    {"\x1b[28~", {{0x00, 0x58}}},
    {"\x1b[29~", {{0x00, 0x59}}},
    {"\x1b[31~", {{0x00, 0x5A}}},
    {"\x1b[32~", {{0x00, 0x5B}}},
    {"\x1b[33~", {{0x00, 0x5C}}},
    {"\x1b[34~", {{0x00, 0x5D}}},
    {"\x1b[G", {{0x00, 0x4C}}},
    {"\x1b[[F", {}},
    {"\x1b[[@", {}},
    {"\x1b[27~", {}},
    {"\x1b[30~", {}},
    {"\x1b[35~", {}},
    // grey keys with Shift, Ctrl and Alt
    {"\x1b[1;2A", {{0xE0, 0x48}}},
    {"\x1b[1;5D", {{0xE0, 0x73}}},
    {"\x1b[1;5C", {{0xE0, 0x74}}},
    {"\x1b[1;5F", {{0xE0, 0x75}}},
    {"\x1b[6;5~", {{0xE0, 0x76}}},
    {"\x1b[1;5H", {{0xE0, 0x77}}},
    {"\x1b[5;5~", {{0xE0, 0x84}}},
    {"\x1b[1;5A", {{0xE0, 0x8D}}},
    {"\x1b[1;5B", {{0xE0, 0x91}}},
    {"\x1b[2;5~", {{0xE0, 0x92}}},
    {"\x1b[3;5~", {{0xE0, 0x93}}},
    {"\x1b[1;3H", {{0x00, 0x97}}},
    {"\x1b[1;3A", {{0x00, 0x98}}},
    {"\x1b[5;3~", {{0x00, 0x99}}},
    {"\x1b[1;3D", {{0x00, 0x9B}}},
    {"\x1b[1;3C", {{0x00, 0x9D}}},
    {"\x1b[1;3F", {{0x00, 0x9F}}},
    {"\x1b[1;3B", {{0x00, 0xA0}}},
    {"\x1b[6;3~", {{0x00, 0xA1}}},
    {"\x1b[2;3~", {{0x00, 0xA2}}},
    {"\x1b[3;3~", {{0x00, 0xA3}}},
    {"\x1b[1;7A", {{0x00, 0x98}}},         // Alt before Ctrl
    {"\x1b[1;69A", {{0xE0, 0x8D}}},        // Caps Lock in the parameter changes nothing
    {"\x1b[Z", {{0x00, 0x0F}}},            // Shift+Tab
    // Alt from an ESC prefix
    {"\x1bq", {{0x00, 0x10}}},
    {"\x1bp", {{0x00, 0x19}}},
    {"\x1b" "a", {{0x00, 0x1E}}},
    {"\x1bl", {{0x00, 0x26}}},
    {"\x1bz", {{0x00, 0x2C}}},
    {"\x1bm", {{0x00, 0x32}}},
    {"\x1bQ", {{0x00, 0x10}}},
    {"\x1b" "1", {{0x00, 0x78}}},
    {"\x1b" "0", {{0x00, 0x81}}},
    {"\x1b-", {{0x00, 0x82}}},
    {"\x1b=", {{0x00, 0x83}}},
    {"\x1b ", {{0x20, 0x39}}},
    {"\x1b\r", {{0x00, 0x1C}}},
    {"\x1b\x7f", {{0x00, 0x0E}}},
    {"\x1b\t", {{0x00, 0xA5}}},
    {"\x1b\x1b", {{0x00, 0x01}}},
    {"\x1b\x01", {{0x00, 0x1E}}},          // Ctrl+Alt+A: Alt wins
    {"\x1b[", {{0x00, 0x1A}}},             // Alt+[ once the wait is over
    {"\x1bO", {{0x00, 0x18}}},             // Alt+Shift+O likewise
    {"\x1b\x1b[A", {{0x00, 0x98}}},        // Alt+Up as an ESC prefix
    {"\x1b\x1bOP", {{0x00, 0x68}}},
    {"\x1b\x1bx", {{0x00, 0x01}, {0x78, 0x2D}}},
    {"\x1b\x1b\x1b", {{0x00, 0x01}, {0x1B, 0x01}}},
    {"\x1b\xC3\xA9", {}},                  // Alt+é: no US key
    // the kitty keyboard protocol
    {"\x1b[27u", {{0x1B, 0x01}}},
    {"\x1b[27;3u", {{0x00, 0x01}}},
    {"\x1b[97;5u", {{0x01, 0x1E}}},
    {"\x1b[97;6u", {{0x01, 0x1E}}},
    {"\x1b[97;2u", {{0x41, 0x1E}}},
    {"\x1b[113;3u", {{0x00, 0x10}}},
    {"\x1b[105;5u", {{0x09, 0x17}}},       // Ctrl+I, told apart from Tab
    {"\x1b[109;5u", {{0x0D, 0x32}}},       // Ctrl+M, told apart from Enter
    {"\x1b[91;5u", {{0x1B, 0x1A}}},        // Ctrl+[, told apart from Escape
    {"\x1b[50;5u", {{0x00, 0x03}}},
    {"\x1b[32;5u", {{0x00, 0x03}}},
    {"\x1b[49;5u", {}},                    // Ctrl+1: the BIOS has nothing
    {"\x1b[13;5u", {{0x0A, 0x1C}}},
    {"\x1b[13;3u", {{0x00, 0x1C}}},
    {"\x1b[127;5u", {{0x7F, 0x0E}}},
    {"\x1b[9;2u", {{0x00, 0x0F}}},
    {"\x1b[9;5u", {{0x00, 0x94}}},
    {"\x1b[97;5:2u", {{0x01, 0x1E}}},      // repeat
    {"\x1b[97;5:3u", {}},                  // release
    {"\x1b[97:65;6u", {{0x01, 0x1E}}},     // with the shifted key reported
    {"\x1b[57414u", {{0x0D, 0xE0}}},       // keypad Enter
    {"\x1b[57414;5u", {{0x0A, 0xE0}}},
    {"\x1b[57417u", {{0x00, 0x4B}}},       // keypad Left
    {"\x1b[57404;129u", {{0x35, 0x4C}}},   // keypad 5 with Num Lock
    {"\x1b[57410u", {{0x2F, 0xE0}}},       // keypad /
    {"\x1b[57361u", {}},                   // Print Screen
    // unknown and malformed sequences: consumed whole, no key
    {"\x1b[99~", {}},
    {"\x1b[1;5X", {}},
    {"\x1b[5A", {}},
    {"\x1b[1;0A", {}},
    {"\x1b[1;2;3;4;5;6;7;8;9A", {}},
    {"\x1b[12345678901234567890~", {}},
    {"\x1bOx", {}},
    {"\x1b[[Z", {}},
    {"\x1b[?1u", {}},                      // replies are never keys
    {"\x1b[?62;22c", {}},
    {"\x1b[5;10R", {}},
    {"\x1b[?2026;2$y", {}},
    {"\x1b[>0;276;0c", {}},
    {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", {}},  // xterm's, with more parameters than are kept
    // mouse reports and the terminal's strings are dropped whole
    {"\x1b[M !!z", {{0x7A, 0x2C}}},               // X10: button and cell as bytes
    {"\x1b[M\x23\xFF\x7F", {}},                  // the bytes of a far cell
    {"\x1b[<0;12;5M\x1b[<0;12;5m", {}},           // SGR press and release
    {"\x1b[32;12;5M", {}},                        // urxvt's
    {"\x1b]11;rgb:0000/0000/0000\x07z", {{0x7A, 0x2C}}},
    {"\x1b]10;rgb:aaaa/aaaa/aaaa\x1b\\", {}},
    {"\x1bP>|XTerm(379)\x1b\\", {}},
    {"\x1bP1$r0;38:2::1:2:3m\x1b\\", {}},
    {"\x1b_Gi=31;OK\x1b\\", {}},
    {"\x1b^private\x1b\\\x1bXstring\x1b\\", {}},
    {"\x1b]11;rgb:00\x1b[A", {{0xE0, 0x48}}},   // cut short by the next sequence
    {"\x1b]", {{0x00, 0x1B}}},                    // nothing more: Alt+]
    {"\x1bP", {{0x00, 0x19}}},                    // Alt+Shift+P
    {"\x1b\x1b]", {{0x00, 0x01}, {0x5D, 0x1B}}},  // Alt+Escape, then ]
    // a byte that cannot continue a sequence ends it and is read afresh
    {"\x1b[1\x1b[B", {{0xE0, 0x50}}},
    {"\x1b[1;5\x03", {{0x03, 0x2E}}},
    {"\x1bO\r", {{0x0D, 0x1C}}},
    // several keys keep their order
    {"a\x1b[Ab\xC3\xA9\x1b", {{0x61, 0x1E}, {0xE0, 0x48}, {0x62, 0x30}, {0x82, 0x00}, {0x1B, 0x01}}},
};

std::string Printable(std::string_view bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      text += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      text += "\\x";
      text += kHex[c >> 4];
      text += kHex[c & 0xF];
    }
  }
  return text;
}

TEST(KeyDecoderTest, DecodesEveryFormWholeOrSplitAcrossReadsInsideTheWait) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(Printable(c.bytes));
    EXPECT_EQ(Decode(c.bytes, c.erase, 0ms), c.events);
    EXPECT_EQ(Decode(c.bytes, c.erase, kWait - 1ms), c.events);
  }
}

TEST(KeyDecoderTest, EveryPrintableAsciiCharacterIsAUsKey) {
  for (int c = 0x20; c < 0x7F; ++c) {
    const std::vector<KeyEvent> events = Decode(std::string(1, static_cast<char>(c)), 0x7F, 0ms);
    ASSERT_EQ(events.size(), 1u) << c;
    EXPECT_EQ(events[0].character, c);
    EXPECT_NE(events[0].scan, 0) << c;
  }
}

TEST(KeyDecoderTest, ALoneEscapeSettlesWhenTheWaitIsOver) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.until_settled(), kNever);
  decoder.Feed(0x1B);
  EXPECT_EQ(decoder.until_settled(), kWait);
  decoder.Tick(kWait - 1ms);
  EXPECT_EQ(decoder.until_settled(), 1ms);
  EXPECT_FALSE(decoder.TakeEvent());
  decoder.Tick(1ms);
  EXPECT_EQ(decoder.TakeEvent(), (KeyEvent{0x1B, 0x01}));
  EXPECT_EQ(decoder.until_settled(), kNever);

  // What comes after the wait is new keys, not the rest of a sequence.
  decoder.Feed('[');
  decoder.Feed('A');
  EXPECT_EQ(Drain(decoder), (std::vector<KeyEvent>{{0x5B, 0x1A}, {0x41, 0x1E}}));
}

TEST(KeyDecoderTest, ABegunSequenceWaitsLongerThanALoneEscape) {
  KeyDecoder decoder;
  decoder.Feed(0x1B);
  decoder.Tick(kWait - 1ms);
  decoder.Feed('[');
  EXPECT_EQ(decoder.until_settled(), kWait);  // when a pause in it begins
  decoder.Tick(kWait);
  EXPECT_EQ(decoder.until_settled(), kSequenceWait - kWait);
  decoder.Tick(kSequenceWait - kWait - 1ms);  // a link that held the rest back
  decoder.Feed('6');
  decoder.Tick(kSequenceWait - 1ms);
  decoder.Feed('~');
  EXPECT_EQ(Drain(decoder), (std::vector<KeyEvent>{{0xE0, 0x51}}));

  // A sequence the wait cuts off means nothing; ESC [ alone was Alt+[.
  decoder.Feed(0x1B);
  decoder.Feed('[');
  decoder.Feed('1');
  decoder.Tick(kSequenceWait);
  EXPECT_EQ(decoder.until_settled(), kNever);
  EXPECT_TRUE(Drain(decoder).empty());
  decoder.Feed(0x1B);
  decoder.Feed('[');
  decoder.Tick(kSequenceWait - 1ms);
  EXPECT_TRUE(Drain(decoder).empty());
  decoder.Tick(1ms);
  EXPECT_EQ(Drain(decoder), (std::vector<KeyEvent>{{0x00, 0x1A}}));
}

TEST(KeyDecoderTest, WhatComesAfterAPauseInASequenceThatMeansNothingWasTyped) {
  struct Case {
    std::string_view before, after;  // the pause comes between them
    std::vector<KeyEvent> keys;
  };
  const Case cases[] = {
      {"\x1b[12;", "z", {{'z', 0x2C}}},
      {"\x1b[?64;1;2;6", "x", {{'x', 0x2D}}},  // an answer cut short, and a key
      {"\x1b[1", "2;5R", {{'2', 0x03}, {';', 0x27}, {'5', 0x06}, {'R', 0x13}}},
      // Keys and answers asked for are whole however long the pause.
      {"\x1b[", "B", {{0xE0, 0x50}}},
      {"\x1b[6", "~", {{0xE0, 0x51}}},
      {"\x1b[?64;1;2;6", "c", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before.substr(1));
    KeyDecoder decoder;
    for (char byte : c.before) decoder.Feed(static_cast<std::uint8_t>(byte));
    decoder.Tick(kWait);
    for (char byte : c.after) decoder.Feed(static_cast<std::uint8_t>(byte));
    EXPECT_EQ(Drain(decoder), c.keys);
  }
}

TEST(KeyDecoderTest, AnEscapeAfterAReportOrAStringCutShortIsEscape) {
  for (const std::string_view before : {"\x1b[M ", "\x1bP1$r0", "\x1b]0;title"}) {
    SCOPED_TRACE(before.substr(1));
    KeyDecoder decoder;
    for (char byte : before) decoder.Feed(static_cast<std::uint8_t>(byte));
    decoder.Feed(0x1B);
    decoder.Tick(kWait);
    EXPECT_EQ(Drain(decoder), (std::vector<KeyEvent>{{0x1B, 0x01}}));
  }
}

TEST(KeyDecoderTest, WhileAnswersAreExpectedALoneEscapeWaitsForThemAtMostHalfASecond) {
  KeyDecoder decoder;
  decoder.ExpectAnswers(true);
  decoder.Feed(0x1B);
  EXPECT_EQ(decoder.until_settled(), KeyDecoder::kEscapeHeldAtMost);
  decoder.Tick(KeyDecoder::kEscapeHeldAtMost - 1ms);
  EXPECT_TRUE(Drain(decoder).empty());
  // The rest of an answer, late: no key at all.
  for (char byte : std::string_view("[>41;379;0c")) decoder.Feed(static_cast<std::uint8_t>(byte));
  EXPECT_TRUE(Drain(decoder).empty());
  EXPECT_EQ(decoder.TakeReply()->kind, Kind::kSecondaryAttributes);
  // No rest comes: it was the Escape key.
  decoder.Feed(0x1B);
  decoder.Tick(KeyDecoder::kEscapeHeldAtMost);
  EXPECT_EQ(Drain(decoder), (std::vector<KeyEvent>{{0x1B, 0x01}}));

  // A sequence begun waits as long as the answers are due.
  decoder.Feed(0x1B);
  decoder.Feed('[');
  decoder.Tick(5000ms);
  EXPECT_EQ(decoder.until_settled(), kNever);
  EXPECT_TRUE(Drain(decoder).empty());
  for (char byte : std::string_view("?62;22c")) decoder.Feed(static_cast<std::uint8_t>(byte));
  EXPECT_EQ(decoder.TakeReply()->kind, Kind::kDeviceAttributes);

  // An ESC still pending when answers stop being due was the Escape key, at once
  // when its wait is over by then.
  decoder.Feed(0x1B);
  decoder.Tick(kWait);
  EXPECT_TRUE(Drain(decoder).empty());
  decoder.ExpectAnswers(false);
  EXPECT_EQ(Drain(decoder), (std::vector<KeyEvent>{{0x1B, 0x01}}));
}

TEST(KeyDecoderTest, WhenTheAnswersAreGivenUpAnEscapeTypedBeforeOneBegunActsAndItsRestIsNoKey) {
  KeyDecoder decoder;
  decoder.ExpectAnswers(true);
  for (char byte : std::string_view("\x1b\x1b[>4")) decoder.Feed(static_cast<std::uint8_t>(byte));
  decoder.Tick(KeyDecoder::kEscapeHeldAtMost - 1ms);
  EXPECT_TRUE(Drain(decoder).empty());
  decoder.AnswersGivenUp();
  EXPECT_EQ(Drain(decoder), (std::vector<KeyEvent>{{0x1B, 0x01}}));
  for (char byte : std::string_view("1;379;0c")) decoder.Feed(static_cast<std::uint8_t>(byte));
  EXPECT_TRUE(Drain(decoder).empty());
  EXPECT_EQ(decoder.TakeReply()->kind, Kind::kSecondaryAttributes);
}

// While answers are still due, the Escape before an answer that has begun acts once
// it has been held kEscapeHeldAtMost from when it came, what came after it included,
// and the answer's rest is still no key.
TEST(KeyDecoderTest, AnEscapeBeforeAnAnswerBegunIsHeldNoLongerThanALoneOne) {
  {
    SCOPED_TRACE("the answer cut right after its ESC");
    KeyDecoder decoder;
    decoder.ExpectAnswers(true);
    decoder.Feed(0x1B);
    decoder.Tick(KeyDecoder::kEscapeHeldAtMost - 100ms);
    decoder.Feed(0x1B);
    decoder.Tick(100ms);
    EXPECT_EQ(Drain(decoder), (std::vector<KeyEvent>{{0x1B, 0x01}})) << "the first ESC, as Escape";
    EXPECT_EQ(decoder.until_settled(), KeyDecoder::kEscapeHeldAtMost - 100ms) << "the second, held from when it came";
    for (char byte : std::string_view("[0n")) decoder.Feed(static_cast<std::uint8_t>(byte));
    EXPECT_TRUE(Drain(decoder).empty());
    EXPECT_EQ(decoder.TakeReply()->kind, Kind::kStatusReport);
  }
  KeyDecoder decoder;
  decoder.ExpectAnswers(true);
  decoder.Feed(0x1B);
  decoder.Tick(KeyDecoder::kEscapeHeldAtMost - 100ms);
  for (char byte : std::string_view("\x1b[>4")) decoder.Feed(static_cast<std::uint8_t>(byte));
  decoder.Tick(KeyDecoder::kEscapeWait);  // the pause in the sequence, marked
  EXPECT_EQ(decoder.until_settled(), 100ms - KeyDecoder::kEscapeWait);
  decoder.Tick(100ms - KeyDecoder::kEscapeWait - 1ms);
  EXPECT_TRUE(Drain(decoder).empty());
  decoder.Tick(1ms);
  EXPECT_EQ(Drain(decoder), (std::vector<KeyEvent>{{0x1B, 0x01}}));
  for (char byte : std::string_view("1;379;0c")) decoder.Feed(static_cast<std::uint8_t>(byte));
  EXPECT_TRUE(Drain(decoder).empty());
  EXPECT_EQ(decoder.TakeReply()->kind, Kind::kSecondaryAttributes);
}

TEST(KeyDecoderTest, TheEscapeWaitFollowsTheLink) {
  KeyDecoder decoder;
  decoder.SetEscapeWait(100ms);
  decoder.Feed(0x1B);
  decoder.Tick(99ms);
  decoder.Feed('[');
  decoder.Feed('B');
  EXPECT_EQ(Drain(decoder), (std::vector<KeyEvent>{{0xE0, 0x50}}));
  decoder.Feed(0x1B);
  decoder.Tick(100ms);
  EXPECT_EQ(Drain(decoder), (std::vector<KeyEvent>{{0x1B, 0x01}}));
  decoder.SetEscapeWait(1ms);  // never shorter than the local wait
  decoder.Feed(0x1B);
  EXPECT_EQ(decoder.until_settled(), kWait);
}

TEST(KeyDecoderTest, PartOfAUtf8CharacterWaitsForItsRestWithoutATimeLimit) {
  KeyDecoder decoder;
  decoder.Feed(0xC3);
  EXPECT_EQ(decoder.until_settled(), kNever);
  decoder.Tick(1000ms);
  decoder.Feed(0xA9);
  EXPECT_EQ(decoder.TakeEvent(), (KeyEvent{0x82, 0x00}));
}

TEST(KeyDecoderTest, TerminalRepliesAreSetApartInOrder) {
  const KeyEvent escape{0x1B, 0x01};
  struct ReplyCase {
    std::string bytes;
    std::vector<TerminalReply> replies;
    std::vector<KeyEvent> events = {};
  };
  const std::vector<ReplyCase> cases = {
      {"\x1b[?1u", {{Kind::kKittyFlags, 1}}},
      {"\x1b[?0u", {{Kind::kKittyFlags, 0}}},
      {"\x1b[?62;22c", {{Kind::kDeviceAttributes, 62}}},
      {"\x1b[?1;2c", {{Kind::kDeviceAttributes, 1}}},
      {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", {{Kind::kDeviceAttributes, 64}}},
      {"\x1b[?1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;26;27;28;29;30c",
       {{Kind::kDeviceAttributes, 1}}},
      {"\x1b[>0;276;0c", {{Kind::kSecondaryAttributes, 0, 276}}},
      {"\x1b[>83;40900;0c", {{Kind::kSecondaryAttributes, 83, 40900}}},
      {"\x1bP>|XTerm(379)\x1b\\", {{Kind::kControlString, 0, 0, ">|XTerm(379)"}}},
      {"\x1bP1$r48:2::1:2:3m\x1b\\", {{Kind::kControlString, 0, 0, "1$r48:2::1:2:3m"}}},
      {"\x1bP1+r524742=382F382F38\x07", {{Kind::kControlString, 0, 0, "1+r524742=382F382F38"}}},
      {"\x1bP" + std::string(300, 'x') + "\x1b\\", {{Kind::kControlString, 0, 0, std::string(256, 'x')}}},
      {"\x1b]4;1;rgb:aaaa/0000/0000\x1b\\", {}},  // OSC answers tell nothing wanted here
      {"\x1b[5;10R", {{Kind::kOther, 'R'}}},
      {"\x1b[?2026;2$y", {{Kind::kPrivateMode, 2026, 2}}},
      {"\x1b[?2026;0$y", {{Kind::kPrivateMode, 2026, 0}}},
      {"\x1b[?2026$y", {{Kind::kPrivateMode, 2026, 0}}},
      {"\x1b[12;2$y", {{Kind::kOther, 'y'}}},
      {"\x1b[?1u\x1b[?62c", {{Kind::kKittyFlags, 1}, {Kind::kDeviceAttributes, 62}}},
      {"\x1b[1;2R", {}, {{0x00, 0x56}}},  // Shift+F3
      // Escape typed just before the answer to a query: the key, then the answer.
      {"\x1b\x1b[?0u\x1b[?62c", {{Kind::kKittyFlags, 0}, {Kind::kDeviceAttributes, 62}}, {escape}},
      {"\x1b\x1b[?2026;1$y", {{Kind::kPrivateMode, 2026, 1}}, {escape}},
      {"\x1b\x1b[7;1R", {{Kind::kOther, 'R'}}, {escape}},
      {"\x1b\x1bP>|tmux 3.3a\x1b\\", {{Kind::kControlString, 0, 0, ">|tmux 3.3a"}}, {escape}},
      {"\x1b\x1b[M !!", {}, {escape}},
      {"\x1b\x1b[A", {}, {{0x00, 0x98}}},  // Alt+Up: a key, not an answer
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(Printable(c.bytes));
    KeyDecoder decoder;
    for (char byte : c.bytes) decoder.Feed(static_cast<std::uint8_t>(byte));
    std::vector<TerminalReply> replies;
    while (auto reply = decoder.TakeReply()) replies.push_back(*reply);
    EXPECT_EQ(replies, c.replies);
    EXPECT_EQ(Drain(decoder), c.events);
  }
}

TEST(KeyDecoderTest, KeysTypedAheadAreAllKeptInOrder) {
  KeyDecoder decoder;
  std::vector<KeyEvent> expected;
  for (int i = 0; i < 1000; ++i) {
    for (char byte : std::string_view("z\x1b[6~")) decoder.Feed(static_cast<std::uint8_t>(byte));
    expected.push_back({0x7A, 0x2C});
    expected.push_back({0xE0, 0x51});
  }
  EXPECT_EQ(Drain(decoder), expected);
}

}  // namespace
