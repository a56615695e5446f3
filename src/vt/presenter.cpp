#include "vt/presenter.h"

#include <algorithm>
#include <string_view>

#include "vt/cursor_motion.h"
#include "hosting/glyphs.h"

namespace vt {

namespace {
constexpr std::string_view kBeginUpdate = "\x1b[?2026h";  // the terminal holds the frame back...
constexpr std::string_view kEndUpdate = "\x1b[?2026l";    // ...and shows it whole
constexpr std::string_view kAutowrapOff = "\x1b[?7l";
constexpr std::string_view kAutowrapOn = "\x1b[?7h";
constexpr std::string_view kCursorHidden = "\x1b[?25l";
constexpr std::string_view kCursorShown = "\x1b[?25h";

}  // namespace

int Presenter::visible_rows() const { return hosting::VisibleRows(size_); }
int Presenter::visible_columns() const { return hosting::VisibleColumns(size_); }

bool Presenter::fits_screen() const { return size_.columns <= pc::Video::kColumns && size_.rows <= pc::Video::kRows; }

void Presenter::Resize(hosting::WindowSize size) {
  if (size == size_) return;
  size_ = size;
  clear_pending_ = true;
}

void Presenter::Repaint() { clear_pending_ = true; }

void Presenter::SetColourMode(ColourMode mode) {
  if (mode == pen_.mode()) return;
  pen_ = TerminalPen(mode);
  Repaint();
}

void Presenter::SetBackgroundErase(bool erases_in_pen) {
  if (erases_in_pen == background_erase_) return;
  background_erase_ = erases_in_pen;
  Repaint();
}

void Presenter::Want(const hosting::Frame& frame) {
  notice_ = frame.notice;
  wanted_ = frame.cells;
  cursor_wanted_ = frame.cursor ? std::optional<pc::Position>(frame.cursor->at) : std::nullopt;
  for (int at = 0; at < kCells; ++at) wanted_looks_[at] = LookOf(wanted_[at]);
}

bool Presenter::RowShown(int row, int shown_row) const {
  return std::equal(&wanted_looks_[At(row, 0)], &wanted_looks_[At(row, visible_columns())], &shown_[At(shown_row, 0)]);
}

// Under xterm's background colour erase, a cell that is erased or scrolled in is a
// blank in the pen's background; in the terminal's own colours it matches no cell.
Look Presenter::Blank() const {
  const std::optional<std::uint8_t> pen = pen_.attribute();
  return pen && background_erase_ ? LookOf({' ', *pen}) : kUnknown;
}

// Before the terminal erases rows top..bottom, the pen takes the background most of
// their blanks want, so that those need no drawing.
void Presenter::PrepareBlanks(int top, int bottom, std::string& out) {
  constexpr int kBlanksWorthAPen = 8;
  const auto [most, count] = CommonestBlank(wanted_looks_, top, bottom, visible_columns());
  if (count < kBlanksWorthAPen) return;
  const std::optional<std::uint8_t> pen = pen_.attribute();
  if (pen && hosting::Background(*pen) == most) return;
  for (int at = At(top, 0); at < At(bottom + 1, 0); ++at) {
    if (hosting::IsBlank(wanted_[at].character) && hosting::Background(wanted_[at].attribute) == most) {
      pen_.Select(wanted_[at].attribute, out);
      return;
    }
  }
}

void Presenter::Acquire(std::string& out) {
  pen_.Forget();
  // A window larger than the screen keeps its own colour around the screen.
  if (fits_screen()) PrepareBlanks(0, visible_rows() - 1, out);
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

// Whatever the terminal showed, wherever its cursor stood and whatever pen it drew
// with (a resize may move the cursor and reflow text): the erase leaves only blanks,
// the first move is absolute, and every other cell is drawn.
void Presenter::ClearWindow(std::string& out) {
  pen_.Forget();
  if (fits_screen()) PrepareBlanks(0, visible_rows() - 1, out);
  // The window around the screen takes the terminal's own background.
  if (!fits_screen() || !pen_.attribute()) pen_.Reset(out);
  out += "\x1b[2J";
  shown_.fill(Blank());
  cursor_.reset();
  cursor_shown_.reset();
  clear_pending_ = false;
}

std::optional<Scroll> Presenter::FindScroll() const {
  return vt::FindScroll(wanted_looks_, shown_, visible_rows() - (notice_ ? 1 : 0), visible_columns());
}

void Presenter::ApplyScroll(const Scroll& scroll, std::string& out) {
  const int lines = scroll.shift > 0 ? scroll.shift : -scroll.shift;
  const int first_new = scroll.shift > 0 ? scroll.bottom - lines + 1 : scroll.top;
  if (size_.columns > pc::Video::kColumns) {
    pen_.Reset(out);  // the rows scroll right of the screen too: there they keep the terminal's colour
  } else {
    PrepareBlanks(first_new, first_new + lines - 1, out);
  }
  out += "\x1b[" + std::to_string(scroll.top + 1) + ";" + std::to_string(scroll.bottom + 1) + "r";
  out += Csi(lines, scroll.shift > 0 ? 'S' : 'T');
  out += "\x1b[r";  // the whole window again, and the cursor home
  cursor_ = pc::Position{0, 0};
  Looks moved = shown_;
  const Look blank = Blank();
  for (int row = scroll.top; row <= scroll.bottom; ++row) {
    const int from = row + scroll.shift;
    const bool kept = from >= scroll.top && from <= scroll.bottom;
    for (int column = 0; column < pc::Video::kColumns; ++column)
      moved[At(row, column)] = kept ? shown_[At(from, column)] : blank;
  }
  shown_ = moved;
}

// Erases cells begin..end-1 instead of writing their spaces where that is shorter:
// ECH, or EL where the blanks reach the window's right edge.
bool Presenter::EraseRun(int row, int begin, int end, bool to_row_end, std::string& out) {
  const int count = end - begin;
  const bool to_edge = to_row_end && visible_columns() == size_.columns;
  const std::string erase = to_edge ? "\x1b[K" : Csi(count, 'X');
  const std::size_t past = to_edge ? 0 : Csi(count, 'C').size();  // the erase leaves the cursor
  if (erase.size() + past >= static_cast<std::size_t>(count)) return false;
  MoveTo({row, begin}, out);
  const std::uint8_t attribute = wanted_[At(row, begin)].attribute;
  const std::optional<std::uint8_t> pen = pen_.attribute();
  if (!pen || hosting::Background(*pen) != hosting::Background(attribute)) pen_.Select(attribute, out);
  out += erase;
  std::fill(&shown_[At(row, begin)], &shown_[At(row, to_edge ? size_.columns : end)], Blank());
  return true;
}

// The bytes that redraw cells begin..end-1 of `row`, which the terminal shows as
// wanted already, in the pen as it is; empty where the pen cannot draw them all.
std::string Presenter::Rewrite(int row, int begin, int end) const {
  const std::optional<std::uint8_t> pen = pen_.attribute();
  if (!pen) return "";
  std::string bytes;
  for (int column = begin; column < end; ++column) {
    const pc::Cell wanted = wanted_[At(row, column)];
    if (hosting::IsBlank(wanted.character) && hosting::Background(wanted.attribute) == hosting::Background(*pen)) {
      bytes += ' ';
    } else if (wanted.attribute == *pen) {
      bytes += hosting::kUtf8Glyphs[wanted.character].view();
    } else {
      return "";
    }
  }
  return bytes;
}

// A move forward along the row may be shorter as the cells passed over, written again.
void Presenter::MoveTo(pc::Position to, std::string& out) {
  if (cursor_ == to) return;
  std::string move = CursorMove(cursor_, to);
  if (cursor_ && cursor_->row == to.row && cursor_->column < to.column &&
      static_cast<std::size_t>(to.column - cursor_->column) < move.size()) {
    std::string rewrite = Rewrite(to.row, cursor_->column, to.column);
    if (!rewrite.empty() && rewrite.size() < move.size()) move = std::move(rewrite);
  }
  out += move;
  cursor_ = to;
}

void Presenter::DrawCell(int row, int column, std::string& out) {
  const pc::Cell cell = wanted_[At(row, column)];
  const std::optional<std::uint8_t> pen = pen_.attribute();
  if (hosting::IsBlank(cell.character) && pen && hosting::Background(*pen) == hosting::Background(cell.attribute)) {
    out += ' ';  // a blank needs only its background
  } else {
    pen_.Select(cell.attribute, out);
    out += hosting::kUtf8Glyphs[cell.character].view();
  }
  shown_[At(row, column)] = wanted_looks_[At(row, column)];
  // Autowrap is off, yet after the window's last column terminals differ: most keep
  // the cursor there, some put it past the edge and drop what comes next (tmux in a
  // window one column wide). The next cell drawn is reached by an absolute move.
  if (column + 1 < size_.columns) cursor_ = pc::Position{row, column + 1};
  else cursor_.reset();
}

void Presenter::DrawRow(int row, std::string& out) {
  if (RowShown(row, row)) return;
  int plain_until = 0;  // the cells before belong to a run of blanks not worth erasing
  int column = 0;
  while (column < visible_columns()) {
    const int at = At(row, column);
    if (shown_[at] == wanted_looks_[at]) {
      ++column;
      continue;
    }
    if (column >= plain_until && background_erase_ && hosting::IsBlank(wanted_[at].character)) {
      // The run of blanks of this background, to its last cell that needs drawing.
      int end = column;
      int next = column;
      for (; next < visible_columns() && wanted_looks_[At(row, next)] == wanted_looks_[at]; ++next)
        if (shown_[At(row, next)] != wanted_looks_[at]) end = next + 1;
      if (EraseRun(row, column, end, next == visible_columns(), out)) {
        column = end;
        continue;
      }
      plain_until = end;
    }
    MoveTo({row, column}, out);
    DrawCell(row, column, out);
    ++column;
  }
}

void Presenter::ShowCursor(bool shown, std::string& out) {
  if (cursor_shown_ == shown) return;
  out += shown ? kCursorShown : kCursorHidden;
  cursor_shown_ = shown;
}

void Presenter::PlaceCursor(std::string& out) {
  if (cursor_wanted_) {
    AppendCursorMove(cursor_, *cursor_wanted_, out);
    cursor_ = *cursor_wanted_;
  }
  ShowCursor(cursor_wanted_.has_value(), out);
}

void Presenter::Compose(const hosting::Frame& frame, std::string& out) {
  Want(frame);
  if (!acquired_) Acquire(out);
  if (clear_pending_) ClearWindow(out);
  if (background_erase_)
    if (const auto scroll = FindScroll()) ApplyScroll(*scroll, out);
  for (int row = 0; row < visible_rows(); ++row) DrawRow(row, out);
  PlaceCursor(out);
}

void Presenter::Draw(const hosting::Frame& frame, std::string& out) {
  std::string bytes;
  bytes.reserve(4096);  // a whole screen's worth, as a rule
  Compose(frame, bytes);
  if (bytes.empty()) return;
  if (wraps()) out += kBeginUpdate;
  out += bytes;
  if (wraps()) out += kEndUpdate;
}

void Presenter::Leave(const hosting::Frame& frame, pc::Position cursor, std::string& out) {
  if (wraps()) out += kBeginUpdate;
  Compose(frame, out);
  AppendCursorMove(cursor_, cursor, out);
  cursor_.reset();
  ShowCursor(true, out);
  out += kAutowrapOn;
  pen_.Reset(out);  // the shell's own colours for what comes after
  if (wraps()) out += kEndUpdate;
  acquired_ = false;
}

}  // namespace vt
