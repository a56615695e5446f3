#include "vt/scroll_finder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "app/program.h"
#include "sample_document.h"
#include "support/test_host.h"

namespace vt {
namespace {

constexpr std::uint8_t kText = 0x17;  // grey on blue
constexpr int kRows = pc::Video::kRows;
constexpr int kColumns = pc::Video::kColumns;

// A grid of looks drawn from cells, and moved as a scrolling region moves them.
struct Grid {
  Looks looks{};
  // Starts as blanks in the text colours, so rows a case leaves unpainted are equal in both grids
  // and count as unchanged.
  explicit Grid(pc::Cell fill = {' ', kText}) { looks.fill(LookOf(fill)); }

  void Put(int row, int column, pc::Cell cell) { looks[row * kColumns + column] = LookOf(cell); }
  void Text(int row, std::string_view text, int column = 0, std::uint8_t attribute = kText) {
    for (const char c : text) Put(row, column++, {static_cast<std::uint8_t>(c), attribute});
  }
  // Rows top..bottom moved by `shift` (up when positive), the rows brought in `fill`.
  void Shift(int top, int bottom, int shift, pc::Cell fill = {' ', kText}) {
    // Read from a copy: a downward move takes a row from one above it, which the loop has already
    // overwritten.
    const Looks before = looks;
    for (int row = top; row <= bottom; ++row)
      for (int column = 0; column < kColumns; ++column) {
        // With rows 5..12 and a shift of 2, row 5 takes row 7, while rows 11 and 12 would take 13
        // and 14, outside the region, and get `fill`.
        const int from = row + shift;
        const bool kept = from >= top && from <= bottom;
        looks[row * kColumns + column] = kept ? before[from * kColumns + column] : LookOf(fill);
      }
  }
};

// Rows top..bottom show a document from its line `first` on, as a text viewer does.
void Document(Grid& grid, int top, int bottom, int first, int column = 0) {
  for (int row = top; row <= bottom; ++row) grid.Text(row, vt_test::DocumentLine(first + row - top), column);
}

struct Screens {
  Grid wanted;
  Grid shown;
};

// Rows 0..bottom show the document from line `shown_first` on and are wanted from
// line `wanted_first` on.
std::function<void(Screens&)> DocumentMoved(int bottom, int shown_first, int wanted_first) {
  return [=](Screens& s) {
    Document(s.shown, 0, bottom, shown_first);
    Document(s.wanted, 0, bottom, wanted_first);
  };
}

// Rows 0..22 show rules, each with a letter of its own in `column`, and are wanted five
// rows further up.
std::function<void(Screens&)> RulesMoved(int column) {
  return [=](Screens& s) {
    for (int row = 0; row <= 22; ++row) {
      std::string rule(80, '-');
      rule[static_cast<std::size_t>(column)] = static_cast<char>('A' + row);
      s.shown.Text(row, rule);
      if (row >= 5) s.wanted.Text(row - 5, rule);
    }
  };
}

struct Case {
  const char* what;
  std::function<void(Screens&)> draw;
  std::optional<Scroll> found;
  int rows = kRows;
  int columns = kColumns;
};

TEST(ScrollFinderTest, FindsTheScrollThatLeavesLeastToDrawOrNone) {
  const Case cases[] = {
      {"nothing changed", DocumentMoved(22, 0, 0), std::nullopt},
      {"a document scrolled up by a line above rows that stay", DocumentMoved(22, 10, 11), Scroll{0, 22, 1}},
      {"a document scrolled down by a line", DocumentMoved(22, 10, 9), Scroll{0, 22, -1}},
      {"a document scrolled up by three lines", DocumentMoved(22, 10, 13), Scroll{0, 22, 3}},
      {"a region inside a frame, the frame's rows and the rows beside it kept",
       [](Screens& s) {
         for (Grid* grid : {&s.shown, &s.wanted}) {
           grid->Text(0, std::string(80, '='));
           grid->Text(3, std::string(80, '-'));
           grid->Text(20, std::string(80, '-'));
           grid->Text(24, std::string(80, '='));
           Document(*grid, 1, 2, 90);
           Document(*grid, 21, 23, 95);
         }
         Document(s.shown, 4, 19, 0, 2);
         Document(s.wanted, 4, 19, 2, 2);
       },
       Scroll{4, 19, 2}},
      {"a cell in each of two rows far apart: drawn in place",
       [](Screens& s) {
         Document(s.shown, 0, 24, 0);
         Document(s.wanted, 0, 24, 0);
         s.wanted.Text(3, "X", 40);
         s.wanted.Text(17, "Y", 40);
       },
       std::nullopt},
      {"a line scrolled in a short region: the scroll costs more than the rows it saves",
       [](Screens& s) {
         s.shown.Text(5, "ab");
         s.shown.Text(6, "cd");
         s.wanted.Text(5, "cd");
         s.wanted.Text(6, "ef");
       },
       std::nullopt},
      {"one changed row, however much an erase would save: never a region of one row",
       [](Screens& s) {
         Document(s.shown, 0, 24, 0);
         Document(s.wanted, 0, 24, 0);
         s.wanted.Text(9, std::string(80, ' '));
       },
       std::nullopt},
      {"text rows wanted blank: a shift by all the changed rows erases them",
       [](Screens& s) {
         Document(s.shown, 0, 24, 0);
         Document(s.wanted, 0, 24, 0);
         for (int row = 5; row <= 12; ++row) s.wanted.Text(row, std::string(80, ' '));
       },
       Scroll{5, 12, 8}},
      {"the notice's row, changed too, stays out of the region",
       [](Screens& s) {
         Document(s.shown, 0, 22, 10);
         Document(s.wanted, 0, 22, 11);
         s.shown.Text(23, "status");
         s.wanted.Text(23, "Window 80 x 24 is too small: needs 80 x 24", 0, 0x4F);
       },
       Scroll{0, 22, 1}, 23},
      {"only the notice's row changed",
       [](Screens& s) { s.wanted.Text(19, "Window 60 x 20 is too small: needs 80 x 24", 0, 0x4F); },
       std::nullopt, 19, 60},
      {"a document scrolled by a page: the two rows it keeps are moved, not drawn", DocumentMoved(22, 10, 31),
       Scroll{0, 22, 21}},
      // A row's every cell tells it apart, wherever the one cell that differs lies.
      {"rows alike but for their first cell", RulesMoved(0), Scroll{0, 22, 5}},
      {"rows alike but for their second cell", RulesMoved(1), Scroll{0, 22, 5}},
      {"rows alike but for their fourth cell", RulesMoved(3), Scroll{0, 22, 5}},
      {"what lies right of the window is not compared",
       [](Screens& s) {
         Document(s.shown, 0, 24, 10);
         Document(s.wanted, 0, 24, 11);
         for (int row = 0; row < kRows; ++row) {
           s.shown.Text(row, "row " + std::to_string(row), 72);
           s.wanted.Text(row, "row " + std::to_string(row), 72);
         }
       },
       Scroll{0, 24, 1}, kRows, 60},
  };
  for (const Case& c : cases) {
    Screens screens;
    c.draw(screens);
    const auto found = FindScroll(screens.wanted.looks, screens.shown.looks, c.rows, c.columns);
    EXPECT_EQ(found.has_value(), c.found.has_value()) << c.what;
    if (found && c.found) {
      EXPECT_EQ(*found, *c.found) << c.what << ": rows " << found->top << ".." << found->bottom << " by "
                                  << found->shift;
    }
  }
}

// Whatever the grids, a scroll found lies within the rows given, spans two of them at
// least and moves them by no more than it has.
TEST(ScrollFinderTest, AScrollFoundIsOneATerminalCanDo) {
  std::mt19937 random(7);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  int found = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    Grid shown;
    Document(shown, 0, 24, pick(0, 50));
    Grid wanted = shown;
    // The region may be a single row. For rows 20..24 the span is 5 and the shift lies in -5..5,
    // where 0 moves nothing and either end replaces the whole region.
    const int top = pick(0, 24), bottom = pick(top, 24), span = bottom - top + 1;
    wanted.Shift(top, bottom, pick(-span, span), {static_cast<std::uint8_t>(pick(0, 1) ? ' ' : '#'), kText});
    for (int n = pick(0, 20); n > 0; --n) wanted.Put(pick(0, 24), pick(0, 79), {'*', 0x1E});
    // The window is chosen apart from the region, which may therefore lie partly or wholly outside
    // what FindScroll is given.
    const int rows = pick(1, kRows), columns = pick(1, kColumns);
    const auto scroll = FindScroll(wanted.looks, shown.looks, rows, columns);
    if (!scroll) continue;
    ++found;
    ASSERT_LE(0, scroll->top) << trial;
    ASSERT_LT(scroll->top, scroll->bottom) << trial;
    ASSERT_LT(scroll->bottom, rows) << trial;
    ASSERT_NE(scroll->shift, 0) << trial;
    ASSERT_LE(std::abs(scroll->shift), scroll->bottom - scroll->top + 1) << trial;
  }
  EXPECT_GT(found, 200);  // the trials do reach the scrolls they check
}

// What the program's screen looks like once it waits after `keys`.
Looks ProgramLooksAfter(std::initializer_list<pc::KeyEvent> keys) {
  testing_support::TestMachine test;
  test.host.empty_polls_allowed = 0;
  test.host.keys = keys;
  try {
    app::RunQvxnfo(test.machine);
  } catch (const testing_support::ScriptExhausted&) {
    // it waits for the next key
  }
  Looks looks{};
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
      looks[row * kColumns + column] = LookOf(test.machine.video.at(row, column));
  return looks;
}

TEST(ScrollFinderTest, TheViewerPagedDownTwiceFromTheTopScrollsByWhatItKeeps) {
  // The second Page Down stops at the document's end, 21 lines on: two rows stay. The
  // document's blank lines and rules vote for shifts of their own, which must not
  // outvote the two.
  constexpr pc::KeyEvent kAnyKey{'x', 0x2D}, kPageDown{0xE0, 0x51};
  const Looks once = ProgramLooksAfter({kAnyKey, kPageDown});
  const Looks twice = ProgramLooksAfter({kAnyKey, kPageDown, kPageDown});
  const auto found = FindScroll(twice, once, kRows, kColumns);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(*found, (Scroll{0, 22, 21})) << found->top << ".." << found->bottom << " by " << found->shift;
}

TEST(ScrollFinderTest, CommonestBlankCountsTheBlanksOfTheRowsAndColumnsGiven) {
  Grid grid({'x', 0x07});
  for (int column = 0; column < 10; ++column) grid.Put(2, column, {' ', 0x1F});
  for (int column = 10; column < 14; ++column) grid.Put(2, column, {' ', 0x17});  // a blank's foreground is no matter
  for (int column = 14; column < 16; ++column) grid.Put(3, column, {' ', 0x9E});  // blink is no background
  for (int column = 20; column < 40; ++column) grid.Put(4, column, {' ', 0x40});
  for (int column = 50; column < 80; ++column) grid.Put(3, column, {' ', 0x20});   // right of the window
  const struct {
    int top, bottom, columns;
    int background, count;
  } cases[] = {{2, 3, 50, 1, 16}, {2, 4, 50, 4, 20}, {2, 3, 80, 2, 30}, {5, 9, 80, 0, 0}};
  for (const auto& c : cases) {
    const CommonBlank blank = CommonestBlank(grid.looks, c.top, c.bottom, c.columns);
    EXPECT_EQ(blank.background, c.background) << c.top << ".." << c.bottom << " of " << c.columns;
    EXPECT_EQ(blank.count, c.count) << c.top << ".." << c.bottom << " of " << c.columns;
  }
}

}  // namespace
}  // namespace vt
