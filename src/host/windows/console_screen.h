// The machine's 80 x 25 cells as the Windows console holds them, at the top-left of
// its window: what each cell of a frame (hosting/frame.h) becomes, and which rows
// differ from what the console shows.
#pragma once

#include <array>
#include <vector>
#include <windows.h>

#include "hosting/frame.h"
#include "hosting/window_size.h"
#include "pc/video.h"

namespace host {

// A cell as the console stores it: the glyph as UTF-16, the attribute's bits 0-6
// as they are (the console's colour bits are the PC's). Bit 7, blink on the PC, is
// BACKGROUND_INTENSITY here: it is dropped, and a blinking cell shows steadily.
CHAR_INFO ConsoleCellOf(pc::Cell cell);

class ConsoleScreen {
 public:
  struct Rows {
    int first = 0;
    int count = 0;
    friend bool operator==(const Rows&, const Rows&) = default;
  };

  explicit ConsoleScreen(hosting::WindowSize window = {}) : window_(window) {}

  // The window has a new size, or the console shows something else there: every
  // row is drawn anew.
  void Resize(hosting::WindowSize window);
  void Forget() { known_ = false; }

  // The frame the console is to show, composed for the window.
  void Compose(const hosting::Frame& frame);
  // The runs of composed rows that the console does not show yet; from now on they
  // count as shown.
  std::vector<Rows> TakeChanges();

  // The composed cells, 80 x 25; only visible_rows() x visible_columns() are drawn.
  const CHAR_INFO* cells() const { return composed_.data(); }
  int visible_rows() const;
  int visible_columns() const;

 private:
  static constexpr int kCells = pc::Video::kColumns * pc::Video::kRows;
  bool RowShown(int row) const;

  hosting::WindowSize window_;
  bool known_ = false;  // shown_ is what the console shows
  std::array<CHAR_INFO, kCells> composed_{};
  std::array<CHAR_INFO, kCells> shown_{};
};

}  // namespace host
