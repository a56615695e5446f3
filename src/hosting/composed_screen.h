// What a host shows of the machine's screen in a window of a given size, decided
// once for every host: the cells that fit at the top-left, the size notice in the
// last row where the window is too small, NUL and FFh as blanks, and whether the
// cursor is shown.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "pc/video.h"
#include "hosting/window_size.h"

namespace hosting {

// NUL and FFh show as blanks, as the PC's character generator draws them.
constexpr bool IsBlank(std::uint8_t character) { return character == ' ' || character == 0x00 || character == 0xFF; }
constexpr int Background(std::uint8_t attribute) { return (attribute >> 4) & 0x07; }

// Of the machine's rows and columns, how many a window of `window` shows.
constexpr int VisibleRows(WindowSize window) { return std::clamp(window.rows, 0, pc::Video::kRows); }
constexpr int VisibleColumns(WindowSize window) { return std::clamp(window.columns, 0, pc::Video::kColumns); }

struct ComposedScreen {
  static constexpr int kCells = pc::Video::kColumns * pc::Video::kRows;

  std::array<pc::Cell, kCells> cells{};  // the screen, the notice in its row where there is one
  int rows = 0;                          // of them, what the window shows
  int columns = 0;
  bool notice = false;                   // the last shown row is the size notice
  bool cursor_shown = false;             // visible, and inside the rows the program owns
  pc::Position cursor{};

  const pc::Cell& at(int row, int column) const { return cells[row * pc::Video::kColumns + column]; }
};

// `with_notice`: false for the last frame, which leaves the screen to the shell.
ComposedScreen ComposeScreen(const pc::Video& video, WindowSize window, bool with_notice = true);

}  // namespace hosting
