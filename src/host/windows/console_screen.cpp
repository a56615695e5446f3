#include "host/windows/console_screen.h"

#include <algorithm>
#include <string>

#include "pc/code_page_437.h"
#include "vt/size_notice.h"

namespace host {

namespace {
constexpr std::uint8_t kColourBits = 0x7F;

bool SameCell(const CHAR_INFO& a, const CHAR_INFO& b) {
  return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}
}  // namespace

CHAR_INFO ConsoleCellOf(pc::Cell cell) {
  CHAR_INFO out{};
  // NUL and 0xFF show as blank cells, as on every host.
  const char32_t glyph = cell.character == 0x00 || cell.character == 0xFF ? U' ' : pc::kCp437Glyphs[cell.character];
  out.Char.UnicodeChar = static_cast<WCHAR>(glyph);  // every CP437 glyph is in the BMP
  out.Attributes = static_cast<WORD>(cell.attribute & kColourBits);
  return out;
}

void ConsoleScreen::Resize(vt::WindowSize window) {
  window_ = window;
  known_ = false;
}

int ConsoleScreen::visible_rows() const { return std::clamp(window_.rows, 0, pc::Video::kRows); }
int ConsoleScreen::visible_columns() const { return std::clamp(window_.columns, 0, pc::Video::kColumns); }

void ConsoleScreen::Compose(const pc::Video& video, bool notice) {
  notice_ = notice && vt::TooSmall(window_) && visible_rows() > 0;
  std::transform(video.cells().begin(), video.cells().end(), composed_.begin(), ConsoleCellOf);
  if (!notice_) return;
  const std::string text = vt::SizeNoticeText(window_);
  const int row = visible_rows() - 1;
  for (int column = 0; column < pc::Video::kColumns; ++column) {
    const auto index = static_cast<std::size_t>(column);
    const char glyph = index < text.size() ? text[index] : ' ';
    composed_[row * pc::Video::kColumns + column] = ConsoleCellOf({static_cast<std::uint8_t>(glyph), vt::kSizeNoticeAttribute});
  }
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

bool ConsoleScreen::CursorShown(const pc::Video& video) const {
  const pc::Position at = video.cursor();
  const int usable_rows = visible_rows() - (notice_ ? 1 : 0);
  return video.cursor_visible() && at.row < usable_rows && at.column < visible_columns();
}

}  // namespace host
