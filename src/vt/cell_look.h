// What a person sees in a cell of the terminal, and which parts of the pen it is
// drawn with show there: a blank shows only its background, a full block that does
// not blink only its foreground, and no glyph shows blinking where its two colours
// are one. Only those parts are sent; the others keep whatever the pen has.
#pragma once

#include <array>
#include <cstdint>

#include "hosting/frame.h"
#include "pc/video.h"

namespace vt {

// The parts of a pen, as bits of a mask.
enum PenPart : std::uint8_t {
  kForegroundPart = 1,
  kBackgroundPart = 2,
  kBlinkPart = 4,
  kEveryPart = kForegroundPart | kBackgroundPart | kBlinkPart,
};

// The bits of a PC attribute that hold the parts of `parts`.
constexpr std::uint8_t AttributeBits(std::uint8_t parts) {
  return static_cast<std::uint8_t>(((parts & kForegroundPart) ? 0x0F : 0) | ((parts & kBackgroundPart) ? 0x70 : 0) |
                                   ((parts & kBlinkPart) ? 0x80 : 0));
}

// What a pen must be to draw a cell as it looks: the parts of `attribute` named by
// `parts`; the other bits of `attribute` are 0.
struct PenNeed {
  std::uint8_t attribute = 0;
  std::uint8_t parts = kEveryPart;
  friend bool operator==(const PenNeed&, const PenNeed&) = default;
};

constexpr std::uint8_t kFullBlock = 0xDB;

// A full block that blinks shows its background while the glyph is off, and a
// steady one needs a steady pen for the same reason; a half block or a shade shows
// both colours. Where the two colours are one, blinking changes nothing seen.
constexpr PenNeed NeedOf(pc::Cell cell) {
  const int foreground = cell.attribute & 0x0F;
  const int background = hosting::Background(cell.attribute);
  const bool blinks = (cell.attribute & 0x80) != 0;
  const bool one_colour = foreground == background;
  std::uint8_t parts = kEveryPart;
  if (hosting::IsBlank(cell.character)) {
    parts = kBackgroundPart;
  } else if (cell.character == kFullBlock && (!blinks || one_colour)) {
    parts = kForegroundPart | kBlinkPart;  // and the blink bit 0: a steady block
    return {static_cast<std::uint8_t>(foreground), parts};
  } else if (one_colour) {
    parts = kForegroundPart | kBackgroundPart;
  }
  return {static_cast<std::uint8_t>(cell.attribute & AttributeBits(parts)), parts};
}

// Whether a pen drawing in `attribute` draws a cell that needs `need`.
constexpr bool Meets(std::uint8_t attribute, PenNeed need) {
  return (attribute & AttributeBits(need.parts)) == need.attribute;
}

// What a person sees in a cell: its character << 8 | the bits of its attribute that
// show. Two cells look alike exactly when their looks are equal.
using Look = std::uint16_t;
constexpr Look LookOf(pc::Cell cell) { return static_cast<Look>(cell.character << 8 | NeedOf(cell).attribute); }
constexpr bool IsBlankLook(Look look) { return (look >> 8) == ' '; }
constexpr Look BlankLook(int background) { return LookOf({' ', static_cast<std::uint8_t>(background << 4)}); }

// A grid of looks, row by row, pc::Video::kColumns to a row.
using Looks = std::array<Look, pc::Video::kColumns * pc::Video::kRows>;

}  // namespace vt
