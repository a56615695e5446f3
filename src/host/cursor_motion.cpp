/*
 * Builds an absolute move, which works from anywhere, then lets each relative move that fits the
 * distance replace it if shorter. With an unknown start only the absolute move is possible.
 */
#include "host/cursor_motion.h"

namespace host {

namespace {
std::string Csi(int count, char final_byte) {
  // A missing count means 1, which saves a byte.
  return count == 1 ? std::string("\x1b[") + final_byte : "\x1b[" + std::to_string(count) + final_byte;
}

std::string Absolute(pc::Position to) {
  if (to.column == 0) return to.row == 0 ? "\x1b[H" : "\x1b[" + std::to_string(to.row + 1) + "H";
  return "\x1b[" + std::to_string(to.row + 1) + ";" + std::to_string(to.column + 1) + "H";
}

void KeepShorter(std::string candidate, std::string& best) {
  if (candidate.size() < best.size()) best = std::move(candidate);
}
}  // namespace

void AppendCursorMove(std::optional<pc::Position> from, pc::Position to, std::string& out) {
  if (from == to) return;
  std::string best = Absolute(to);
  if (from) {
    const int rows = to.row - from->row;
    const int columns = to.column - from->column;
    // From column 10 to 12 on row 4, ESC[2C takes 4 bytes against 7 for ESC[5;13H.
    if (rows == 0 && columns > 0) KeepShorter(Csi(columns, 'C'), best);
    if (rows == 0 && columns < 0) KeepShorter(Csi(-columns, 'D'), best);
    if (rows == 0 && to.column == 0) KeepShorter("\r", best);
    if (rows == 1 && to.column == 0) KeepShorter("\r\n", best);
    // Straight down in column 0, this one byte also beats the two of "\r\n".
    if (rows == 1 && columns == 0) KeepShorter("\n", best);  // no output processing: a bare line feed
    if (columns == 0 && rows > 0) KeepShorter(Csi(rows, 'B'), best);
    if (columns == 0 && rows < 0) KeepShorter(Csi(-rows, 'A'), best);
  }
  out += best;
}

}  // namespace host
