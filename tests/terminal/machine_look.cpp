#include "machine_look.h"

#include "pc/code_page_437.h"

namespace vt_test {

namespace {
// The CGA palette as 24-bit values, as the standard colours' SGR codes, and as the
// 256-colour entries a person would pick.
constexpr int kRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                          0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
constexpr int kStandardForeground[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
// The nearest entries of the 256-colour cube (levels 0 95 135 175 215 255) and grey
// ramp (8 18 ... 238): within 5 of each 0xAA, 10 of each 0x55, 3 of the greys.
constexpr int kPalette256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
}  // namespace

Pen PenOf(std::uint8_t attribute, vt::ColourMode mode) {
  const int fg = attribute & 0x0F;
  const int bg = (attribute >> 4) & 0x07;
  const bool blink = (attribute & 0x80) != 0;
  if (mode == vt::ColourMode::kStandard16) return {kStandardForeground[fg], kStandardForeground[bg] + 10, blink};
  if (mode == vt::ColourMode::kPalette256) return {0x2000000 | kPalette256[fg], 0x2000000 | kPalette256[bg], blink};
  return {0x1000000 | kRgb[fg], 0x1000000 | kRgb[bg], blink};
}

char32_t GlyphOf(std::uint8_t character) {
  return character == 0x00 || character == 0xFF ? U' ' : pc::kCp437Glyphs[character];
}

bool LooksLike(const ModelCell& shown, pc::Cell cell, vt::ColourMode mode) {
  const Pen pen = PenOf(cell.attribute, mode);
  if (shown.glyph != GlyphOf(cell.character)) return false;
  return shown.glyph == U' ' ? shown.pen.background == pen.background : shown.pen == pen;
}

std::string Mismatch(const TerminalModel& terminal, const pc::Video& video, vt::ColourMode mode, int rows, int columns) {
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column)
      if (!LooksLike(terminal.at(row, column), video.at(row, column), mode))
        return "cell " + std::to_string(row) + "," + std::to_string(column);
  return "";
}

}  // namespace vt_test
