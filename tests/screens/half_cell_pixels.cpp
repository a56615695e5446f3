/*
 * Turns screen cells into a grid of colour numbers, two pixel rows per cell row, and into strings
 * tests can compare or print.
 */
#include "screens/half_cell_pixels.h"

namespace screens_test {

CellPixels PixelsOf(const pc::Cell& cell) {
  const int foreground = cell.attribute & 0x0F;
  // Bit 7 is masked off, so attribute 0x9F gives background 1, not 9.
  const int background = (cell.attribute >> 4) & 0x07;
  switch (cell.character) {
    case 0xDB:
      return {foreground, foreground};
    case 0xDF:
      return {foreground, background};
    case 0xDC:
      return {background, foreground};
    case ' ':
      return {background, background};
    default:
      return {kTextPixel, kTextPixel};
  }
}

PixelMap Pixels(const pc::Video& video, int first_row, int last_row, int first_column, int last_column) {
  PixelMap map;
  for (int row = first_row; row <= last_row; ++row) {
    std::vector<int> top, bottom;
    for (int column = first_column; column <= last_column; ++column) {
      const CellPixels pixels = PixelsOf(video.at(row - 1, column - 1));
      top.push_back(pixels.top);
      bottom.push_back(pixels.bottom);
    }
    // Top goes first so y runs downwards: with first_row 1, cell row 3 becomes map[4] and map[5].
    map.push_back(top);
    map.push_back(bottom);
  }
  return map;
}

std::string RowCharacters(const pc::Video& video, int row) {
  std::string text;
  for (int column = 0; column < video.columns(); ++column) text += static_cast<char>(video.at(row - 1, column).character);
  // In an all-space row the search returns npos, and adding 1 wraps to 0, giving an empty string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string Picture(const PixelMap& map) {
  std::string text;
  for (const auto& line : map) {
    // kTextPixel is -1, so it must be caught before indexing the digits.
    for (int pixel : line) text += pixel == kTextPixel ? 't' : "0123456789abcdef"[pixel];
    text += '\n';
  }
  return text;
}

}  // namespace screens_test
