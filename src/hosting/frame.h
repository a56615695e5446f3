// What a host draws of the machine's screen in a window of a given size, decided
// once for every host: the cells that fit at the top-left, the size notice in the
// last row where the window is too small, NUL and FFh already blanks, and the cursor
// with its place and the scan lines it covers, or none.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "pc/video.h"
#include "hosting/window_size.h"

namespace hosting {

// A blank of a frame is a space: NUL and FFh, which the PC's character generator
// draws as nothing, are spaces by then. Only its background shows.
constexpr bool IsBlank(std::uint8_t character) { return character == ' '; }
constexpr int Background(std::uint8_t attribute) { return (attribute >> 4) & 0x07; }

// Of the machine's rows and columns, how many a window of `window` shows.
constexpr int VisibleRows(WindowSize window) { return std::clamp(window.rows, 0, pc::Video::kRows); }
constexpr int VisibleColumns(WindowSize window) { return std::clamp(window.columns, 0, pc::Video::kColumns); }

// The cursor as the VGA shows it: in its cell, the block from `top_line` to
// `bottom_line` of the character's 16 scan lines.
struct ShownCursor {
  static constexpr int kScanLines = 16;
  pc::Position at;
  int top_line = 0;
  int bottom_line = kScanLines - 1;
  friend bool operator==(const ShownCursor&, const ShownCursor&) = default;
};

struct Frame {
  static constexpr int kCells = pc::Video::kColumns * pc::Video::kRows;

  std::array<pc::Cell, kCells> cells{};  // the screen, the notice in its row where there is one
  int rows = 0;                          // of them, what the window shows
  int columns = 0;
  bool notice = false;                   // the last shown row is the size notice
  std::optional<ShownCursor> cursor;     // nullopt: not shown (off, or outside the program's rows)
  int bells = 0;                         // BELs to ring with this frame

  const pc::Cell& at(int row, int column) const { return cells[row * pc::Video::kColumns + column]; }
};

// The cursor's scan lines as the VGA draws a shape set through the BIOS; nullopt
// where it shows none: switched off (bit 5 of the start line), or a start below its
// end.
std::optional<ShownCursor> CursorOf(const pc::Video& video);

// `with_notice`: false for the last frame, which leaves the screen to the shell.
Frame ComposeFrame(const pc::Video& video, WindowSize window, bool with_notice = true);

// Where the cursor is left for whatever runs after: at the machine's, inside the window.
pc::Position CursorToLeave(const pc::Video& video, WindowSize window);
// Of the rows the window shows, how many from the top down to the last that shows
// anything (a character, or a background other than black).
int RowsDrawn(const pc::Video& video, WindowSize window);

}  // namespace hosting
