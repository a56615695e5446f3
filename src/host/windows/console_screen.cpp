#include "host/windows/console_screen.h"

#include <algorithm>

#include "pc/code_page_437.h"
#include "hosting/composed_screen.h"

namespace host {

namespace {
constexpr std::uint8_t kColourBits = 0x7F;

bool SameCell(const CHAR_INFO& a, const CHAR_INFO& b) {
  return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}
}  // namespace

CHAR_INFO ConsoleCellOf(pc::Cell cell) {
  CHAR_INFO out{};
  const char32_t glyph = hosting::IsBlank(cell.character) ? U' ' : pc::kCp437Glyphs[cell.character];
  out.Char.UnicodeChar = static_cast<WCHAR>(glyph);  // every CP437 glyph is in the BMP
  out.Attributes = static_cast<WORD>(cell.attribute & kColourBits);
  return out;
}

void ConsoleScreen::Resize(hosting::WindowSize window) {
  window_ = window;
  known_ = false;
}

int ConsoleScreen::visible_rows() const { return hosting::VisibleRows(window_); }
int ConsoleScreen::visible_columns() const { return hosting::VisibleColumns(window_); }

void ConsoleScreen::Compose(const pc::Video& video, bool notice) {
  const hosting::ComposedScreen screen = hosting::ComposeScreen(video, window_, notice);
  std::transform(screen.cells.begin(), screen.cells.end(), composed_.begin(), ConsoleCellOf);
  cursor_shown_ = screen.cursor_shown;
}

bool ConsoleScreen::RowShown(int row) const {
  const auto begin = composed_.begin() + row * pc::Video::kColumns;
  return std::equal(begin, begin + visible_columns(), shown_.begin() + row * pc::Video::kColumns, SameCell);
}

std::vector<ConsoleScreen::Rows> ConsoleScreen::TakeChanges() {
  std::vector<Rows> runs;
  for (int row = 0; row < visible_rows(); ++row) {
    if (known_ && RowShown(row)) continue;
    if (!runs.empty() && runs.back().first + runs.back().count == row) {
      ++runs.back().count;
    } else {
      runs.push_back({row, 1});
    }
  }
  shown_ = composed_;
  known_ = true;
  return runs;
}

}  // namespace host
