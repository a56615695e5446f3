#include "vt/presenter.h"

#include <algorithm>
#include <string_view>

#include "vt/cursor_motion.h"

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

void Presenter::SetColourMode(vt::ColourMode mode) {
  if (mode == view_.pen.mode()) return;
  view_.pen = TerminalPen(mode);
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

// Under xterm's background colour erase, a cell that is erased or scrolled in is a
// blank in the pen's background; in the terminal's own colours it matches no cell.
Look Presenter::Blank(const TerminalView& view) const {
  const std::optional<int> background = view.pen.background();
  return background && background_erase_ ? BlankLook(*background) : TerminalView::kUnknown;
}

// Before the terminal erases rows top..bottom, the pen takes the background most of
// their blanks want, so that those need no drawing.
void Presenter::PrepareBlanks(int top, int bottom, TerminalPen& pen, std::string& out) const {
  constexpr int kBlanksWorthAPen = 8;
  const auto [most, count] = CommonestBlank(wanted_looks_, top, bottom, visible_columns());
  if (count < kBlanksWorthAPen) return;
  pen.Select(PenNeed{static_cast<std::uint8_t>(most << 4), kBackgroundPart}, out);
}

void Presenter::Acquire(std::string& out) {
  view_.pen.Forget();
  // A window larger than the screen keeps its own colour around the screen.
  if (fits_screen()) PrepareBlanks(0, visible_rows() - 1, view_.pen, out);
  if (!view_.pen.background()) view_.pen.Reset(out);
  out += kAutowrapOff;
  // Line feeds on the bottom row push everything shown so far into the scrollback.
  AppendCursorMove(std::nullopt, {size_.rows - 1, 0}, out);
  out.append(static_cast<std::size_t>(size_.rows), '\n');
  view_.cursor = pc::Position{size_.rows - 1, 0};
  cursor_shown_.reset();
  view_.shown.fill(Blank(view_));
  acquired_ = true;
  clear_pending_ = false;
}

// Whatever the terminal showed, wherever its cursor stood and whatever pen it drew
// with (a resize may move the cursor and reflow text): the erase leaves only blanks,
// the first move is absolute, and every other cell is drawn.
void Presenter::ClearWindow(std::string& out) {
  view_.pen.Forget();
  if (fits_screen()) PrepareBlanks(0, visible_rows() - 1, view_.pen, out);
  // The window around the screen takes the terminal's own background.
  if (!fits_screen() || !view_.pen.background()) view_.pen.Reset(out);
  out += "\x1b[2J";
  view_.shown.fill(Blank(view_));
  view_.cursor.reset();
  cursor_shown_.reset();
  clear_pending_ = false;
}

void Presenter::ApplyScroll(const Scroll& scroll, TerminalView& view, std::string& out) const {
  const int lines = scroll.shift > 0 ? scroll.shift : -scroll.shift;
  const int first_new = scroll.shift > 0 ? scroll.bottom - lines + 1 : scroll.top;
  if (size_.columns > pc::Video::kColumns) {
    view.pen.Reset(out);  // the rows scroll right of the screen too: there they keep the terminal's colour
  } else {
    PrepareBlanks(first_new, first_new + lines - 1, view.pen, out);
  }
  out += "\x1b[" + std::to_string(scroll.top + 1) + ";" + std::to_string(scroll.bottom + 1) + "r";
  out += Csi(lines, scroll.shift > 0 ? 'S' : 'T');
  out += "\x1b[r";  // the whole window again, and the cursor home
  view.cursor = pc::Position{0, 0};
  Looks moved = view.shown;
  const Look blank = Blank(view);
  for (int row = scroll.top; row <= scroll.bottom; ++row) {
    const int from = row + scroll.shift;
    const bool kept = from >= scroll.top && from <= scroll.bottom;
    for (int column = 0; column < pc::Video::kColumns; ++column)
      moved[At(row, column)] = kept ? view.shown[At(from, column)] : blank;
  }
  view.shown = moved;
}

// Each scroll that may make the frame shorter is drawn on a copy of what the terminal
// shows, and the shortest drawing is sent: the scroll finder's estimates know nothing
// of repeats, erases and cells written again on the way. So is a clear of the whole
// window where what it leaves to draw could be shorter. Near the terminal, the
// finder's first choice alone is drawn.
void Presenter::DrawCells(std::string& out) {
  const PaintArea area{visible_rows(), visible_columns(), size_.columns, background_erase_, repeat_};
  const int rows = visible_rows() - (notice_ ? 1 : 0);
  const std::vector<std::optional<Scroll>> scrolls =
      !background_erase_ ? std::vector<std::optional<Scroll>>{std::nullopt}
      : local_           ? std::vector<std::optional<Scroll>>{FindScroll(wanted_looks_, view_.shown, rows, visible_columns())}
                         : ScrollsWorthDrawing(wanted_looks_, view_.shown, rows, visible_columns());
  std::optional<std::string> shortest;
  TerminalView drawn = view_;
  // A drawing is given up as soon as it comes to the shortest so far.
  const auto keep_if_shorter = [&](TerminalView& view, std::string& bytes) {
    const std::size_t limit = shortest ? shortest->size() : SIZE_MAX;
    if (bytes.size() >= limit || !PaintCells(wanted_, wanted_looks_, area, view, bytes, limit - bytes.size())) return;
    shortest = std::move(bytes);
    drawn = view;
  };
  for (const std::optional<Scroll>& scroll : scrolls) {
    TerminalView view = view_;
    std::string bytes;
    if (scroll) ApplyScroll(*scroll, view, bytes);
    keep_if_shorter(view, bytes);
  }
  if (!local_ && background_erase_ && fits_screen() && RunsAfterAClear(shortest->size()) < shortest->size()) {
    TerminalView view = view_;
    std::string bytes;
    PrepareBlanks(0, visible_rows() - 1, view.pen, bytes);
    if (view.pen.background()) {
      bytes += "\x1b[2J";
      view.shown.fill(Blank(view));
      keep_if_shorter(view, bytes);
    }
  }
  out += *shortest;
  view_ = drawn;
}

// After a clear in the background most blanks want, the runs of cells that look
// alike left to draw: each costs a byte at the least. Counted up to `limit` at most.
std::size_t Presenter::RunsAfterAClear(std::size_t limit) const {
  const Look cleared = BlankLook(CommonestBlank(wanted_looks_, 0, visible_rows() - 1, visible_columns()).background);
  std::size_t runs = 0;
  for (int row = 0; row < visible_rows() && runs < limit; ++row)
    for (int column = 0; column < visible_columns(); ++column) {
      const Look look = wanted_looks_[At(row, column)];
      runs += look != cleared && (column == 0 || look != wanted_looks_[At(row, column - 1)]);
    }
  return runs;
}

void Presenter::ShowCursor(bool shown, std::string& out) {
  if (cursor_shown_ == shown) return;
  out += shown ? kCursorShown : kCursorHidden;
  cursor_shown_ = shown;
}

void Presenter::PlaceCursor(std::string& out) {
  if (cursor_wanted_) {
    AppendCursorMove(view_.cursor, *cursor_wanted_, out);
    view_.cursor = *cursor_wanted_;
  }
  ShowCursor(cursor_wanted_.has_value(), out);
}

// Rows from `rows` on are left as the terminal shows them: a later piece draws them.
void Presenter::Compose(const hosting::Frame& frame, int rows, std::string& out) {
  Want(frame);
  if (!acquired_) Acquire(out);
  if (clear_pending_) ClearWindow(out);
  std::copy(view_.shown.begin() + At(rows, 0), view_.shown.end(), wanted_looks_.begin() + At(rows, 0));
  DrawCells(out);
  PlaceCursor(out);
}

int Presenter::FirstRowToDraw(const hosting::Frame& frame) const {
  if (!acquired_ || clear_pending_) return 0;
  for (int row = 0; row < visible_rows(); ++row)
    for (int column = 0; column < visible_columns(); ++column)
      if (LookOf(frame.at(row, column)) != view_.shown[At(row, column)]) return row;
  return visible_rows();
}

Presenter::State Presenter::Saved() const { return {view_, acquired_, clear_pending_, cursor_shown_}; }

void Presenter::Restore(const State& state) {
  view_ = state.view;
  acquired_ = state.acquired;
  clear_pending_ = state.clear_pending;
  cursor_shown_ = state.cursor_shown;
}

// Where the whole frame takes more than the budget, the most of its first rows that
// fit, found by halving; one row at the least, so that every piece gets further.
bool Presenter::Draw(const hosting::Frame& frame, std::string& out, std::size_t budget) {
  const State before = Saved();
  std::string bytes;
  bytes.reserve(4096);  // a whole screen's worth, as a rule
  Compose(frame, visible_rows(), bytes);
  const bool whole = budget == 0 || bytes.size() <= budget || visible_rows() <= 1;
  if (!whole) {
    // Down to the first row to draw is the piece where no more fit; then the most
    // rows that do.
    Restore(before);
    int fits = std::min(FirstRowToDraw(frame) + 1, visible_rows()), exceeds = visible_rows();
    bytes.clear();
    Compose(frame, fits, bytes);
    State after = Saved();
    while (bytes.size() <= budget && exceeds - fits > 1) {
      const int rows = (fits + exceeds) / 2;
      Restore(before);
      std::string trial;
      Compose(frame, rows, trial);
      if (trial.size() > budget) {
        exceeds = rows;
        continue;
      }
      fits = rows;
      bytes = std::move(trial);
      after = Saved();
    }
    Restore(after);
  }
  if (bytes.empty()) return whole;
  if (wraps()) out += kBeginUpdate;
  out += bytes;
  if (wraps()) out += kEndUpdate;
  return whole;
}

void Presenter::Leave(const hosting::Frame& frame, pc::Position cursor, std::string& out) {
  if (wraps()) out += kBeginUpdate;
  Compose(frame, visible_rows(), out);
  AppendCursorMove(view_.cursor, cursor, out);
  view_.cursor.reset();
  ShowCursor(true, out);
  out += kAutowrapOn;
  view_.pen.Reset(out);  // the shell's own colours for what comes after
  if (wraps()) out += kEndUpdate;
  acquired_ = false;
}

}  // namespace vt
