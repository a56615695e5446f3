#include "machine_look.h"

#include "pc/code_page_437.h"

namespace vt_test {

namespace {
// The palette is the core's (hosting/cga_palette.h, vt/terminal_colours.h), held
// against CGA's rules by cga_palette_test.cpp; a wrong table there is caught there,
// not here.
int Rgb(std::size_t colour) {
  const hosting::CgaColour& cga = hosting::kCgaColours[colour];
  return cga.red << 16 | cga.green << 8 | cga.blue;
}
}  // namespace

Pen PenOf(std::uint8_t attribute, vt::ColourMode mode) {
  const std::size_t fg = attribute & 0x0F;
  const std::size_t bg = (attribute >> 4) & 0x07;
  const bool blink = (attribute & 0x80) != 0;
  if (mode == vt::ColourMode::kStandard16)
    return {vt::kSgrForeground[fg], vt::kSgrForeground[bg] + 10, blink};
  if (mode == vt::ColourMode::kPalette256)
    return {0x2000000 | vt::kCgaPalette256[fg], 0x2000000 | vt::kCgaPalette256[bg], blink};
  return {0x1000000 | Rgb(fg), 0x1000000 | Rgb(bg), blink};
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
