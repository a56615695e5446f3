// Moving the terminal's cursor with the fewest bytes. Positions are 0-based; the
// cursor and its target always lie inside the window and the scrolling region is the
// whole window, so a line feed or a reverse index never scrolls it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "pc/video.h"

namespace vt {

// The column of a cursor that a glyph in the window's last column left: autowrap is
// off, yet terminals differ in where they keep it (most in that column, some past
// the edge, where they drop what comes next), so only a carriage return or an
// absolute move starts from it.
inline constexpr int kPastEdge = -1;

// The shortest sequence from `from` (nullopt: where the cursor is is not known) to
// `to`; empty when they are the same.
std::string CursorMove(std::optional<pc::Position> from, pc::Position to);
std::size_t CursorMoveSize(std::optional<pc::Position> from, pc::Position to);
void AppendCursorMove(std::optional<pc::Position> from, pc::Position to, std::string& out);

// CSI `count` `final_byte`, the count left out where it is 1.
std::string Csi(int count, char final_byte);
// Its length, for a count of 1 or more.
constexpr std::size_t CsiSize(int count) {
  std::size_t digits = 0;
  for (int rest = count; count != 1 && rest > 0; rest /= 10) ++digits;
  return 3 + digits;
}

}  // namespace vt
