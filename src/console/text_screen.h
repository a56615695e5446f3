// The direct text-screen operations: clear, foreground colour, cursor placement and
// writing a line into the cells, with a print position of their own that does not
// follow the console driver's output. Coordinates are 1-based.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/standard_handles.h"
#include "pc/machine.h"

namespace console {

class TextScreen {
 public:
  // Records the start state: the screen's columns and rows, and the cursor shape to
  // give back at the end. Output goes to the screen unless the start-up found
  // handle 1 redirected.
  TextScreen(pc::Machine& machine, const StandardHandles& handles);

  void ClearScreen();
  void SetForeground(int n);
  void Locate(int row, int column);
  void PrintLine(std::string_view text);
  // The screen step of the end: cells kept, cursor at the print position, shown.
  void RestoreAtEnd();

  int print_row() const { return row_; }
  int print_column() const { return column_; }
  std::uint8_t attribute() const { return attribute_; }

 private:
  static constexpr pc::CursorShape kHiddenCursor{0x27, 0x07};

  int scrolling_rows() const { return rows_ - 1; }  // the last row lies outside the scrolling area

  void LineEnd();
  void MoveCursorToPrintPosition();

  pc::Machine& machine_;
  const bool stdout_is_console_;     // else PrintLine goes to standard output
  const int columns_;                // of the video mode found at start
  const int rows_;
  const pc::CursorShape start_shape_;
  int row_ = 1;                      // print position, 1..25
  int column_ = 1;                   // 1..81; 81: the row is full
  std::uint8_t attribute_ = 0x07;    // for every cell written, cleared or scrolled in
  bool palette_loaded_ = false;      // the first clear resets the palette
};

}  // namespace console
