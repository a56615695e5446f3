#include "vt/cursor_motion.h"


namespace vt {

namespace {
std::string Absolute(pc::Position to) {
  if (to.column == 0) return to.row == 0 ? "\x1b[H" : "\x1b[" + std::to_string(to.row + 1) + "H";
  return "\x1b[" + std::to_string(to.row + 1) + ";" + std::to_string(to.column + 1) + "H";
}

// Within one column: a bare line feed (no output processing) or a reverse index for
// one row, else CUD or CUU.
std::string Vertical(int rows) {
  if (rows == 0) return "";
  if (rows == 1) return "\n";
  if (rows == -1) return "\x1bM";
  return rows > 0 ? Csi(rows, 'B') : Csi(-rows, 'A');
}

// Within one row, from column `from` to `to`: CUF, CUB, or a carriage return, then CUF.
std::string Horizontal(int from, int to) {
  if (from == to) return "";
  std::string home = "\r";
  if (to > 0) home += Csi(to, 'C');
  if (from == kPastEdge) return home;
  std::string relative = to > from ? Csi(to - from, 'C') : Csi(from - to, 'D');
  return home.size() < relative.size() ? home : relative;
}
}  // namespace

std::string Csi(int count, char final_byte) {
  std::string sequence = "\x1b[";
  if (count != 1) sequence += std::to_string(count);
  sequence += final_byte;
  return sequence;
}

std::string CursorMove(std::optional<pc::Position> from, pc::Position to) {
  if (from == to) return "";
  std::string best = Absolute(to);
  if (from) {
    std::string relative = Horizontal(from->column, to.column);
    relative += Vertical(to.row - from->row);
    if (relative.size() < best.size()) best = std::move(relative);
  }
  return best;
}

}  // namespace vt
