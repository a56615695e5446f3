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

namespace {
// Whether a pen's two colours are one: then nothing shows whether it blinks.
bool OneColour(const Pen& pen) {
  const bool standard = pen.foreground >= 30 && pen.foreground <= 37;
  return standard ? pen.background == pen.foreground + 10 : pen.foreground >= 0 && pen.foreground == pen.background;
}

// The parts of a pen that show in a cell of `glyph`, the others left out: a blank
// shows its background alone, a full block its foreground (and, blinking, its
// background between the blinks), and blinking shows only where the colours differ.
Pen Shown(char32_t glyph, Pen pen) {
  constexpr int kHidden = -2;
  if (glyph == U' ') return {kHidden, pen.background, false};
  if (OneColour(pen)) pen.blink = false;
  if (glyph == U'\u2588' && !pen.blink) pen.background = kHidden;
  return pen;
}
}  // namespace

bool LooksLike(const ModelCell& shown, pc::Cell cell, vt::ColourMode mode) {
  const char32_t glyph = GlyphOf(cell.character);
  return shown.glyph == glyph && Shown(glyph, shown.pen) == Shown(glyph, PenOf(cell.attribute, mode));
}

std::string Mismatch(const TerminalModel& terminal, const vt::Cells& cells, vt::ColourMode mode, int rows, int columns) {
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column)
      if (!LooksLike(terminal.at(row, column), cells[static_cast<std::size_t>(row * pc::Video::kColumns + column)], mode))
        return "cell " + std::to_string(row) + "," + std::to_string(column);
  return "";
}

std::string Mismatch(const TerminalModel& terminal, const pc::Video& video, vt::ColourMode mode, int rows, int columns) {
  return Mismatch(terminal, video.cells(), mode, rows, columns);
}

}  // namespace vt_test
