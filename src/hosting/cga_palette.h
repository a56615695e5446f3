// The 16 colours of the CGA text palette as a terminal is told them: the exact RGB
// for 24-bit colour, the nearest entry of the 256-colour palette's fixed part (its
// colour cube and grey ramp), or the nearest of the 16 standard colours, whose shades
// each terminal picks for itself.
#pragma once

#include <array>
#include <cstdint>

namespace hosting {

// The best a terminal can show, worst first.
enum class ColourMode { kStandard16, kPalette256, kTrueColour };

struct CgaColour {
  std::uint8_t red, green, blue;
  std::uint8_t sgr_foreground;  // 30-37, 90-97; 10 more is the background (colours 0-7 only)
};

// Index: the CGA colour number. Columns: red, green, blue, SGR foreground.
inline constexpr std::array<CgaColour, 16> kCgaColours = {{
    {0x00, 0x00, 0x00, 30},  // 0 black
    {0x00, 0x00, 0xAA, 34},  // 1 blue
    {0x00, 0xAA, 0x00, 32},  // 2 green
    {0x00, 0xAA, 0xAA, 36},  // 3 cyan
    {0xAA, 0x00, 0x00, 31},  // 4 red
    {0xAA, 0x00, 0xAA, 35},  // 5 magenta
    {0xAA, 0x55, 0x00, 33},  // 6 brown
    {0xAA, 0xAA, 0xAA, 37},  // 7 light grey
    {0x55, 0x55, 0x55, 90},  // 8 dark grey
    {0x55, 0x55, 0xFF, 94},  // 9 light blue
    {0x55, 0xFF, 0x55, 92},  // 10 light green
    {0x55, 0xFF, 0xFF, 96},  // 11 light cyan
    {0xFF, 0x55, 0x55, 91},  // 12 light red
    {0xFF, 0x55, 0xFF, 95},  // 13 light magenta
    {0xFF, 0xFF, 0x55, 93},  // 14 yellow
    {0xFF, 0xFF, 0xFF, 97},  // 15 white
}};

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
    const CgaColour& cga = kCgaColours[colour];
    entries[colour] = palette_256::Nearest(cga.red, cga.green, cga.blue);
  }
  return entries;
}();

}  // namespace hosting
