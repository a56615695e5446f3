#include "vt/frame_painter.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "hosting/glyphs.h"
#include "vt/cursor_motion.h"

namespace vt {

namespace {

constexpr int kColumns = pc::Video::kColumns;
constexpr int kCells = kColumns * pc::Video::kRows;
// Sweeps are tried, beside row by row, for a frame of this many cells to draw: a few
// scattered cells of two colours already cost less drawn colour by colour.
constexpr int kCellsWorthSweeps = 4;
// A pen is given a sweep of its own where it draws two cells at least; one alone is
// drawn with the rest, row by row.
constexpr int kCellsWorthASweep = 2;
constexpr std::size_t kMostSweeps = 8;
constexpr std::uint8_t kLastSweep = 0xFF;  // row by row: every cell still to draw is due
// Sweeps send a change of pen each at least: a frame drawn row by row with no more
// changes than this leaves them nothing to save.
constexpr int kPenChangesWorthSweeps = 2;

int At(int row, int column) { return row * kColumns + column; }
std::string_view Glyph(std::uint8_t character) { return hosting::kUtf8Glyphs[character].view(); }

// Needs as a small number: the attribute's bits, and the parts above them.
constexpr int kNeedKeys = 256 * 8;
int KeyOf(PenNeed need) { return need.attribute | need.parts << 8; }

// One way of drawing the frame, on a copy of what the terminal is known to show, so
// that two ways can be tried and the shorter kept.
class Painting {
 public:
  Painting(const Cells& wanted, const Looks& looks, const PaintArea& area, const TerminalView& view, std::size_t limit)
      : wanted_(wanted), looks_(looks), area_(area), view_(view), limit_(limit) {}

  // False where one pen would draw every cell: that is row by row, its pen chosen first.
  bool PenByPen();
  void RowByRow();

  const TerminalView& view() const { return view_; }
  const std::string& bytes() const { return out_; }
  int pen_changes() const { return pen_changes_; }
  // The drawing has come to the limit: it is of no use, and was left unfinished.
  bool over() const { return out_.size() >= limit_; }

 private:
  bool Needed(int at) const { return view_.shown[at] != looks_[at]; }
  // Due: to be drawn in this sweep. Scratch: drawn in a later one, so that this one
  // may write anything there on its way.
  bool Due(int at) const { return Needed(at) && owner_[at] <= sweep_; }
  bool Scratch(int at) const { return Needed(at) && owner_[at] > sweep_; }
  bool TakesGlyph(int at, std::uint8_t character) const;
  bool TakesBlank(int at, int background) const;
  void Wrote(int at);
  void Sweep(int row);
  struct Run {
    bool erased = false;
    int end = 0;  // past the last cell of the run that is due
  };
  Run Erase(int row, int column);
  int Draw(int row, int column);
  void MoveTo(pc::Position to);
  void CursorAfter(int row, int end);

  const Cells& wanted_;
  const Looks& looks_;
  const PaintArea& area_;
  TerminalView view_;
  std::size_t limit_;
  std::string out_;
  std::array<std::uint8_t, kCells> owner_{};  // the sweep each cell is drawn in
  std::uint8_t sweep_ = kLastSweep;           // the sweep under way
  int pen_changes_ = 0;                       // SGR sequences sent
};

// Whether writing `character` at `at` in the pen as it is leaves nothing wrong: the
// cell is drawn later anyway, or that is how it is to look.
bool Painting::TakesGlyph(int at, std::uint8_t character) const {
  return Scratch(at) || (wanted_[at].character == character && view_.pen.Draws(NeedOf(wanted_[at])));
}

bool Painting::TakesBlank(int at, int background) const { return Scratch(at) || looks_[at] == BlankLook(background); }

void Painting::Wrote(int at) { view_.shown[at] = Scratch(at) ? TerminalView::kUnknown : looks_[at]; }

void Painting::CursorAfter(int row, int end) {
  view_.cursor = pc::Position{row, end < area_.window_columns ? end : kPastEdge};
}

// A move forward along the row may be shorter as the cells passed over, written again.
void Painting::MoveTo(pc::Position to) {
  if (view_.cursor == to) return;
  const std::size_t move = CursorMoveSize(view_.cursor, to);
  const std::optional<pc::Position> from = view_.cursor;
  view_.cursor = to;
  if (from && from->row == to.row && from->column >= 0 && from->column < to.column &&
      static_cast<std::size_t>(to.column - from->column) < move) {
    std::size_t rewrite = 0;
    int column = from->column;
    for (; column < to.column && TakesGlyph(At(to.row, column), wanted_[At(to.row, column)].character); ++column)
      rewrite += Glyph(wanted_[At(to.row, column)].character).size();
    if (column == to.column && rewrite < move) {
      for (column = from->column; column < to.column; ++column) {
        out_ += Glyph(wanted_[At(to.row, column)].character);
        Wrote(At(to.row, column));
      }
      return;
    }
  }
  AppendCursorMove(from, to, out_);
}

// Erases the blanks from `column` on instead of writing them where that is shorter:
// ECH, or EL where they reach the window's right edge.
Painting::Run Painting::Erase(int row, int column) {
  const int background = hosting::Background(wanted_[At(row, column)].attribute);
  int end = column;
  int next = column;
  for (; next < area_.columns && TakesBlank(At(row, next), background); ++next)
    if (Due(At(row, next))) end = next + 1;
  const std::size_t count = static_cast<std::size_t>(end - column);
  const bool to_edge = next == area_.columns && area_.columns == area_.window_columns;
  const std::size_t erase = to_edge ? 3 : CsiSize(end - column);  // EL, or ECH
  const std::size_t past = to_edge ? 0 : CsiSize(end - column);   // the erase leaves the cursor
  const std::size_t spaces = area_.repeat && count > 1 ? 1 + CsiSize(end - column - 1) : count;
  if (erase + past >= std::min(spaces, count)) return {false, end};
  MoveTo({row, column});
  const PenNeed blank{static_cast<std::uint8_t>(background << 4), kBackgroundPart};
  pen_changes_ += !view_.pen.Draws(blank);
  view_.pen.Select(blank, out_);
  out_ += to_edge ? std::string("\x1b[K") : Csi(end - column, 'X');
  for (int erased = column; erased < (to_edge ? area_.columns : end); ++erased) Wrote(At(row, erased));
  return {true, end};
}

// Draws the due cell at `column` and, where the terminal repeats characters, the
// cells after it that take the same one; the column after the last drawn.
int Painting::Draw(int row, int column) {
  const pc::Cell cell = wanted_[At(row, column)];
  MoveTo({row, column});
  pen_changes_ += !view_.pen.Draws(NeedOf(cell));
  view_.pen.Select(NeedOf(cell), out_);
  out_ += Glyph(cell.character);
  Wrote(At(row, column));
  int end = column + 1;
  if (area_.repeat) {
    int last = column;  // the last due cell the repeat reaches
    for (int next = column + 1; next < area_.columns && TakesGlyph(At(row, next), cell.character); ++next)
      if (Due(At(row, next))) last = next;
    if (last > column && CsiSize(last - column) < static_cast<std::size_t>(last - column) * Glyph(cell.character).size()) {
      out_ += Csi(last - column, 'b');
      for (int next = column + 1; next <= last; ++next) Wrote(At(row, next));
      end = last + 1;
    }
  }
  CursorAfter(row, end);
  return end;
}

void Painting::Sweep(int row) {
  const auto shown = view_.shown.begin() + At(row, 0);
  if (std::equal(shown, shown + area_.columns, looks_.begin() + At(row, 0))) return;  // nothing to draw in it
  int plain_until = 0;  // the cells before belong to a run of blanks not worth erasing
  for (int column = 0; column < area_.columns && !over();) {
    const int at = At(row, column);
    if (!Due(at)) {
      ++column;
      continue;
    }
    if (column >= plain_until && area_.background_erase && hosting::IsBlank(wanted_[at].character)) {
      const Run run = Erase(row, column);
      if (run.erased) {
        column = run.end;
        continue;
      }
      plain_until = run.end;
    }
    column = Draw(row, column);
  }
}

void Painting::RowByRow() {
  sweep_ = kLastSweep;
  for (int row = 0; row < area_.rows && !over(); ++row) Sweep(row);
}

// The pens that draw the most cells still to draw, one after another, as long as
// each draws enough; each cell belongs to the first that can draw it, and the cells
// no pen took are drawn row by row after the sweeps. A sweep may write anything over
// the cells of later ones, which lets a repeat run on through them.
bool Painting::PenByPen() {
  // By need: the cells still to draw that no pen chosen so far draws. A pen draws the
  // needs whose attribute is its own with the parts they leave free cleared.
  std::array<int, kNeedKeys> uncovered{};
  for (int row = 0; row < area_.rows; ++row)
    for (int column = 0; column < area_.columns; ++column)
      if (const int at = At(row, column); Needed(at)) ++uncovered[static_cast<std::size_t>(KeyOf(NeedOf(wanted_[at])))];
  const auto met = [](int attribute, std::uint8_t parts) {
    return static_cast<std::size_t>(KeyOf({static_cast<std::uint8_t>(attribute & AttributeBits(parts)), parts}));
  };
  std::vector<std::uint8_t> pens;
  while (pens.size() < kMostSweeps) {
    int best = 0;
    int best_cells = 0;
    for (int attribute = 0; attribute < 256; ++attribute) {
      int cells = 0;
      for (std::uint8_t parts = 1; parts <= kEveryPart; ++parts) cells += uncovered[met(attribute, parts)];
      if (cells > best_cells) {
        best = attribute;
        best_cells = cells;
      }
    }
    if (best_cells < kCellsWorthASweep) break;
    pens.push_back(static_cast<std::uint8_t>(best));
    for (std::uint8_t parts = 1; parts <= kEveryPart; ++parts) uncovered[met(best, parts)] = 0;
  }
  const bool all_covered = std::all_of(uncovered.begin(), uncovered.end(), [](int cells) { return cells == 0; });
  if (pens.empty() || (pens.size() == 1 && all_covered)) return false;
  std::array<std::uint8_t, kMostSweeps> parts{};  // what the cells of each sweep need of its pen
  for (int at = 0; at < kCells; ++at) {
    if (!Needed(at)) continue;
    const PenNeed need = NeedOf(wanted_[at]);
    const auto first = std::find_if(pens.begin(), pens.end(), [&](std::uint8_t pen) { return Meets(pen, need); });
    owner_[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(first - pens.begin());
    if (first != pens.end()) parts[static_cast<std::size_t>(first - pens.begin())] |= need.parts;
  }
  for (std::size_t sweep = 0; sweep < pens.size(); ++sweep) {
    sweep_ = static_cast<std::uint8_t>(sweep);
    view_.pen.Select(PenNeed{static_cast<std::uint8_t>(pens[sweep] & AttributeBits(parts[sweep])), parts[sweep]}, out_);
    for (int row = 0; row < area_.rows && !over(); ++row) Sweep(row);
  }
  RowByRow();
  return true;
}

}  // namespace

bool PaintCells(const Cells& wanted, const Looks& looks, const PaintArea& area, TerminalView& view, std::string& out,
                std::size_t limit) {
  int needed = 0;
  for (int row = 0; row < area.rows; ++row) {
    const Look* shown = &view.shown[At(row, 0)];
    const Look* wanted = &looks[At(row, 0)];
    if (std::equal(shown, shown + area.columns, wanted)) continue;  // as a rule most rows, compared at once
    for (int column = 0; column < area.columns; ++column) needed += shown[column] != wanted[column];
  }
  if (needed == 0) return limit > 0;
  Painting rows(wanted, looks, area, view, limit);
  rows.RowByRow();
  // A drawing row by row cut short at the limit has made at least the pen changes it counts.
  if (needed >= kCellsWorthSweeps && rows.pen_changes() > kPenChangesWorthSweeps) {
    Painting pens(wanted, looks, area, view, rows.over() ? limit : rows.bytes().size());
    if (pens.PenByPen() && !pens.over()) {
      out += pens.bytes();
      view = pens.view();
      return true;
    }
  }
  if (rows.over()) return false;
  out += rows.bytes();
  view = rows.view();
  return true;
}

}  // namespace vt
