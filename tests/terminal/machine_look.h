// What a person checks the terminal against: the machine's cells as the presenter
// must show them, in each colour mode. The colours are the core's one palette, which
// cga_palette_test.cpp holds against the CGA's own rules.
#pragma once

#include <cstdint>
#include <string>

#include "pc/video.h"
#include "terminal_model.h"
#include "vt/terminal_colours.h"
#include "vt/frame_painter.h"

namespace vt_test {

// The pen a cell's attribute is drawn with.
Pen PenOf(std::uint8_t attribute, vt::ColourMode mode);
// The glyph a character is drawn as: NUL and FFh show as blanks.
char32_t GlyphOf(std::uint8_t character);
// Whether a person sees `cell` in `shown`: only the parts of the pen that show there
// count (a blank's background, a steady full block's foreground, blinking where the
// two colours differ).
bool LooksLike(const ModelCell& shown, pc::Cell cell, vt::ColourMode mode);
// The first cell of rows 0..rows-1, columns 0..columns-1 where the terminal differs
// from the machine's screen, as "cell row,column"; "" where none does.
std::string Mismatch(const TerminalModel& terminal, const pc::Video& video, vt::ColourMode mode, int rows, int columns);
std::string Mismatch(const TerminalModel& terminal, const vt::Cells& cells, vt::ColourMode mode, int rows, int columns);

}  // namespace vt_test
