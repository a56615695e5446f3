// Draws the cells of a frame that the terminal does not show yet, over what it does
// show, in the fewest bytes this program knows how to find: row by row, the pen
// changed as each cell asks, or pen by pen, each pen drawing in one sweep every cell
// it can (a picture of many colours, whose colour changes cost more than the moves
// between its cells), whichever is shorter. Runs of blanks are erased where the
// terminal erases in the pen's background, runs of one character repeated (REP) where
// it repeats them right, and a move over a few cells is their glyphs written again
// where that is shorter. It knows neither scrolling nor the cursor's shape.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "pc/video.h"
#include "vt/cell_look.h"
#include "vt/terminal_pen.h"

namespace vt {

// What the terminal shows in the window's top-left 80 x 25 cells, the pen it draws
// with and where its cursor is, as far as this program knows.
struct TerminalView {
  static constexpr Look kUnknown = 0xFFFF;  // a look no cell has: the terminal shows something else

  explicit TerminalView(vt::ColourMode mode) : pen(mode) {}

  Looks shown{};
  TerminalPen pen;
  std::optional<pc::Position> cursor;  // nullopt: not known; a column of kPastEdge: past the row's end
};

// The part of the screen a frame draws and the terminal's ways that may draw it.
struct PaintArea {
  int rows = 0;                   // of the machine's, from the top
  int columns = 0;                // from the left
  int window_columns = 0;         // the window's own width: erasing to the row's end reaches it
  bool background_erase = false;  // erased cells take the pen's background
  bool repeat = false;            // REP repeats every character right
};

using Cells = std::array<pc::Cell, pc::Video::kColumns * pc::Video::kRows>;

// Appends what makes `view` show `wanted` (their looks given in `looks`) in `area`,
// and brings `view` up to date. Only a drawing of fewer bytes than `limit` is of use:
// false, with nothing appended and `view` as it was, where none is found.
bool PaintCells(const Cells& wanted, const Looks& looks, const PaintArea& area, TerminalView& view, std::string& out,
                std::size_t limit = SIZE_MAX);

}  // namespace vt
