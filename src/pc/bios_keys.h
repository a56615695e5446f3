// The US enhanced PC keyboard as its BIOS reports it: for every key, the event that
// interrupt 16h service 10h gives with no modifier, with Shift, with Ctrl and with Alt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "pc/keyboard.h"

namespace pc {

// A key event as the BIOS packs it: scan code << 8 | character. 0: the BIOS gives none.
using BiosWord = std::uint16_t;

// The four events of one key.
struct KeyColumns {
  BiosWord plain, shift, ctrl, alt;
};

struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// The event for a key pressed with `mods`. With several modifiers held the BIOS
// looks at Alt first, then Ctrl, then Shift.
constexpr std::optional<pc::KeyEvent> BiosEvent(const KeyColumns& key, Modifiers mods) {
  const BiosWord word = mods.alt ? key.alt : mods.ctrl ? key.ctrl : mods.shift ? key.shift : key.plain;
  if (word == 0) return std::nullopt;
  return pc::KeyEvent{static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)};
}

// The keys that do not type a character of their own. Grey keys are the separate
// cursor block (character 0xE0); the keypad keys come in their Num Lock off and on
// forms, as a terminal that tells them apart reports them.
enum class Key : std::uint8_t {
  kEscape, kBackspace, kTab, kEnter,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kHome, kUp, kPageUp, kLeft, kRight, kEnd, kDown, kPageDown, kInsert, kDelete,
  kKpHome, kKpUp, kKpPageUp, kKpLeft, kKpBegin, kKpRight, kKpEnd, kKpDown, kKpPageDown, kKpInsert, kKpDelete,
  kKp7, kKp8, kKp9, kKp4, kKp5, kKp6, kKp1, kKp2, kKp3, kKp0, kKpDecimal,
  kKpDivide, kKpMultiply, kKpSubtract, kKpAdd, kKpEnter,
};

struct NamedKey {
  Key key;
  KeyColumns bios;
};

// In the order of Key.
inline constexpr std::array<NamedKey, 53> kNamedKeys = {{
    // key              plain   shift   ctrl    alt
    {Key::kEscape,      {0x011B, 0x011B, 0x011B, 0x0100}},
    {Key::kBackspace,   {0x0E08, 0x0E08, 0x0E7F, 0x0E00}},
    {Key::kTab,         {0x0F09, 0x0F00, 0x9400, 0xA500}},
    {Key::kEnter,       {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00}},
    {Key::kF1,          {0x3B00, 0x5400, 0x5E00, 0x6800}},
    {Key::kF2,          {0x3C00, 0x5500, 0x5F00, 0x6900}},
    {Key::kF3,          {0x3D00, 0x5600, 0x6000, 0x6A00}},
    {Key::kF4,          {0x3E00, 0x5700, 0x6100, 0x6B00}},
    {Key::kF5,          {0x3F00, 0x5800, 0x6200, 0x6C00}},
    {Key::kF6,          {0x4000, 0x5900, 0x6300, 0x6D00}},
    {Key::kF7,          {0x4100, 0x5A00, 0x6400, 0x6E00}},
    {Key::kF8,          {0x4200, 0x5B00, 0x6500, 0x6F00}},
    {Key::kF9,          {0x4300, 0x5C00, 0x6600, 0x7000}},
    {Key::kF10,         {0x4400, 0x5D00, 0x6700, 0x7100}},
    {Key::kF11,         {0x8500, 0x8700, 0x8900, 0x8B00}},
    {Key::kF12,         {0x8600, 0x8800, 0x8A00, 0x8C00}},
    {Key::kHome,        {0x47E0, 0x47E0, 0x77E0, 0x9700}},
    {Key::kUp,          {0x48E0, 0x48E0, 0x8DE0, 0x9800}},
    {Key::kPageUp,      {0x49E0, 0x49E0, 0x84E0, 0x9900}},
    {Key::kLeft,        {0x4BE0, 0x4BE0, 0x73E0, 0x9B00}},
    {Key::kRight,       {0x4DE0, 0x4DE0, 0x74E0, 0x9D00}},
    {Key::kEnd,         {0x4FE0, 0x4FE0, 0x75E0, 0x9F00}},
    {Key::kDown,        {0x50E0, 0x50E0, 0x91E0, 0xA000}},
    {Key::kPageDown,    {0x51E0, 0x51E0, 0x76E0, 0xA100}},
    {Key::kInsert,      {0x52E0, 0x52E0, 0x92E0, 0xA200}},
    {Key::kDelete,      {0x53E0, 0x53E0, 0x93E0, 0xA300}},
    {Key::kKpHome,      {0x4700, 0x4737, 0x7700, 0}},
    {Key::kKpUp,        {0x4800, 0x4838, 0x8D00, 0}},
    {Key::kKpPageUp,    {0x4900, 0x4939, 0x8400, 0}},
    {Key::kKpLeft,      {0x4B00, 0x4B34, 0x7300, 0}},
    {Key::kKpBegin,     {0x4C00, 0x4C35, 0x8F00, 0}},
    {Key::kKpRight,     {0x4D00, 0x4D36, 0x7400, 0}},
    {Key::kKpEnd,       {0x4F00, 0x4F31, 0x7500, 0}},
    {Key::kKpDown,      {0x5000, 0x5032, 0x9100, 0}},
    {Key::kKpPageDown,  {0x5100, 0x5133, 0x7600, 0}},
    {Key::kKpInsert,    {0x5200, 0x5230, 0x9200, 0}},
    {Key::kKpDelete,    {0x5300, 0x532E, 0x9300, 0}},
    {Key::kKp7,         {0x4737, 0x4700, 0x7700, 0}},
    {Key::kKp8,         {0x4838, 0x4800, 0x8D00, 0}},
    {Key::kKp9,         {0x4939, 0x4900, 0x8400, 0}},
    {Key::kKp4,         {0x4B34, 0x4B00, 0x7300, 0}},
    {Key::kKp5,         {0x4C35, 0x4C00, 0x8F00, 0}},
    {Key::kKp6,         {0x4D36, 0x4D00, 0x7400, 0}},
    {Key::kKp1,         {0x4F31, 0x4F00, 0x7500, 0}},
    {Key::kKp2,         {0x5032, 0x5000, 0x9100, 0}},
    {Key::kKp3,         {0x5133, 0x5100, 0x7600, 0}},
    {Key::kKp0,         {0x5230, 0x5200, 0x9200, 0}},
    {Key::kKpDecimal,   {0x532E, 0x5300, 0x9300, 0}},
    {Key::kKpDivide,    {0xE02F, 0xE02F, 0x9500, 0xA400}},
    {Key::kKpMultiply,  {0x372A, 0x372A, 0x9600, 0x3700}},
    {Key::kKpSubtract,  {0x4A2D, 0x4A2D, 0x8E00, 0x4A00}},
    {Key::kKpAdd,       {0x4E2B, 0x4E2B, 0x9000, 0x4E00}},
    {Key::kKpEnter,     {0xE00D, 0xE00D, 0xE00A, 0xA600}},
}};

constexpr bool NamedKeysInOrder() {
  for (std::size_t i = 0; i < kNamedKeys.size(); ++i)
    if (static_cast<std::size_t>(kNamedKeys[i].key) != i) return false;
  return true;
}
static_assert(NamedKeysInOrder());

constexpr const KeyColumns& Columns(Key key) { return kNamedKeys[static_cast<std::size_t>(key)].bios; }

// The keys that type a character, US layout: the plain and Shift columns hold the two
// characters each key types. Terminals send NUL for Ctrl+Space, so Ctrl+Space is
// the NUL key (Ctrl+2) whatever form it arrives in.
inline constexpr std::array<KeyColumns, 48> kTypewriterKeys = {{
    // plain  shift   ctrl    alt
    {0x0231, 0x0221, 0,      0x7800},  // 1 !
    {0x0332, 0x0340, 0x0300, 0x7900},  // 2 @
    {0x0433, 0x0423, 0,      0x7A00},  // 3 #
    {0x0534, 0x0524, 0,      0x7B00},  // 4 $
    {0x0635, 0x0625, 0,      0x7C00},  // 5 %
    {0x0736, 0x075E, 0x071E, 0x7D00},  // 6 ^
    {0x0837, 0x0826, 0,      0x7E00},  // 7 &
    {0x0938, 0x092A, 0,      0x7F00},  // 8 *
    {0x0A39, 0x0A28, 0,      0x8000},  // 9 (
    {0x0B30, 0x0B29, 0,      0x8100},  // 0 )
    {0x0C2D, 0x0C5F, 0x0C1F, 0x8200},  // - _
    {0x0D3D, 0x0D2B, 0,      0x8300},  // = +
    {0x1071, 0x1051, 0x1011, 0x1000},  // q
    {0x1177, 0x1157, 0x1117, 0x1100},  // w
    {0x1265, 0x1245, 0x1205, 0x1200},  // e
    {0x1372, 0x1352, 0x1312, 0x1300},  // r
    {0x1474, 0x1454, 0x1414, 0x1400},  // t
    {0x1579, 0x1559, 0x1519, 0x1500},  // y
    {0x1675, 0x1655, 0x1615, 0x1600},  // u
    {0x1769, 0x1749, 0x1709, 0x1700},  // i
    {0x186F, 0x184F, 0x180F, 0x1800},  // o
    {0x1970, 0x1950, 0x1910, 0x1900},  // p
    {0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},  // [ {
    {0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},  // ] }
    {0x1E61, 0x1E41, 0x1E01, 0x1E00},  // a
    {0x1F73, 0x1F53, 0x1F13, 0x1F00},  // s
    {0x2064, 0x2044, 0x2004, 0x2000},  // d
    {0x2166, 0x2146, 0x2106, 0x2100},  // f
    {0x2267, 0x2247, 0x2207, 0x2200},  // g
    {0x2368, 0x2348, 0x2308, 0x2300},  // h
    {0x246A, 0x244A, 0x240A, 0x2400},  // j
    {0x256B, 0x254B, 0x250B, 0x2500},  // k
    {0x266C, 0x264C, 0x260C, 0x2600},  // l
    {0x273B, 0x273A, 0,      0x2700},  // ; :
    {0x2827, 0x2822, 0,      0x2800},  // ' "
    {0x2960, 0x297E, 0,      0x2900},  // ` ~
    {0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},  // \ |
    {0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},  // z
    {0x2D78, 0x2D58, 0x2D18, 0x2D00},  // x
    {0x2E63, 0x2E43, 0x2E03, 0x2E00},  // c
    {0x2F76, 0x2F56, 0x2F16, 0x2F00},  // v
    {0x3062, 0x3042, 0x3002, 0x3000},  // b
    {0x316E, 0x314E, 0x310E, 0x3100},  // n
    {0x326D, 0x324D, 0x320D, 0x3200},  // m
    {0x332C, 0x333C, 0,      0x3300},  // , <
    {0x342E, 0x343E, 0,      0x3400},  // . >
    {0x352F, 0x353F, 0,      0x3500},  // / ?
    {0x3920, 0x3920, 0x0300, 0x3920},  // space
}};

// A key and the modifiers it was pressed with.
struct KeyPress {
  const KeyColumns* key;
  Modifiers mods;
};

// The typewriter key that types `c` (printable ASCII), Shift held when `c` is its
// shifted character; none for any other byte.
constexpr std::optional<KeyPress> TypedCharacter(std::uint8_t c) {
  for (const KeyColumns& key : kTypewriterKeys) {
    if ((key.plain & 0xFF) == c) return KeyPress{&key, {}};
    if ((key.shift & 0xFF) == c) return KeyPress{&key, {.shift = true}};
  }
  return std::nullopt;
}

}  // namespace pc
