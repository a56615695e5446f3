// The 16 colours of the CGA text palette as a terminal is told them: the exact RGB
// for 24-bit colour, and the nearest of the 16 standard colours otherwise.
#pragma once

#include <array>
#include <cstdint>

namespace vt {

enum class ColourMode { kStandard16, kTrueColour };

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

}  // namespace vt
