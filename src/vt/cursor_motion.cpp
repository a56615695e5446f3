#include "vt/cursor_motion.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace vt {

namespace {

// A control sequence of a few bytes, built on the stack: a frame measures a move for
// every cell it draws.
class Sequence {
 public:
  Sequence() = default;
  explicit Sequence(std::string_view bytes) { Append(bytes); }

  void Append(std::string_view bytes) {
    for (const char byte : bytes) bytes_[size_++] = byte;
  }
  void AppendNumber(int number) {
    std::array<char, 8> digits;
    std::size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number > 0);
    while (count > 0) bytes_[size_++] = digits[--count];
  }
  // CSI `count` `final_byte`, the count left out where it is 1.
  void AppendCsi(int count, char final_byte) {
    Append("\x1b[");
    if (count != 1) AppendNumber(count);
    bytes_[size_++] = final_byte;
  }

  std::size_t size() const { return size_; }
  std::string_view view() const { return {bytes_.data(), size_}; }

 private:
  std::array<char, 32> bytes_;  // the longest move is "\r\x1b[79C\x1b[24B"
  std::uint8_t size_ = 0;
};

Sequence Absolute(pc::Position to) {
  Sequence move("\x1b[");
  if (to.row != 0 || to.column != 0) move.AppendNumber(to.row + 1);
  if (to.column != 0) {
    move.Append(";");
    move.AppendNumber(to.column + 1);
  }
  move.Append("H");
  return move;
}

// Within one column: a bare line feed (no output processing) or a reverse index for
// one row, else CUD or CUU.
void AppendVertical(int rows, Sequence& move) {
  if (rows == 1) {
    move.Append("\n");
  } else if (rows == -1) {
    move.Append("\x1bM");
  } else if (rows != 0) {
    move.AppendCsi(rows > 0 ? rows : -rows, rows > 0 ? 'B' : 'A');
  }
}

// Within one row, from column `from` to `to`: CUF, CUB, or a carriage return, then CUF.
Sequence Horizontal(int from, int to) {
  if (from == to) return {};
  Sequence home("\r");
  if (to > 0) home.AppendCsi(to, 'C');
  if (from == kPastEdge) return home;
  Sequence relative;
  relative.AppendCsi(to > from ? to - from : from - to, to > from ? 'C' : 'D');
  return home.size() < relative.size() ? home : relative;
}

Sequence Shortest(std::optional<pc::Position> from, pc::Position to) {
  if (from == to) return {};
  const Sequence absolute = Absolute(to);
  if (!from) return absolute;
  Sequence relative = Horizontal(from->column, to.column);
  AppendVertical(to.row - from->row, relative);
  return relative.size() < absolute.size() ? relative : absolute;
}

}  // namespace

std::string Csi(int count, char final_byte) {
  Sequence sequence;
  sequence.AppendCsi(count, final_byte);
  return std::string(sequence.view());
}

std::string CursorMove(std::optional<pc::Position> from, pc::Position to) {
  return std::string(Shortest(from, to).view());
}

std::size_t CursorMoveSize(std::optional<pc::Position> from, pc::Position to) { return Shortest(from, to).size(); }

void AppendCursorMove(std::optional<pc::Position> from, pc::Position to, std::string& out) {
  out += Shortest(from, to).view();
}

}  // namespace vt
