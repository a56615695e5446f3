/*
 * Turns a frame into console cells and finds the rows to write. Compose fills one buffer;
 * TakeChanges compares it with the copy kept from its previous call, then replaces that copy, so
 * Compose comes first.
 */
#include "host/windows/console_screen.h"

#include <algorithm>

#include "pc/code_page_437.h"

namespace host {

namespace {
constexpr std::uint8_t kColourBits = 0x7F;

bool SameCell(const CHAR_INFO& a, const CHAR_INFO& b) {
  return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}
}  // namespace

CHAR_INFO ConsoleCellOf(pc::Cell cell) {
  CHAR_INFO out{};
  out.Char.UnicodeChar = static_cast<WCHAR>(pc::kCp437Glyphs[cell.character]);  // every CP437 glyph is in the BMP
  out.Attributes = static_cast<WORD>(cell.attribute & kColourBits);
  return out;
}

void ConsoleScreen::Resize(hosting::WindowSize window) {
  window_ = window;
  known_ = false;
}

int ConsoleScreen::visible_rows() const { return hosting::VisibleRows(window_); }
int ConsoleScreen::visible_columns() const { return hosting::VisibleColumns(window_); }

void ConsoleScreen::Compose(const hosting::Frame& frame) {
  std::transform(frame.cells.begin(), frame.cells.end(), composed_.begin(), ConsoleCellOf);
}

bool ConsoleScreen::RowShown(int row) const {
  const auto begin = composed_.begin() + row * pc::Video::kColumns;
  // Columns past the window's right edge are not compared: a change only there draws nothing.
  return std::equal(begin, begin + visible_columns(), shown_.begin() + row * pc::Video::kColumns, SameCell);
}

std::vector<ConsoleScreen::Rows> ConsoleScreen::TakeChanges() {
  std::vector<Rows> runs;
  for (int row = 0; row < visible_rows(); ++row) {
    if (known_ && RowShown(row)) continue;
    // Adjacent rows join one run: changed rows 3, 4 and 7 give {3, 2} and {7, 1}.
    if (!runs.empty() && runs.back().first + runs.back().count == row) {
      ++runs.back().count;
    } else {
      runs.push_back({row, 1});
    }
  }
  // Copies undrawn cells outside the window too; Resize clears known_, so a larger window does not
  // rely on them.
  shown_ = composed_;
  known_ = true;
  return runs;
}

}  // namespace host
