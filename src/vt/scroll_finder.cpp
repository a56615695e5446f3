#include "vt/scroll_finder.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace vt {

namespace {

constexpr int kColumns = pc::Video::kColumns;
constexpr int kRows = pc::Video::kRows;

// Drawing costs are counted in cells: a cell drawn in a pen already set is a byte
// for most characters, up to three for the others.

// The least a scroll sends: a region of one-digit rows (6 bytes, "\x1b[1;9r"), a
// scroll by one row (3, "\x1b[S") and the whole window again (3, "\x1b[r"). Two-digit
// rows and longer shifts add up to 4 bytes, little beside the rows a scroll saves.
constexpr int kScrollCost = 12;
// A run of blanks to draw is erased when long, so that it costs no more than the
// erase however long it is: between the erase that ends a row (3 bytes, "\x1b[K")
// and one within it with the move past it (8 to 10, "\x1b[30X\x1b[30C").
constexpr int kErasedRunCost = 6;
// Estimates are rough beside a drawing's bytes: the scrolls within this factor of the
// cheapest, and no more than so many, are worth drawing to see which is shortest. The
// estimates leave out the moves and the pens, which in a frame of a few cells cost
// more than the cells: a scroll within its own cost of the cheapest is worth drawing
// too.
constexpr double kNearEnough = 1.5;
constexpr std::size_t kScrollsDrawn = 3;

int At(int row, int column) { return row * kColumns + column; }

// Four 16-bit looks fill a 64-bit group, and each group is mixed on its own (times
// 2^64 divided by the golden ratio, an odd number whose bits look random, then the
// high bits folded down by 29, about half the width), so that there is no long
// chain of multiplies.
std::uint64_t RowHash(const Look* looks, int count) {
  std::uint64_t hash = 0;
  for (int i = 0; i < count; i += 4) {
    std::uint64_t group = 0;
    for (int j = i; j < std::min(i + 4, count); ++j) group = group << 16 | looks[j];
    hash += (group ^ static_cast<std::uint64_t>(i)) * 0x9E3779B97F4A7C15u;
    hash ^= hash >> 29;
  }
  return hash;
}

// What the finder compares: the part of both grids the window shows.
struct Grids {
  const Looks& wanted;
  const Looks& shown;
  int rows;
  int columns;

  bool RowShown(int row, int shown_row) const {
    return std::equal(&wanted[At(row, 0)], &wanted[At(row, columns)], &shown[At(shown_row, 0)]);
  }
};

// Each changed row's hash, as wanted and as shown: a match is worth a closer look.
struct RowHashes {
  std::array<std::uint64_t, kRows> wanted{};
  std::array<std::uint64_t, kRows> shown{};

  bool Same(const Grids& grids, int row, int shown_row) const {
    return wanted[row] == shown[shown_row] && grids.RowShown(row, shown_row);
  }
};

// The first to the last row the terminal does not show as wanted; nullopt: none.
std::optional<Scroll> ChangedRows(const Grids& grids) {
  int top = 0;
  while (top < grids.rows && grids.RowShown(top, top)) ++top;
  if (top == grids.rows) return std::nullopt;
  int bottom = grids.rows - 1;
  while (bottom > top && grids.RowShown(bottom, bottom)) --bottom;
  return Scroll{top, bottom, 0};
}

RowHashes HashRows(const Grids& grids, const Scroll& changed) {
  RowHashes hashes;
  for (int row = changed.top; row <= changed.bottom; ++row) {
    hashes.wanted[row] = RowHash(&grids.wanted[At(row, 0)], grids.columns);
    hashes.shown[row] = RowHash(&grids.shown[At(row, 0)], grids.columns);
  }
  return hashes;
}

// About how many cells' worth it takes to draw `row` over what the terminal shows
// on `shown_row` (-1: a row the scroll brings in blank in `blank_background`).
int DrawingCost(const Grids& grids, int row, int shown_row, int blank_background) {
  const Look blank = BlankLook(blank_background);
  int cost = 0;
  int blanks = 0;  // a run of blanks to draw, erased when long
  for (int column = 0; column < grids.columns; ++column) {
    const Look wanted = grids.wanted[At(row, column)];
    const bool needed = wanted != (shown_row < 0 ? blank : grids.shown[At(shown_row, column)]);
    if (needed && IsBlankLook(wanted)) {
      ++blanks;
      continue;
    }
    cost += std::min(blanks, kErasedRunCost) + (needed ? 1 : 0);
    blanks = 0;
  }
  return cost + std::min(blanks, kErasedRunCost);
}

// What drawing `scroll`'s rows costs once moved, counted up to `limit` at most.
int ShiftedCost(const Grids& grids, const Scroll& scroll, const RowHashes& hashes, int blank_background, int limit) {
  int cost = 0;
  for (int row = scroll.top; row <= scroll.bottom && cost < limit; ++row) {
    const int from = row + scroll.shift;
    const bool kept = from >= scroll.top && from <= scroll.bottom;
    if (!kept || !hashes.Same(grids, row, from)) cost += DrawingCost(grids, row, kept ? from : -1, blank_background);
  }
  return cost;
}

// The background the rows `scroll` brings in take: the one most of their own wanted
// blanks have, as the caller brings them in.
int BroughtInBackground(const Grids& grids, const Scroll& scroll) {
  const int lines = std::min(std::abs(scroll.shift), scroll.bottom - scroll.top + 1);
  const int first = scroll.shift > 0 ? scroll.bottom - lines + 1 : scroll.top;
  return CommonestBlank(grids.wanted, first, first + lines - 1, grids.columns).background;
}

std::uint64_t BlankRowHash(int background, int columns) {
  std::array<Look, kColumns> blanks;
  blanks.fill(BlankLook(background));
  return RowHash(blanks.data(), columns);
}

// Whether the terminal would show after `scroll` what it shows before it, by the rows'
// hashes: `blank_row` is that of a row the scroll brings in.
bool MovesNothing(const Scroll& scroll, const RowHashes& hashes, std::uint64_t blank_row) {
  for (int row = scroll.top; row <= scroll.bottom; ++row) {
    const int from = row + scroll.shift;
    if ((from >= scroll.top && from <= scroll.bottom ? hashes.shown[from] : blank_row) != hashes.shown[row]) return false;
  }
  return true;
}

// The shifts of the changed rows that bring a row the terminal shows to where it is
// wanted, those that bring the most first, so that the best is as a rule found early
// (a scroll of one block of text wins the vote by far), then the shift by all of them,
// which erases them.
std::vector<int> ShiftsWorthTrying(const Scroll& changed, const RowHashes& hashes) {
  std::array<int, 2 * kRows + 1> votes{};  // by shift + kRows: rows it would bring where they are wanted
  for (int row = changed.top; row <= changed.bottom; ++row)
    for (int from = changed.top; from <= changed.bottom; ++from)
      if (from != row && hashes.wanted[row] == hashes.shown[from]) ++votes[from - row + kRows];
  const int height = changed.bottom - changed.top + 1;
  std::vector<int> shifts;
  for (int shift = 1 - height; shift < height; ++shift)
    if (votes[shift + kRows] > 0) shifts.push_back(shift);
  std::stable_sort(shifts.begin(), shifts.end(), [&](int a, int b) { return votes[a + kRows] > votes[b + kRows]; });
  shifts.push_back(height);
  return shifts;
}

// Each shift worth trying and drawing in place, at what is left to draw after it and
// the scroll itself, those within `near_enough` times the cheapest and `slack`; cheapest first,
// and where in place costs no more than a scroll, it comes first.
std::vector<std::optional<Scroll>> ScrollsNear(const Looks& wanted, const Looks& shown, int rows, int columns,
                                               double near_enough, int slack, std::size_t most) {
  const Grids grids{wanted, shown, rows, columns};
  const std::optional<Scroll> changed = ChangedRows(grids);
  // A scrolling region spans two rows at least: a terminal ignores a narrower one
  // and would scroll whatever region it had.
  if (!changed || changed->top == changed->bottom) return {std::nullopt};
  const RowHashes hashes = HashRows(grids, *changed);
  constexpr int kNoLimit = std::numeric_limits<int>::max();
  int cheapest = kNoLimit;
  // What a drawing may cost and still be near the cheapest so far: counting stops there.
  const auto near_cheapest = [&] { return cheapest == kNoLimit ? kNoLimit : static_cast<int>(cheapest * near_enough) + slack + 1; };
  std::vector<std::pair<int, std::optional<Scroll>>> costed;
  for (const int shift : ShiftsWorthTrying(*changed, hashes)) {
    const int limit = near_cheapest();
    if (limit != kNoLimit && limit <= kScrollCost) break;
    const Scroll scroll{changed->top, changed->bottom, shift};
    const int blank_background = BroughtInBackground(grids, scroll);
    // As rows of blanks moved over rows of blanks:
    if (MovesNothing(scroll, hashes, BlankRowHash(blank_background, grids.columns))) continue;
    const int cost = ShiftedCost(grids, scroll, hashes, blank_background, limit == kNoLimit ? kNoLimit : limit - kScrollCost) + kScrollCost;
    if (cost >= limit) continue;
    costed.emplace_back(cost, scroll);
    cheapest = std::min(cheapest, cost);
  }
  // In place last, when the scrolls tell how far it is worth counting, and first
  // among equals.
  costed.insert(costed.begin(), {ShiftedCost(grids, *changed, hashes, 0, near_cheapest()), std::nullopt});
  std::stable_sort(costed.begin(), costed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::optional<Scroll>> worth;
  for (const auto& [cost, scroll] : costed)
    if (worth.size() < most && cost <= costed.front().first * near_enough + slack) worth.push_back(scroll);
  return worth;
}

}  // namespace

CommonBlank CommonestBlank(const Looks& looks, int top, int bottom, int columns) {
  std::array<int, 8> counts{};
  for (int row = top; row <= bottom; ++row)
    for (int column = 0; column < columns; ++column)
      if (const Look look = looks[At(row, column)]; IsBlankLook(look)) ++counts[hosting::Background(look & 0xFF)];
  const auto most = std::max_element(counts.begin(), counts.end());
  return {static_cast<int>(most - counts.begin()), *most};
}

std::vector<std::optional<Scroll>> ScrollsWorthDrawing(const Looks& wanted, const Looks& shown, int rows, int columns) {
  return ScrollsNear(wanted, shown, rows, columns, kNearEnough, kScrollCost, kScrollsDrawn);
}

// The cheapest of the shifts worth trying, when it beats drawing the changed rows
// in place by more than the scroll costs: a document scrolled by a line costs one
// row, not all of them.
std::optional<Scroll> FindScroll(const Looks& wanted, const Looks& shown, int rows, int columns) {
  return ScrollsNear(wanted, shown, rows, columns, 1.0, 0, 1).front();
}

}  // namespace vt
