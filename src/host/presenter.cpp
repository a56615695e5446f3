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

bool IsBlank(std::uint8_t character) { return kUtf8Glyphs[character].view() == " "; }
int Background(std::uint8_t attribute) { return (attribute >> 4) & 0x07; }

// Whether a person sees `wanted` where the terminal shows `shown`: a blank shows
// only its background.
bool Looks(pc::Cell shown, pc::Cell wanted) {
  if (IsBlank(wanted.character) && IsBlank(shown.character)) return Background(shown.attribute) == Background(wanted.attribute);
  return shown == wanted;
}

std::string NoticeText(WindowSize size) {
  return "Window " + std::to_string(size.columns) + " x " + std::to_string(size.rows) + " is too small: needs " +
         std::to_string(Presenter::kSmallest.columns) + " x " + std::to_string(Presenter::kSmallest.rows);
}
}  // namespace

int Presenter::visible_rows() const { return std::clamp(size_.rows, 0, pc::Video::kRows); }
int Presenter::visible_columns() const { return std::clamp(size_.columns, 0, pc::Video::kColumns); }

bool Presenter::too_small() const { return size_.columns < kSmallest.columns || size_.rows < kSmallest.rows; }
bool Presenter::fits_screen() const { return size_.columns <= pc::Video::kColumns && size_.rows <= pc::Video::kRows; }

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

// Under xterm's background colour erase, a cell that is erased or scrolled in is a
// blank in the pen's background; in the terminal's own colours it matches no cell.
Presenter::Shown Presenter::Blank() const {
  const std::optional<std::uint8_t> pen = pen_.attribute();
  if (!pen) return {};
  return {{' ', *pen}, true};
}

// Before the terminal erases rows top..bottom, the pen takes the background most of
// their blanks want, so that those need no drawing.
void Presenter::PrepareBlanks(const pc::Video& video, bool notice, int top, int bottom, std::string& out) {
  constexpr int kBlanksWorthAPen = 8;
  std::array<int, 8> count{};
  std::array<std::uint8_t, 8> example{};
  for (int row = top; row <= bottom; ++row) {
    for (int column = 0; column < visible_columns(); ++column) {
      const pc::Cell wanted = Wanted(video, row, column, notice);
      if (!IsBlank(wanted.character)) continue;
      if (count[Background(wanted.attribute)]++ == 0) example[Background(wanted.attribute)] = wanted.attribute;
    }
  }
  const auto most = static_cast<std::size_t>(std::max_element(count.begin(), count.end()) - count.begin());
  if (count[most] < kBlanksWorthAPen) return;
  const std::optional<std::uint8_t> pen = pen_.attribute();
  if (!pen || Background(*pen) != static_cast<int>(most)) pen_.Select(example[most], out);
}

void Presenter::Acquire(const pc::Video& video, bool notice, std::string& out) {
  pen_.Forget();
  // A window larger than the screen keeps its own colour around the screen.
  if (fits_screen()) PrepareBlanks(video, notice, 0, visible_rows() - 1, out);
  if (!pen_.attribute()) pen_.Reset(out);
  out += kAutowrapOff;
  // Line feeds on the bottom row push everything shown so far into the scrollback.
  AppendCursorMove(std::nullopt, {size_.rows - 1, 0}, out);
  out.append(static_cast<std::size_t>(size_.rows), '\n');
  cursor_ = pc::Position{size_.rows - 1, 0};
  cursor_shown_.reset();
  shown_.fill(Blank());
  acquired_ = true;
  clear_pending_ = false;
}

void Presenter::ClearWindow(const pc::Video& video, bool notice, std::string& out) {
  if (fits_screen()) {
    PrepareBlanks(video, notice, 0, visible_rows() - 1, out);
  } else {
    pen_.Reset(out);  // the window around the screen takes the terminal's own background
  }
  out += "\x1b[2J";
  shown_.fill(Blank());
  clear_pending_ = false;
}

int Presenter::DrawingCost(const pc::Video& video, int row, int shown_row, bool notice, int blank_background) const {
  constexpr int kErasedRunCost = 6;  // an erase and the move past it
  int cost = 0;
  int blanks = 0;  // a run of blanks to draw, erased when long
  for (int column = 0; column < visible_columns(); ++column) {
    const pc::Cell wanted = Wanted(video, row, column, notice);
    bool needed;
    if (shown_row < 0) {
      needed = !IsBlank(wanted.character) || Background(wanted.attribute) != blank_background;
    } else {
      const Shown& shown = shown_[shown_row * pc::Video::kColumns + column];
      needed = !shown.known || !Looks(shown.cell, wanted);
    }
    if (needed && IsBlank(wanted.character)) {
      ++blanks;
      continue;
    }
    cost += std::min(blanks, kErasedRunCost) + (needed ? 1 : 0);
    blanks = 0;
  }
  return cost + std::min(blanks, kErasedRunCost);
}

// The shift of the changed rows that leaves the least to draw, when that
// beats drawing them in place by more than the scroll costs: a document scrolled
// by a line costs one row, not all of them, and a shift by all the rows erases them.
std::optional<Presenter::Scroll> Presenter::FindScroll(const pc::Video& video, bool notice) const {
  constexpr int kScrollCost = 12;  // the region, the scroll, the reset and a move, counted in cells
  const int rows = visible_rows() - (notice ? 1 : 0);
  int top = 0;
  while (top < rows && DrawingCost(video, top, top, notice, -1) == 0) ++top;
  int bottom = rows - 1;
  while (bottom > top && DrawingCost(video, bottom, bottom, notice, -1) == 0) --bottom;
  int in_place = 0;
  for (int row = top; row <= bottom; ++row) in_place += DrawingCost(video, row, row, notice, -1);
  // Rows scrolled in are blanks of the background PrepareBlanks chooses, most likely
  // the one most blanks of the region want.
  std::array<int, 8> blanks{};
  for (int row = top; row <= bottom; ++row)
    for (int column = 0; column < visible_columns(); ++column) {
      const pc::Cell wanted = Wanted(video, row, column, notice);
      if (IsBlank(wanted.character)) ++blanks[Background(wanted.attribute)];
    }
  const int blank_background = static_cast<int>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
  std::optional<Scroll> best;
  int best_cost = in_place - kScrollCost;
  const int height = bottom - top + 1;
  for (int shift = -height; shift <= height; ++shift) {
    if (shift == 0) continue;
    int cost = 0;
    for (int row = top; row <= bottom && cost < best_cost; ++row) {
      const int from = row + shift;
      const bool kept = from >= top && from <= bottom;
      cost += DrawingCost(video, row, kept ? from : -1, notice, blank_background);
    }
    if (cost < best_cost) {
      best_cost = cost;
      best = Scroll{top, bottom, shift};
    }
  }
  return best;
}

void Presenter::ApplyScroll(const pc::Video& video, bool notice, const Scroll& scroll, std::string& out) {
  const int lines = scroll.shift > 0 ? scroll.shift : -scroll.shift;
  const int first_new = scroll.shift > 0 ? scroll.bottom - lines + 1 : scroll.top;
  if (size_.columns > pc::Video::kColumns) {
    pen_.Reset(out);  // the rows scroll right of the screen too: there they keep the terminal's colour
  } else {
    PrepareBlanks(video, notice, first_new, first_new + lines - 1, out);
  }
  out += "\x1b[" + std::to_string(scroll.top + 1) + ";" + std::to_string(scroll.bottom + 1) + "r";
  out += Csi(lines, scroll.shift > 0 ? 'S' : 'T');
  out += "\x1b[r";  // the whole window again, and the cursor home
  cursor_ = pc::Position{0, 0};
  constexpr int kWidth = pc::Video::kColumns;
  std::array<Shown, kWidth * pc::Video::kRows> moved = shown_;
  const Shown blank = Blank();
  for (int row = scroll.top; row <= scroll.bottom; ++row) {
    const int from = row + scroll.shift;
    for (int column = 0; column < kWidth; ++column)
      moved[row * kWidth + column] = from >= scroll.top && from <= scroll.bottom ? shown_[from * kWidth + column] : blank;
  }
  shown_ = moved;
}

Presenter::BlankRun Presenter::FindBlankRun(const pc::Video& video, int row, int begin, bool notice) const {
  const int background = Background(Wanted(video, row, begin, notice).attribute);
  BlankRun run{begin, false};
  int column = begin;
  for (; column < visible_columns(); ++column) {
    const pc::Cell wanted = Wanted(video, row, column, notice);
    if (!IsBlank(wanted.character) || Background(wanted.attribute) != background) break;
    const Shown& shown = shown_[row * pc::Video::kColumns + column];
    if (!shown.known || !Looks(shown.cell, wanted)) run.end = column + 1;
  }
  run.to_row_end = column == visible_columns();
  return run;
}

// Erases the run instead of writing its spaces where that is shorter: ECH, or EL
// where the run reaches the window's right edge.
bool Presenter::EraseRun(const pc::Video& video, bool notice, int row, int begin, const BlankRun& run,
                         std::uint8_t attribute, std::string& out) {
  const int count = run.end - begin;
  const bool to_edge = run.to_row_end && visible_columns() == size_.columns;
  const std::string erase = to_edge ? "\x1b[K" : Csi(count, 'X');
  const std::size_t past = to_edge ? 0 : Csi(count, 'C').size();  // the erase leaves the cursor
  if (erase.size() + past >= static_cast<std::size_t>(count)) return false;
  MoveTo(video, notice, {row, begin}, out);
  const std::optional<std::uint8_t> pen = pen_.attribute();
  if (!pen || Background(*pen) != Background(attribute)) pen_.Select(attribute, out);
  out += erase;
  const Shown blank = Blank();
  for (int column = begin; column < (to_edge ? size_.columns : run.end); ++column) shown(row, column) = blank;
  return true;
}

// The bytes that redraw cells begin..end-1 of `row`, which the terminal shows as
// wanted already, in the pen as it is; empty where the pen cannot draw them all.
std::string Presenter::Rewrite(const pc::Video& video, bool notice, int row, int begin, int end) const {
  const std::optional<std::uint8_t> pen = pen_.attribute();
  if (!pen) return "";
  std::string bytes;
  for (int column = begin; column < end; ++column) {
    const pc::Cell wanted = Wanted(video, row, column, notice);
    if (IsBlank(wanted.character) && Background(wanted.attribute) == Background(*pen)) {
      bytes += ' ';
    } else if (wanted.attribute == *pen) {
      bytes += kUtf8Glyphs[wanted.character].view();
    } else {
      return "";
    }
  }
  return bytes;
}

// A move forward along the row may be shorter as the cells passed over, written again.
void Presenter::MoveTo(const pc::Video& video, bool notice, pc::Position to, std::string& out) {
  std::string move = CursorMove(cursor_, to);
  if (cursor_ && cursor_->row == to.row && cursor_->column < to.column && move.size() > 1) {
    std::string rewrite = Rewrite(video, notice, to.row, cursor_->column, to.column);
    if (!rewrite.empty() && rewrite.size() < move.size()) move = std::move(rewrite);
  }
  out += move;
  cursor_ = to;
}

void Presenter::DrawCell(int row, int column, pc::Cell cell, std::string& out) {
  const std::optional<std::uint8_t> pen = pen_.attribute();
  if (IsBlank(cell.character) && pen && Background(*pen) == Background(cell.attribute)) {
    out += ' ';  // a blank needs only its background
    shown(row, column) = {{' ', *pen}, true};
  } else {
    pen_.Select(cell.attribute, out);
    out += kUtf8Glyphs[cell.character].view();
    shown(row, column) = {cell, true};
  }
  // Autowrap is off: in the window's last column the cursor stays.
  cursor_ = pc::Position{row, std::min(column + 1, size_.columns - 1)};
}

void Presenter::DrawRow(const pc::Video& video, int row, bool notice, std::string& out) {
  int column = 0;
  while (column < visible_columns()) {
    const pc::Cell wanted = Wanted(video, row, column, notice);
    const Shown& now = shown(row, column);
    if (now.known && Looks(now.cell, wanted)) {
      ++column;
      continue;
    }
    if (IsBlank(wanted.character)) {
      const BlankRun run = FindBlankRun(video, row, column, notice);
      if (EraseRun(video, notice, row, column, run, wanted.attribute, out)) {
        column = run.end;
        continue;
      }
    }
    MoveTo(video, notice, {row, column}, out);
    DrawCell(row, column, wanted, out);
    ++column;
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
  if (!acquired_) Acquire(video, notice, out);
  if (clear_pending_) ClearWindow(video, notice, out);
  if (const auto scroll = FindScroll(video, notice)) ApplyScroll(video, notice, *scroll, out);
  for (int row = 0; row < visible_rows(); ++row) DrawRow(video, row, notice, out);
  PlaceCursor(video, notice, out);
}

void Presenter::Frame(const pc::Video& video, std::string& out) {
  if (!acquired_ && !Drawn(video)) return;
  std::string frame;
  Compose(video, too_small(), frame);
  if (frame.empty()) return;
  if (wraps()) out += kBeginUpdate;
  out += frame;
  if (wraps()) out += kEndUpdate;
}

void Presenter::Leave(const pc::Video& video, std::uint8_t rendition, std::string& out) {
  if (!acquired_ && !Drawn(video)) return;
  if (wraps()) out += kBeginUpdate;
  Compose(video, /*notice=*/false, out);
  const pc::Position at = video.cursor();
  AppendCursorMove(cursor_, {std::min(at.row, visible_rows() - 1), std::min(at.column, visible_columns() - 1)}, out);
  cursor_.reset();
  ShowCursor(true, out);
  out += kAutowrapOn;
  pen_.Select(rendition, out);
  if (wraps()) out += kEndUpdate;
  acquired_ = false;
}

}  // namespace host
