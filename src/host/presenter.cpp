#include "host/presenter.h"

#include <algorithm>
#include <string_view>

#include "host/cursor_motion.h"
#include "host/glyphs.h"

namespace host {

namespace {
constexpr std::string_view kBeginUpdate = "\x1b[?2026h";  // the terminal holds the frame back...
constexpr std::string_view kEndUpdate = "\x1b[?2026l";    // ...and shows it whole
constexpr std::string_view kAutowrapOff = "\x1b[?7l";
constexpr std::string_view kAutowrapOn = "\x1b[?7h";
constexpr std::string_view kCursorHidden = "\x1b[?25l";
constexpr std::string_view kCursorShown = "\x1b[?25h";

std::string NoticeText(WindowSize size) {
  return "Window " + std::to_string(size.columns) + " x " + std::to_string(size.rows) + " is too small: needs " +
         std::to_string(Presenter::kSmallest.columns) + " x " + std::to_string(Presenter::kSmallest.rows);
}
}  // namespace

int Presenter::visible_rows() const { return std::clamp(size_.rows, 0, pc::Video::kRows); }
int Presenter::visible_columns() const { return std::clamp(size_.columns, 0, pc::Video::kColumns); }

bool Presenter::too_small() const { return size_.columns < kSmallest.columns || size_.rows < kSmallest.rows; }

void Presenter::Resize(WindowSize size) {
  if (size == size_) return;
  size_ = size;
  clear_pending_ = true;
}

bool Presenter::Drawn(const pc::Video& video) {
  static const pc::Video kUntouched;
  return video.cells() != kUntouched.cells() || video.cursor() != kUntouched.cursor() ||
         video.cursor_shape() != kUntouched.cursor_shape() || video.palette_loads() != 0;
}

pc::Cell Presenter::Wanted(const pc::Video& video, int row, int column, bool notice) const {
  if (notice && row == visible_rows() - 1) {
    const std::string text = NoticeText(size_);
    const auto index = static_cast<std::size_t>(column);
    return {static_cast<std::uint8_t>(index < text.size() ? text[index] : ' '), kNoticeAttribute};
  }
  return video.at(row, column);
}

void Presenter::Acquire(std::string& out) {
  pen_.Reset(out);
  out += kAutowrapOff;
  // Line feeds on the bottom row push everything shown so far into the scrollback.
  AppendCursorMove(std::nullopt, {size_.rows - 1, 0}, out);
  out.append(static_cast<std::size_t>(size_.rows), '\n');
  cursor_ = pc::Position{size_.rows - 1, 0};
  cursor_shown_.reset();
  for (Shown& cell : shown_) cell.known = false;
  acquired_ = true;
  clear_pending_ = false;
}

void Presenter::ClearWindow(std::string& out) {
  pen_.Reset(out);  // the cleared window takes the terminal's own background
  out += "\x1b[2J";
  for (Shown& cell : shown_) cell.known = false;
  clear_pending_ = false;
}

void Presenter::DrawCell(int row, int column, pc::Cell cell, std::string& out) {
  AppendCursorMove(cursor_, {row, column}, out);
  pen_.Select(cell.attribute, out);
  out += kUtf8Glyphs[cell.character].view();
  shown_[row * pc::Video::kColumns + column] = {cell, true};
  // In the window's last column the cursor stays, or waits to wrap: not worth tracking.
  if (column + 1 < size_.columns) {
    cursor_ = pc::Position{row, column + 1};
  } else {
    cursor_.reset();
  }
}

int Presenter::CellsToDraw(const pc::Video& video, int row, int shown_row, bool notice) const {
  int cells = 0;
  for (int column = 0; column < visible_columns(); ++column) {
    const Shown& shown = shown_[shown_row * pc::Video::kColumns + column];
    cells += !shown.known || shown.cell != Wanted(video, row, column, notice);
  }
  return cells;
}

// The shift of the changed rows that leaves the fewest cells to draw, when that
// beats drawing them in place by more than the scroll costs: a document scrolled
// by a line costs one row, not all of them.
std::optional<Presenter::Scroll> Presenter::FindScroll(const pc::Video& video, bool notice) const {
  constexpr int kScrollCost = 8;  // the region, the moves and the reset, counted in cells
  const int rows = visible_rows() - (notice ? 1 : 0);
  int top = 0;
  while (top < rows && CellsToDraw(video, top, top, notice) == 0) ++top;
  int bottom = rows - 1;
  while (bottom > top && CellsToDraw(video, bottom, bottom, notice) == 0) --bottom;
  int in_place = 0;
  for (int row = top; row <= bottom; ++row) in_place += CellsToDraw(video, row, row, notice);
  std::optional<Scroll> best;
  int best_cost = in_place - kScrollCost;
  for (int shift = -(bottom - top - 1); shift <= bottom - top - 1; ++shift) {
    if (shift == 0) continue;
    int cost = 0;
    for (int row = top; row <= bottom && cost < best_cost; ++row) {
      const int from = row + shift;
      cost += from >= top && from <= bottom ? CellsToDraw(video, row, from, notice) : visible_columns();
    }
    if (cost < best_cost) {
      best_cost = cost;
      best = Scroll{top, bottom, shift};
    }
  }
  return best;
}

void Presenter::ApplyScroll(const Scroll& scroll, std::string& out) {
  const int lines = scroll.shift > 0 ? scroll.shift : -scroll.shift;
  out += "\x1b[" + std::to_string(scroll.top + 1) + ";" + std::to_string(scroll.bottom + 1) + "r";
  // A line feed on the region's last row moves it up, a reverse index on its first down.
  AppendCursorMove(std::nullopt, {scroll.shift > 0 ? scroll.bottom : scroll.top, 0}, out);
  for (int i = 0; i < lines; ++i) out += scroll.shift > 0 ? "\n" : "\x1bM";
  out += "\x1b[r";
  cursor_.reset();
  constexpr int kWidth = pc::Video::kColumns;
  std::array<Shown, kWidth * pc::Video::kRows> moved = shown_;
  for (int row = scroll.top; row <= scroll.bottom; ++row) {
    const int from = row + scroll.shift;
    for (int column = 0; column < kWidth; ++column)
      moved[row * kWidth + column] = from >= scroll.top && from <= scroll.bottom ? shown_[from * kWidth + column] : Shown{};
  }
  shown_ = moved;
}

void Presenter::DrawCells(const pc::Video& video, bool notice, std::string& out) {
  for (int row = 0; row < visible_rows(); ++row) {
    for (int column = 0; column < visible_columns(); ++column) {
      const pc::Cell wanted = Wanted(video, row, column, notice);
      const Shown& shown = shown_[row * pc::Video::kColumns + column];
      if (!shown.known || shown.cell != wanted) DrawCell(row, column, wanted, out);
    }
  }
}

void Presenter::ShowCursor(bool shown, std::string& out) {
  if (cursor_shown_ == shown) return;
  out += shown ? kCursorShown : kCursorHidden;
  cursor_shown_ = shown;
}

void Presenter::PlaceCursor(const pc::Video& video, bool notice, std::string& out) {
  const pc::Position at = video.cursor();
  const int usable_rows = visible_rows() - (notice ? 1 : 0);
  const bool inside = at.row < usable_rows && at.column < visible_columns();
  const bool shown = video.cursor_visible() && inside;
  if (shown) {
    AppendCursorMove(cursor_, at, out);
    cursor_ = at;
  }
  ShowCursor(shown, out);
}

void Presenter::Compose(const pc::Video& video, bool notice, std::string& out) {
  if (!acquired_) Acquire(out);
  if (clear_pending_) ClearWindow(out);
  if (const auto scroll = FindScroll(video, notice)) ApplyScroll(*scroll, out);
  DrawCells(video, notice, out);
  PlaceCursor(video, notice, out);
}

void Presenter::Frame(const pc::Video& video, std::string& out) {
  if (!acquired_ && !Drawn(video)) return;
  std::string frame;
  Compose(video, too_small(), frame);
  if (frame.empty()) return;
  out += kBeginUpdate;
  out += frame;
  out += kEndUpdate;
}

void Presenter::Leave(const pc::Video& video, std::uint8_t rendition, std::string& out) {
  if (!acquired_ && !Drawn(video)) return;
  out += kBeginUpdate;
  Compose(video, /*notice=*/false, out);
  const pc::Position at = video.cursor();
  AppendCursorMove(cursor_, {std::min(at.row, visible_rows() - 1), std::min(at.column, visible_columns() - 1)}, out);
  cursor_.reset();
  ShowCursor(true, out);
  out += kAutowrapOn;
  pen_.Select(rendition, out);
  out += kEndUpdate;
  acquired_ = false;
}

}  // namespace host
