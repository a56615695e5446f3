// The fewest bytes that take a terminal from one screen to another, as near as a
// search can find them: what the presenter's frames are measured against, in the
// tests, the fuzzer and the benchmark. It knows the same sequences the presenter
// may send and that the C++ terminal model takes (cursor moves, SGR as the pen
// spells it, EL, ECH, ED, a scrolling region with SU and SD, REP), costs them by
// their length, and returns the bytes it found, so that a caller can replay them.
//
// What it searches, for a window of 80 x 25 that is the screen:
//   - a start: the screen as the terminal shows it, or cleared in each background,
//     or scrolled by every shift that brings rows where they are wanted, of which
//     the few that leave the fewest cells to draw are drawn;
//   - then the cells, drawn row by row with the pen changed wherever it pays (an
//     exact shortest path over the cursor's place and every pen the cells can ask
//     for), or pen by pen: sweeps of the pens that draw many cells, in every order
//     of the first few, each an exact shortest path with its pen, and the rest row
//     by row;
//   - the cursor left where the screen shows it.
// What it assumes: a cell is drawn in its own glyph (never another that looks
// alike); an erase covers blanks only (no glyph is drawn over an erased run later in
// the same row); the cursor's visibility, synchronized output and autowrap are the
// caller's to add; after a glyph in the last column only a carriage return or an
// absolute move is trusted.
#pragma once

#include <optional>
#include <string>

#include "vt/terminal_colours.h"
#include "vt/cell_look.h"
#include "vt/frame_painter.h"

namespace vt_test {

// What the terminal may be sent.
struct Ways {
  vt::ColourMode colours = vt::ColourMode::kTrueColour;
  bool background_erase = true;  // erased and scrolled-in cells take the pen's background
  bool repeat = false;           // REP repeats every character right
};

// The pen the terminal draws with: a CGA colour, or -1 for the terminal's own.
struct KnownPen {
  int foreground = -1;
  int background = -1;
  bool blink = false;
};

// What the terminal shows before.
struct Before {
  std::optional<vt::Looks> looks;       // nullopt: not known, as at the start
  std::optional<KnownPen> pen;          // nullopt: not known
  std::optional<pc::Position> cursor;   // nullopt: not known
};

// What it is to show.
struct After {
  vt::Cells cells{};
  std::optional<pc::Position> cursor;  // where it is left; nullopt: anywhere (hidden)
};

// How hard to look: a quick search tries one order of the pens and fewer starts.
enum class Effort { kQuick, kThorough };

std::string LeastBytes(const Ways& ways, const Before& before, const After& after, Effort effort = Effort::kThorough);

// The looks of a screen's cells.
vt::Looks LooksOf(const vt::Cells& cells);

}  // namespace vt_test
