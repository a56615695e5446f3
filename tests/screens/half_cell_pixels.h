// What a person sees of the screen's cells: each cell as two stacked half-cell
// pixels in the 16 text colours, so that tests can check a picture pixel by pixel.
#pragma once

#include <string>
#include <vector>

#include "pc/video.h"

namespace screens_test {

inline constexpr int kTextPixel = -1;  // a cell showing a character other than a block or a space

struct CellPixels {
  int top = 0;
  int bottom = 0;
};

// "█" both in the foreground, "▀" foreground over background, "▄" background over
// foreground, a space both in the background; any other character is text.
CellPixels PixelsOf(const pc::Cell& cell);

// Pixel rows of cell rows `first_row`..`last_row` and columns `first_column`..`last_column`
// (1-based, inclusive): map[y][x].
using PixelMap = std::vector<std::vector<int>>;
PixelMap Pixels(const pc::Video& video, int first_row, int last_row, int first_column, int last_column);

// The character bytes of a cell row (1-based), up to the last that is not a space.
std::string RowCharacters(const pc::Video& video, int row);

// The map as text, one character a pixel, for failure messages: colour numbers in
// hexadecimal, "t" for text.
std::string Picture(const PixelMap& map);

}  // namespace screens_test
