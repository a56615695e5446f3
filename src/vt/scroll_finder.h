// Whether to let the terminal move rows before a frame is drawn, and which: given
// what a person should see in the window's top-left 80 x 25 cells and what the
// terminal shows there now, the scroll after which least is left to draw. A pure
// function of the two grids: it sends nothing and knows no terminal.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "pc/video.h"
#include "vt/cell_look.h"

namespace vt {

// Rows top..bottom of the window moved by `shift` rows: up when positive. A shift
// by all of them clears the rows.
struct Scroll {
  int top = 0;
  int bottom = 0;
  int shift = 0;
  friend bool operator==(const Scroll&, const Scroll&) = default;
};

// The background (0-7) that most blanks of rows top..bottom, columns 0..columns-1
// have, and how many of them have it.
struct CommonBlank {
  int background = 0;
  int count = 0;
};
CommonBlank CommonestBlank(const Looks& looks, int top, int bottom, int columns);

// The scroll within rows 0..rows-1 that leaves the least of columns 0..columns-1 to
// draw over what `shown` has, where that saves more than the scroll itself sends;
// nullopt where drawing in place costs as little. The rows a scroll brings in are
// counted as blanks in the background most of their own wanted blanks have, which
// is how the caller brings them in. `shown` may hold looks no cell has (the terminal shows something else
// there): those match nothing. A region spans two rows at least, since a terminal
// ignores one of a single row.
std::optional<Scroll> FindScroll(const Looks& wanted, const Looks& shown, int rows, int columns);
// The scrolls whose estimated cost comes near the cheapest, cheapest first, nullopt
// standing for drawing in place: a caller that can draw each and count the bytes
// keeps the shortest. The first is FindScroll's.
std::vector<std::optional<Scroll>> ScrollsWorthDrawing(const Looks& wanted, const Looks& shown, int rows, int columns);

}  // namespace vt
