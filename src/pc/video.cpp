/*
 * Carries out the video services on the cell array in memory. Positions are clamped on entry, so
 * the cursor always indexes a valid cell.
 */
#include "pc/video.h"

#include <algorithm>

namespace pc {

namespace {
Position Clamped(Position p) {
  return {std::clamp(p.row, 0, Video::kRows - 1), std::clamp(p.column, 0, Video::kColumns - 1)};
}
}  // namespace

void Video::SetCursorPosition(Position position) { cursor_ = Clamped(position); }

bool Video::touched() const {
  // Compared by value: a cursor moved and put back leaves this false, but one palette load makes
  // it true for good.
  static const Video kAtPowerOn;
  return cells_ != kAtPowerOn.cells_ || cursor_ != kAtPowerOn.cursor_ || shape_ != kAtPowerOn.shape_ ||
         palette_loads_ != 0;
}

void Video::ScrollUp(int lines, Position top_left, Position bottom_right, std::uint8_t fill) {
  const Position top = Clamped(top_left);
  const Position bottom = Clamped(bottom_right);
  if (top.row > bottom.row || top.column > bottom.column) return;
  const int height = bottom.row - top.row + 1;
  if (lines <= 0 || lines > height) lines = height;
  // Runs downwards because each row copies from a lower one not yet overwritten.
  for (int row = top.row; row <= bottom.row; ++row) {
    const int source = row + lines;
    for (int column = top.column; column <= bottom.column; ++column)
      at(row, column) = source <= bottom.row ? at(source, column) : Cell{' ', fill};
  }
}

void Video::WriteCharacterAndAttribute(std::uint8_t character, std::uint8_t attribute, int count) {
  const int first = cursor_.row * kColumns + cursor_.column;
  // From row 24, column 78, first is 1998, so a count of 5 writes only two cells.
  const int last = std::min(first + std::max(count, 0), kColumns * kRows);
  for (int i = first; i < last; ++i) cells_[i] = Cell{character, attribute};
}

}  // namespace pc
