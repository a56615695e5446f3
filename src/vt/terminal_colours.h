// The CGA colours as a terminal is told them: the exact RGB for 24-bit colour, the
// nearest entry of the 256-colour palette's fixed part (its colour cube and grey
// ramp), or the standard colour of the same ANSI name, whose shade each terminal
// picks for itself. The SGR table is data that the Python tests read line by line
// (tests/terminal/cga_palette.py), so every line between its #define and its end is
// one ROW.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "hosting/cga_palette.h"

namespace vt {

// The best a terminal can show, worst first.
enum class ColourMode { kStandard16, kPalette256, kTrueColour };

// Columns: the CGA colour number, its SGR foreground (30-37, 90-97; 10 more is the
// background, for colours 0-7 only).
#define QVXNFO_SGR_COLOURS(ROW) \
  ROW(0, 30)                    \
  ROW(1, 34)                    \
  ROW(2, 32)                    \
  ROW(3, 36)                    \
  ROW(4, 31)                    \
  ROW(5, 35)                    \
  ROW(6, 33)                    \
  ROW(7, 37)                    \
  ROW(8, 90)                    \
  ROW(9, 94)                    \
  ROW(10, 92)                   \
  ROW(11, 96)                   \
  ROW(12, 91)                   \
  ROW(13, 95)                   \
  ROW(14, 93)                   \
  ROW(15, 97)

// Index: the CGA colour number.
inline constexpr std::array<int, 16> kSgrForeground = [] {
  std::array<int, 16> numbers{};
#define QVXNFO_SGR_FOREGROUND(number, sgr) numbers[number] = sgr;
  QVXNFO_SGR_COLOURS(QVXNFO_SGR_FOREGROUND)
#undef QVXNFO_SGR_FOREGROUND
  return numbers;
}();

namespace palette_256 {
// Entries 16-231: a 6 x 6 x 6 cube of these levels; 232-255: greys 8, 18, ... 238.
inline constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};
constexpr int kCubeStart = 16;
constexpr int kGreyStart = 232;

constexpr int Distance(int red, int green, int blue, int r, int g, int b) {
  return (red - r) * (red - r) + (green - g) * (green - g) + (blue - b) * (blue - b);
}

// The entry nearest to a colour; the first 16, which each terminal sets its own way,
// are never chosen.
constexpr std::uint8_t Nearest(int red, int green, int blue) {
  int best = kCubeStart;
  int best_distance = Distance(red, green, blue, 0, 0, 0);
  for (int entry = kCubeStart; entry < 256; ++entry) {
    const int index = entry - kCubeStart;
    const bool grey = entry >= kGreyStart;
    const int level = 8 + 10 * (entry - kGreyStart);
    const int r = grey ? level : kCubeLevels[static_cast<std::size_t>(index / 36)];
    const int g = grey ? level : kCubeLevels[static_cast<std::size_t>(index / 6 % 6)];
    const int b = grey ? level : kCubeLevels[static_cast<std::size_t>(index % 6)];
    const int distance = Distance(red, green, blue, r, g, b);
    if (distance < best_distance) {
      best = entry;
      best_distance = distance;
    }
  }
  return static_cast<std::uint8_t>(best);
}
}  // namespace palette_256

// Index: the CGA colour number. Value: its nearest 256-colour entry.
inline constexpr std::array<std::uint8_t, 16> kCgaPalette256 = [] {
  std::array<std::uint8_t, 16> entries{};
  for (std::size_t colour = 0; colour < entries.size(); ++colour) {
    const hosting::CgaColour& cga = hosting::kCgaColours[colour];
    entries[colour] = palette_256::Nearest(cga.red, cga.green, cga.blue);
  }
  return entries;
}();

}  // namespace vt
