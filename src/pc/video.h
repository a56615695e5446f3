// The colour text display of the PC: the 80 x 25 cell buffer at B800h, the one
// hardware cursor, and the video BIOS services (interrupt 10h) the program uses.
// Coordinates here are the BIOS's: counted from 0.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;  // bits 0-3 foreground, 4-6 background, 7 blink
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct Position {
  int row = 0;
  int column = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

// Scan lines of the cursor block; bit 5 of `start` switches the cursor off.
struct CursorShape {
  std::uint8_t start = 6;
  std::uint8_t end = 7;
  friend bool operator==(const CursorShape&, const CursorShape&) = default;
};

class Video {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  // 0Fh get video mode: the columns of the one mode, 80 x 25 colour text.
  int columns() const { return kColumns; }
  // AX = 1130h get font information: DL is the number of rows minus 1.
  int rows_minus_one() const { return kRows - 1; }

  // 01h set cursor shape.
  void SetCursorShape(CursorShape shape) { shape_ = shape; }
  // 02h set cursor position; a position off the screen is clamped onto it.
  void SetCursorPosition(Position position);
  // 03h read cursor position and shape.
  Position cursor() const { return cursor_; }
  CursorShape cursor_shape() const { return shape_; }
  bool cursor_visible() const { return (shape_.start & 0x20) == 0; }

  // 06h scroll window up: `lines` rows up inside the window (0 blanks it whole),
  // the rows brought in filled with spaces in `fill`. Corners are clamped.
  void ScrollUp(int lines, Position top_left, Position bottom_right, std::uint8_t fill);
  // 09h write character and attribute `count` times from the cursor, which stays;
  // the run stops at the end of the screen.
  void WriteCharacterAndAttribute(std::uint8_t character, std::uint8_t attribute, int count);
  // AX = 1002h set all palette registers: the default text palette, border 0.
  void LoadDefaultPalette() { ++palette_loads_; }
  int palette_loads() const { return palette_loads_; }

  // The text buffer itself, for direct stores and for whoever shows the screen.
  Cell& at(int row, int column) { return cells_[row * kColumns + column]; }
  const Cell& at(int row, int column) const { return cells_[row * kColumns + column]; }
  const std::array<Cell, kColumns * kRows>& cells() const { return cells_; }

  // Whether anything has changed since power-on. Until then a host leaves the real
  // screen as it was: a program that ends before it draws leaves no trace.
  bool touched() const;

 private:
  std::array<Cell, kColumns * kRows> cells_{};
  Position cursor_{};
  CursorShape shape_{};
  int palette_loads_ = 0;  // how often the palette was reset
};

}  // namespace pc
