// The 16 colours of the CGA text palette, as every host shows them. The table is
// data: the Python tests and benchmarks read it line by line (tests/terminal/
// cga_palette.py), so every line between its #define and its end is one ROW.
#pragma once

#include <array>
#include <cstdint>

namespace hosting {

// Columns: the CGA colour number, red, green, blue, the colour's name.
#define QVXNFO_CGA_COLOURS(ROW)               \
  ROW(0, 0x00, 0x00, 0x00, "black")           \
  ROW(1, 0x00, 0x00, 0xAA, "blue")            \
  ROW(2, 0x00, 0xAA, 0x00, "green")           \
  ROW(3, 0x00, 0xAA, 0xAA, "cyan")            \
  ROW(4, 0xAA, 0x00, 0x00, "red")             \
  ROW(5, 0xAA, 0x00, 0xAA, "magenta")         \
  ROW(6, 0xAA, 0x55, 0x00, "brown")           \
  ROW(7, 0xAA, 0xAA, 0xAA, "light grey")      \
  ROW(8, 0x55, 0x55, 0x55, "dark grey")       \
  ROW(9, 0x55, 0x55, 0xFF, "light blue")      \
  ROW(10, 0x55, 0xFF, 0x55, "light green")    \
  ROW(11, 0x55, 0xFF, 0xFF, "light cyan")     \
  ROW(12, 0xFF, 0x55, 0x55, "light red")      \
  ROW(13, 0xFF, 0x55, 0xFF, "light magenta")  \
  ROW(14, 0xFF, 0xFF, 0x55, "yellow")         \
  ROW(15, 0xFF, 0xFF, 0xFF, "white")

struct CgaColour {
  std::uint8_t red, green, blue;
};

// Index: the CGA colour number.
inline constexpr std::array<CgaColour, 16> kCgaColours = [] {
  std::array<CgaColour, 16> colours{};
#define QVXNFO_CGA_RGB(number, red, green, blue, name) colours[number] = {red, green, blue};
  QVXNFO_CGA_COLOURS(QVXNFO_CGA_RGB)
#undef QVXNFO_CGA_RGB
  return colours;
}();

}  // namespace hosting
