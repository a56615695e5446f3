#include "vt/presenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <string_view>

#include "machine_look.h"
#include "sample_document.h"
#include "terminal_model.h"
#include "vt/terminal_pen.h"

namespace vt {
namespace {

using vt_test::LooksLike;
using vt_test::Mismatch;
using vt_test::Pen;
using vt_test::PenOf;
using vt_test::TerminalModel;

// Rows top..bottom of the video moved by `shift` (up when positive), the rows
// brought in filled with `fill`.
void Shift(pc::Video& video, int top, int bottom, int shift, char fill) {
  const pc::Video before = video;
  for (int row = top; row <= bottom; ++row)
    for (int column = 0; column < pc::Video::kColumns; ++column) {
      const int from = row + shift;
      video.at(row, column) = from >= top && from <= bottom ? before.at(from, column) : pc::Cell{static_cast<std::uint8_t>(fill), 0x0F};
    }
}

constexpr std::string_view kBeginUpdate = "\x1b[?2026h";
constexpr std::string_view kEndUpdate = "\x1b[?2026l";

// Whether a frame is wrapped whole in synchronized output.
bool Wrapped(std::string_view frame) { return frame.starts_with(kBeginUpdate) && frame.ends_with(kEndUpdate); }
// A frame without its synchronized-output wrap.
std::string_view Unwrapped(std::string_view frame) {
  if (!Wrapped(frame)) return frame;
  return frame.substr(kBeginUpdate.size(), frame.size() - kBeginUpdate.size() - kEndUpdate.size());
}

// The most a region scroll takes: the region ("\x1b[10;23r"), the scroll by up to 99
// rows ("\x1b[21S") and the whole window again ("\x1b[r").
constexpr std::size_t kScrollBytes = 8 + 5 + 3;
// The longest change of pen: both colours in 24-bit and blink,
// "\x1b[0;38;2;255;255;255m\x1b[48;2;170;170;170;5m".
constexpr std::size_t kPenBytes = 42;

// What a careful writer sends for the glyphs of rows top..bottom, drawn over blanks
// of their background in a pen of their attribute: a move to each row (at most 8
// bytes, "\x1b[23;41H"), each glyph (ASCII: a byte), and between two glyphs the gap's
// blanks as spaces or a move, whichever is shorter.
std::size_t RowsBudget(const pc::Video& video, int top, int bottom) {
  constexpr std::size_t kLongestMove = 8;
  std::size_t bytes = 0;
  for (int row = top; row <= bottom; ++row) {
    std::optional<int> next;  // the column after the last glyph
    for (int column = 0; column < pc::Video::kColumns; ++column) {
      const pc::Cell cell = video.at(row, column);
      if (vt_test::GlyphOf(cell.character) == U' ') continue;  // a blank, as a person sees it
      bytes += next ? std::min<std::size_t>(static_cast<std::size_t>(column - *next), kLongestMove) : kLongestMove;
      bytes += 1;
      next = column + 1;
    }
  }
  return bytes;
}

class PresenterTest : public ::testing::TestWithParam<vt::ColourMode> {
 protected:
  // Draws the video's cells on a terminal of the given size that already shows text.
  void Start(hosting::WindowSize size) {
    terminal_ = TerminalModel(size.columns, size.rows);
    terminal_.Feed("\x1b[?7l\x1b[2;1Hold shell text\x1b[?7h");
    start_glyphs_ = terminal_.glyphs_written();
    presenter_ = Presenter(GetParam(), size);
  }
  std::string Frame() {
    std::string out;
    presenter_.Draw(hosting::ComposeFrame(video_, presenter_.size()), out);
    terminal_.Feed(out);
    return out;
  }
  // The last frame and the bytes that give the terminal back.
  std::string Leave() {
    std::string out;
    presenter_.Leave(hosting::ComposeFrame(video_, presenter_.size(), /*with_notice=*/false),
                     hosting::CursorToLeave(video_, presenter_.size()), out);
    return out;
  }
  void Fill(pc::Cell cell) {
    for (int row = 0; row < 25; ++row)
      for (int column = 0; column < 80; ++column) video_.at(row, column) = cell;
  }
  // Random cells, and now and then a run of blanks of one colour.
  void Scribble(std::mt19937& random) {
    std::uniform_int_distribution<int> any(0, 255), row(0, 24), column(0, 79), count(0, 30), blanks(-40, 40);
    for (int n = count(random); n > 0; --n) video_.at(row(random), column(random)) = {static_cast<std::uint8_t>(any(random)), static_cast<std::uint8_t>(any(random))};
    const int at = row(random), from = column(random), length = blanks(random);
    const pc::Cell blank{static_cast<std::uint8_t>(" \x00\xFF"[from % 3]), static_cast<std::uint8_t>(any(random))};
    for (int c = from; c < std::min(80, from + length); ++c) video_.at(at, c) = blank;
  }

  pc::Video video_;
  TerminalModel terminal_{80, 25};
  int start_glyphs_ = 0;  // the shell's text, drawn before the program starts
  Presenter presenter_{GetParam(), {}};
};

TEST_P(PresenterTest, TheFirstFrameScrollsTheOldTextAwayAndDrawsTheScreen) {
  Start({90, 30});
  video_.at(0, 0) = {0x01, 0x1E};
  video_.at(24, 79) = {0xDB, 0x8C};
  video_.SetCursorShape({0x27, 0x07});
  Frame();
  EXPECT_GE(terminal_.lines_scrolled_off(), 30);
  EXPECT_EQ(Mismatch(terminal_, video_, GetParam(), 25, 80), "");
  // Around the screen the window keeps the terminal's own colours.
  EXPECT_EQ(terminal_.RowText(25), std::string(90, ' '));
  EXPECT_EQ(terminal_.at(25, 0).pen, Pen{});
  EXPECT_EQ(terminal_.at(0, 80).pen, Pen{});
  EXPECT_FALSE(terminal_.cursor_visible());
  EXPECT_FALSE(terminal_.autowrap());
  EXPECT_TRUE(terminal_.faults().empty()) << terminal_.faults().front();
}

// A cell written again though it already looked right must be one of a run that
// stands between two cells of its row that did not: cheaper than moving over it.
std::string NeedlessGlyph(const TerminalModel& terminal, const std::vector<bool>& stale) {
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      if (!terminal.written(row, column) || stale[row * 80 + column]) continue;
      bool left = false, right = false;
      for (int c = 0; c < column; ++c) left = left || stale[row * 80 + c];
      for (int c = column + 1; c < 80; ++c) right = right || stale[row * 80 + c];
      if (!left || !right) return "cell " + std::to_string(row) + "," + std::to_string(column);
    }
  }
  return "";
}

TEST_P(PresenterTest, EachFrameDrawsOnlyWhatChangedAndKeepsTheTerminalEqualToTheScreen) {
  Start({80, 25});
  video_.SetCursorShape({0x27, 0x07});
  Frame();
  std::mt19937 random(1234);
  for (int frame = 0; frame < 200; ++frame) {
    const bool shifted = frame % 5 == 0;
    if (shifted) Shift(video_, frame % 7, 12 + frame % 13, frame % 3 - 1, frame % 2 ? '#' : ' ');
    Scribble(random);
    std::vector<bool> stale(80 * 25);
    for (int i = 0; i < 80 * 25; ++i) stale[i] = !LooksLike(terminal_.at(i / 80, i % 80), video_.at(i / 80, i % 80), GetParam());
    Frame();
    if (!shifted) {
      ASSERT_EQ(NeedlessGlyph(terminal_, stale), "") << "frame " << frame;
    }
    ASSERT_EQ(Mismatch(terminal_, video_, GetParam(), 25, 80), "") << "frame " << frame;
    ASSERT_FALSE(terminal_.in_update());
  }
  EXPECT_EQ(Frame(), "");
  EXPECT_TRUE(terminal_.faults().empty()) << terminal_.faults().front();
}

TEST_P(PresenterTest, RowsMovedUpOrDownAreScrolledAndOnlyTheNewRowsDrawn) {
  Start({80, 25});
  video_.SetCursorShape({0x27, 0x07});
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 79; ++column) video_.at(row, column) = {static_cast<std::uint8_t>('A' + (row + column) % 26), 0x0F};
  Frame();
  const struct {
    int top, bottom, shift, rows_drawn;
  } moves[] = {{0, 22, 1, 1}, {0, 22, 3, 3}, {0, 22, -1, 1}, {0, 22, -2, 2}, {5, 9, 1, 1}};
  for (const auto& move : moves) {
    Shift(video_, move.top, move.bottom, move.shift, static_cast<char>('0' + move.shift + 5));
    const int written = terminal_.glyphs_written();
    Frame();
    EXPECT_EQ(terminal_.glyphs_written() - written, move.rows_drawn * 80) << "shift " << move.shift;
    EXPECT_EQ(Mismatch(terminal_, video_, GetParam(), 25, 80), "") << "shift " << move.shift;
    EXPECT_EQ(terminal_.lines_scrolled_off(), 25) << "a region scroll reached the scrollback";
  }
  EXPECT_TRUE(terminal_.faults().empty()) << terminal_.faults().front();
}

// One changed cell costs a move and its glyph; the cell after the last one drawn, its
// glyph alone, the cursor standing there; one two cells further, no more than the two
// blanks and the glyph, a move being longer. Each frame is held whole by the terminal
// until it says it cannot.
TEST_P(PresenterTest, OneChangedCellIsOneMoveAndOneGlyphWrappedOnlyWhereTheTerminalHoldsFrames) {
  Start({80, 25});
  video_.SetCursorShape({0x27, 0x07});
  video_.at(0, 0) = {'A', 0x07};  // so that the pen draws grey glyphs already
  Frame();
  const struct {
    pc::Position at;
    std::optional<bool> synchronized;  // what the terminal says before the frame
    std::size_t budget;
  } steps[] = {
      {{12, 40}, std::nullopt, 9},  // "\x1b[13;41H" and the glyph
      {{12, 41}, false, 1},
      {{12, 44}, true, 3},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE("cell " + std::to_string(step.at.row) + "," + std::to_string(step.at.column));
    video_.at(step.at.row, step.at.column) = {'X', 0x07};
    if (step.synchronized) presenter_.SetSynchronizedOutput(*step.synchronized);
    const int written = terminal_.glyphs_written();
    const std::string out = Frame();
    EXPECT_EQ(Mismatch(terminal_, video_, GetParam(), 25, 80), "");
    EXPECT_EQ(Wrapped(out), step.synchronized != false) << out;
    EXPECT_LE(Unwrapped(out).size(), step.budget) << out;
    EXPECT_GE(terminal_.glyphs_written() - written, 1);
  }
  EXPECT_TRUE(terminal_.faults().empty()) << terminal_.faults().front();
}

// A text viewer's keys, each a frame: a document in grey on blue in rows 1-23 above
// a status row, moved by a line or by a page of 23 lines. A key costs at most the
// scroll, a change of pen and the rows it brings in as a careful writer sends them
// (RowsBudget): a frame that redraws rows the terminal could have moved, or the
// whole screen, is over it. A frame in which nothing changed sends nothing at all.
TEST_P(PresenterTest, EachKeyOfAViewerCostsTheScrollAndTheRowsItBringsAndNothingWhenIdle) {
  Start({80, 25});
  video_.SetCursorShape({0x27, 0x07});
  constexpr int kLines = 23;  // rows 0-22 show the document
  const auto show = [&](int first_line) {
    Fill({' ', 0x17});
    for (int row = 0; row < kLines; ++row) {
      const std::string line = vt_test::DocumentLine(first_line + row);
      for (std::size_t column = 0; column < line.size(); ++column)
        video_.at(row, static_cast<int>(column)) = {static_cast<std::uint8_t>(line[column]), 0x17};
    }
    const std::string status = "Esc leaves, the arrows and PgUp/PgDn move";
    for (std::size_t column = 0; column < status.size(); ++column)
      video_.at(24, static_cast<int>(column)) = {static_cast<std::uint8_t>(status[column]), 0x70};
  };
  show(100);
  Frame();
  const struct {
    const char* key;
    int first_line;
    int new_top, new_bottom;  // the rows it brings in
  } keys[] = {
      {"Down", 101, 22, 22}, {"Up", 100, 0, 0}, {"PgDn", 123, 0, 22}, {"PgUp", 100, 0, 22}, {"Down", 101, 22, 22},
  };
  const int scrolled = terminal_.lines_scrolled_off();
  for (const auto& key : keys) {
    SCOPED_TRACE(std::string(key.key) + " to line " + std::to_string(key.first_line));
    show(key.first_line);
    const std::string out = Frame();
    EXPECT_EQ(Mismatch(terminal_, video_, GetParam(), 25, 80), "");
    const std::size_t budget = kScrollBytes + kPenBytes + RowsBudget(video_, key.new_top, key.new_bottom);
    EXPECT_LE(Unwrapped(out).size(), budget);
    EXPECT_EQ(Frame(), "") << "a frame that changes nothing";
  }
  EXPECT_EQ(terminal_.lines_scrolled_off(), scrolled) << "a region scroll reached the scrollback";
  EXPECT_TRUE(terminal_.faults().empty()) << terminal_.faults().front();
}

// A row of letters and long runs of blanks: each run costs at most an erase and the
// move past it ("\x1b[30X\x1b[30C", or "\x1b[K" at the row's end), never its spaces.
TEST_P(PresenterTest, BlankRunsAreErasedWhereThatIsShorterThanSpaces) {
  Start({80, 25});
  video_.SetCursorShape({0x27, 0x07});
  Fill({'x', 0x17});
  Frame();
  for (int column = 0; column < 80; ++column) video_.at(5, column) = {' ', 0x17};
  for (int column = 0; column < 8; ++column) {
    video_.at(5, column) = {static_cast<std::uint8_t>('a' + column), 0x17};
    video_.at(5, 38 + column) = {static_cast<std::uint8_t>('i' + column), 0x17};
  }
  video_.at(5, 50) = {0xFF, 0x1E};  // a blank: only its background shows
  const std::string out = Frame();
  EXPECT_EQ(Mismatch(terminal_, video_, GetParam(), 25, 80), "");
  constexpr std::size_t kMove = 8, kLetters = 16, kErase = 10;
  EXPECT_LE(Unwrapped(out).size(), kMove + kLetters + 2 * kErase) << out;
  EXPECT_TRUE(terminal_.faults().empty()) << terminal_.faults().front();
}

TEST_P(PresenterTest, TheCursorIsShownAtTheMachinesCursorOnlyWhileItIsVisible) {
  Start({80, 25});
  video_.SetCursorPosition({5, 10});
  video_.at(0, 0) = {'A', 0x07};
  Frame();
  EXPECT_TRUE(terminal_.cursor_visible());
  EXPECT_EQ(terminal_.cursor_row(), 5);
  EXPECT_EQ(terminal_.cursor_column(), 10);
  video_.SetCursorShape({0x27, 0x07});
  Frame();
  EXPECT_FALSE(terminal_.cursor_visible());
  video_.SetCursorShape({6, 7});
  video_.SetCursorPosition({24, 79});
  Frame();
  EXPECT_TRUE(terminal_.cursor_visible());
  EXPECT_EQ(terminal_.cursor_row(), 24);
  EXPECT_EQ(terminal_.cursor_column(), 79);
}

TEST_P(PresenterTest, ASmallWindowShowsWhatFitsAndTheSizeNeeded) {
  Start({60, 20});
  for (int row = 0; row < 25; ++row) video_.at(row, 0) = {static_cast<std::uint8_t>('A' + row), 0x0F};
  video_.SetCursorPosition({22, 0});
  Frame();
  EXPECT_EQ(Mismatch(terminal_, video_, GetParam(), 19, 60), "");
  EXPECT_EQ(terminal_.RowText(19).substr(0, 42), "Window 60 x 20 is too small: needs 80 x 24");
  EXPECT_EQ(terminal_.at(19, 0).pen, PenOf(hosting::kSizeNoticeAttribute, GetParam()));
  EXPECT_FALSE(terminal_.cursor_visible());  // its cell is out of sight
  EXPECT_TRUE(terminal_.faults().empty()) << terminal_.faults().front();
}

TEST_P(PresenterTest, A24RowWindowLosesOnlyRow25) {
  Start({80, 24});
  video_.at(23, 79) = {'Z', 0x07};
  video_.at(24, 0) = {'!', 0x07};
  Frame();
  EXPECT_EQ(Mismatch(terminal_, video_, GetParam(), 24, 80), "");
  // The blanks came with the line feeds that pushed the old text away.
  EXPECT_EQ(terminal_.glyphs_written() - start_glyphs_, 1);
  EXPECT_TRUE(terminal_.faults().empty()) << terminal_.faults().front();
}

TEST_P(PresenterTest, AResizeClearsTheWindowAndRepaints) {
  Start({60, 20});
  video_.at(0, 0) = {'A', 0x07};
  Frame();
  presenter_.Resize({100, 30});
  terminal_.Resize(100, 30);
  Frame();
  EXPECT_EQ(Mismatch(terminal_, video_, GetParam(), 25, 80), "");  // the notice's row too
  EXPECT_EQ(terminal_.at(0, 80).pen, Pen{});
  EXPECT_EQ(terminal_.at(29, 0).pen, Pen{});
}

// Growing a window, or coming back to it, the terminal may have moved the cursor and
// left text of its own: the next frame trusts neither.
TEST_P(PresenterTest, AfterAResizeOrARepaintTheCursorIsPlacedAbsolutelyAndEveryCellDrawn) {
  Start({20, 5});
  video_.SetCursorShape({0x27, 0x07});
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column)
      video_.at(row, column) = {static_cast<std::uint8_t>("ab  "[(row + column) % 4]), 0x17};
  Frame();
  presenter_.Resize({80, 25});
  terminal_.Resize(80, 25);
  terminal_.Feed("\x1b[0m\x1b[1;1Hreflowed\x1b[9;40Hfragment\x1b[17;3H");
  Frame();
  EXPECT_EQ(Mismatch(terminal_, video_, GetParam(), 25, 80), "");

  const int scrolled = terminal_.lines_scrolled_off();
  presenter_.Repaint();
  terminal_.Feed("\x1b[0m\x1b[2;2Hstray\x1b[24;70Htext\x1b[5;5H");
  Frame();
  EXPECT_EQ(Mismatch(terminal_, video_, GetParam(), 25, 80), "");
  EXPECT_EQ(terminal_.lines_scrolled_off(), scrolled) << "a repaint pushed the screen into the scrollback";

  // A few cells, the last drawn one short of the row's end: the cursor is taken to
  // stand after it, a few cells from the first one to draw again.
  Fill({' ', 0x07});
  video_.at(10, 5) = {'X', 0x07};
  video_.at(10, 7) = {'Y', 0x07};
  Frame();
  presenter_.Repaint();
  terminal_.Feed("\x1b[3;4H");
  Frame();
  EXPECT_EQ(Mismatch(terminal_, video_, GetParam(), 25, 80), "");
  EXPECT_TRUE(terminal_.faults().empty()) << terminal_.faults().front();
}

TEST_P(PresenterTest, ANewColourModeRedrawsEveryCellInIt) {
  Start({80, 25});
  video_.SetCursorShape({0x27, 0x07});
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column)
      video_.at(row, column) = {static_cast<std::uint8_t>(column % 3 ? 0xDB : ' '),
                                static_cast<std::uint8_t>(row * 80 + column)};
  Frame();
  const int scrolled = terminal_.lines_scrolled_off();
  for (const vt::ColourMode mode : {vt::ColourMode::kStandard16, vt::ColourMode::kPalette256, vt::ColourMode::kTrueColour}) {
    presenter_.SetColourMode(mode);
    Frame();
    EXPECT_EQ(Mismatch(terminal_, video_, mode, 25, 80), "");
  }
  EXPECT_EQ(terminal_.lines_scrolled_off(), scrolled) << "a repaint pushed the screen into the scrollback";
  EXPECT_TRUE(terminal_.faults().empty()) << terminal_.faults().front();
}

// GNU screen's erase fills with the terminal's own background: every blank, moved
// or not, is then written, and nothing is erased or scrolled.
TEST_P(PresenterTest, WithoutBackgroundEraseEveryBlankIsWrittenAsASpace) {
  Start({80, 25});
  terminal_ = TerminalModel(80, 25, /*background_erase=*/false);
  presenter_.SetBackgroundErase(false);
  video_.SetCursorShape({0x27, 0x07});
  Fill({' ', 0x17});
  std::mt19937 random(99);
  for (int frame = 0; frame < 60; ++frame) {
    if (frame % 3 == 0) Shift(video_, 0, 22, frame % 2 ? 1 : -1, ' ');
    Scribble(random);
    const std::string out = Frame();
    ASSERT_EQ(Mismatch(terminal_, video_, GetParam(), 25, 80), "") << "frame " << frame;
    for (const char* erase : {"K", "X", "S", "T", "r"}) {
      const std::regex sequence(std::string("\x1b\\[[0-9;]*") + erase);
      ASSERT_FALSE(std::regex_search(out, sequence)) << "frame " << frame << " sends CSI " << erase;
    }
  }
  presenter_.Resize({90, 30});
  terminal_.Resize(90, 30);
  Frame();
  EXPECT_EQ(Mismatch(terminal_, video_, GetParam(), 25, 80), "");
  EXPECT_TRUE(terminal_.faults().empty()) << terminal_.faults().front();
}

// tmux in a window one column wide keeps its cursor past the edge after the notice's
// only cell: a last frame drawn there without a move would be dropped.
TEST_P(PresenterTest, InAOneCellWindowTheLastFrameReplacesTheNotice) {
  Start({1, 1});
  terminal_ = TerminalModel(1, 1);  // no shell text: it would not fit
  video_.at(0, 0) = {'Q', 0x07};
  Frame();
  ASSERT_EQ(terminal_.RowText(0), "W");
  terminal_.Feed(Leave());
  EXPECT_EQ(Mismatch(terminal_, video_, GetParam(), 1, 1), "");
  EXPECT_TRUE(terminal_.faults().empty()) << terminal_.faults().front();
}

TEST_P(PresenterTest, LeavingShowsTheCursorAtItsCellTurnsAutowrapOnAndGivesThePenBack) {
  Start({80, 25});
  video_.SetCursorShape({0x27, 0x07});
  video_.at(3, 3) = {'Q', 0x0F};
  Frame();
  video_.SetCursorPosition({19, 0});
  video_.SetCursorShape({6, 7});
  terminal_.Feed(Leave());
  EXPECT_EQ(terminal_.cursor_row(), 19);
  EXPECT_EQ(terminal_.cursor_column(), 0);
  EXPECT_TRUE(terminal_.cursor_visible());
  EXPECT_TRUE(terminal_.autowrap());
  EXPECT_EQ(terminal_.pen(), Pen{});  // the shell writes in the user's colours again
  EXPECT_EQ(Mismatch(terminal_, video_, GetParam(), 25, 80), "");
  EXPECT_TRUE(terminal_.faults().empty()) << terminal_.faults().front();
}

TEST_P(PresenterTest, AfterLeavingTheNextFrameStartsOverAndRepaintsEverything) {
  Start({80, 25});
  video_.at(3, 3) = {'Q', 0x0F};
  Frame();
  terminal_.Feed(Leave());
  terminal_.Feed("\x1b[?7l\x1b[44m\r\n[1]+  Stopped   qvxnfo\r\n$ fg\r\n\x1b[?7h");
  const int scrolled = terminal_.lines_scrolled_off();
  Frame();
  EXPECT_GE(terminal_.lines_scrolled_off() - scrolled, 25);
  EXPECT_EQ(Mismatch(terminal_, video_, GetParam(), 25, 80), "");
  EXPECT_FALSE(terminal_.autowrap());
}

// The presenter survivor: a continue into a window of another size starts over
// with one clear, the line feeds that push the shell's text away, and no other.
TEST_P(PresenterTest, AContinueIntoAResizedWindowClearsNoMoreThanTheFirstFrameDoes) {
  Start({80, 25});
  video_.at(3, 3) = {'Q', 0x0F};
  Frame();
  terminal_.Feed(Leave());
  presenter_.Reacquire();
  presenter_.Resize({100, 30});
  terminal_.Resize(100, 30);
  const std::string frame = Frame();
  EXPECT_EQ(frame.find("\x1b[2J"), std::string::npos) << "an erase after the line feeds that cleared it";
  EXPECT_EQ(Mismatch(terminal_, video_, GetParam(), 25, 80), "");
}

// A frame larger than its budget goes in pieces of its first rows, each one that
// fits (one row at the least), each against what the terminal shows by then; the
// last piece completes it, and another screen meanwhile is simply the one drawn on.
TEST_P(PresenterTest, AFrameGoesInPiecesOfItsFirstRowsAndEachPieceFollowsTheLatestScreen) {
  Start({80, 25});
  Fill({0xDB, 0x0E});
  Frame();
  // A row of one glyph and one colour each: some 250 bytes a row.
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column)
      video_.at(row, column) = {static_cast<std::uint8_t>(0xB0 + row % 3), static_cast<std::uint8_t>(0x10 + row % 7)};
  constexpr std::size_t kBudget = 600;
  int pieces = 0;
  for (bool whole = false; !whole; ++pieces) {
    ASSERT_LT(pieces, 25) << "no piece got further";
    std::string out;
    whole = presenter_.Draw(hosting::ComposeFrame(video_, presenter_.size()), out, kBudget);
    terminal_.Feed(out);
    if (!whole) {
      EXPECT_LE(out.size(), kBudget + 2 * 8) << "piece " << pieces;  // the frame's wrapping aside
    }
    if (pieces == 3) video_.at(24, 0) = {'z', 0x4F};  // the screen moves on between pieces
  }
  EXPECT_GT(pieces, 2);
  EXPECT_EQ(Mismatch(terminal_, video_, GetParam(), 25, 80), "");
  EXPECT_TRUE(terminal_.faults().empty()) << terminal_.faults().front();
}

// Cells a person tells apart must never look alike to the presenter, however the
// character and the attribute are packed: each second cell replaces the first on a
// screen already shown, and the terminal must follow.
TEST_P(PresenterTest, CellsThatDifferAreNeverTakenForEachOther) {
  const struct {
    pc::Cell before, after;
  } pairs[] = {
      {{'@', 0x87}, {'A', 0x07}},  // the character's low bit against the blink bit
      {{'A', 0x07}, {'@', 0x87}},
      {{0x01, 0x0F}, {0x00, 0x8F}},
      {{'B', 0x01}, {'C', 0x01}},
      {{0xFE, 0x70}, {0xFF, 0x70}},  // a glyph and a blank of the same background
      {{' ', 0x10}, {' ', 0x20}},    // blanks of two backgrounds
  };
  Start({80, 25});
  video_.SetCursorShape({0x27, 0x07});
  Frame();
  for (const auto& pair : pairs) {
    video_.at(7, 30) = pair.before;
    Frame();
    video_.at(7, 30) = pair.after;
    Frame();
    EXPECT_EQ(Mismatch(terminal_, video_, GetParam(), 25, 80), "")
        << int{pair.before.character} << "/" << int{pair.before.attribute} << " then " << int{pair.after.character}
        << "/" << int{pair.after.attribute};
  }
}

// The size notice takes the window's last row and nothing else: every row above it
// shows the machine's, and in a window wider than the screen the notice ends where
// the screen does.
TEST_P(PresenterTest, TheSizeNoticeStaysInTheWindowsLastRow) {
  const hosting::WindowSize sizes[] = {{60, 20}, {80, 23}, {79, 30}, {100, 12}, {120, 5}};
  for (const hosting::WindowSize size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
    video_ = pc::Video{};
    for (int row = 0; row < 25; ++row)
      for (int column = 0; column < 80; ++column)
        video_.at(row, column) = {static_cast<std::uint8_t>('a' + (row + column) % 26), 0x1E};
    Start(size);
    Frame();
    const int rows = std::min(size.rows, 25), columns = std::min(size.columns, 80);
    EXPECT_EQ(Mismatch(terminal_, video_, GetParam(), rows - 1, columns), "");
    const std::string notice = "Window " + std::to_string(size.columns) + " x " + std::to_string(size.rows) +
                               " is too small: needs 80 x 24";
    EXPECT_EQ(terminal_.RowText(rows - 1).substr(0, static_cast<std::size_t>(columns)),
              (notice + std::string(80, ' ')).substr(0, static_cast<std::size_t>(columns)));
    for (int column = 0; column < columns; ++column) {
      const pc::Cell notice_cell{static_cast<std::uint8_t>(terminal_.RowText(rows - 1)[static_cast<std::size_t>(column)]),
                                 hosting::kSizeNoticeAttribute};
      EXPECT_TRUE(LooksLike(terminal_.at(rows - 1, column), notice_cell, GetParam())) << column;
    }
    for (int column = 80; column < size.columns; ++column)
      EXPECT_EQ(terminal_.at(rows - 1, column).pen, Pen{}) << column;
    EXPECT_TRUE(terminal_.faults().empty()) << terminal_.faults().front();
  }
}

// A window that comes to fit the screen exactly is cleared in the background most of
// its blanks want: they come with the erase, and only the other cells are drawn.
TEST_P(PresenterTest, AWindowResizedToFitTheScreenIsClearedInTheScreensBackground) {
  Start({60, 20});
  Fill({' ', 0x17});
  video_.SetCursorShape({0x27, 0x07});
  video_.at(0, 0) = {'A', 0x17};
  video_.at(24, 79) = {'Z', 0x17};
  Frame();
  presenter_.Resize({80, 25});
  terminal_.Resize(80, 25);
  const int written = terminal_.glyphs_written();
  const std::string out = Frame();
  EXPECT_EQ(Mismatch(terminal_, video_, GetParam(), 25, 80), "");
  EXPECT_EQ(terminal_.glyphs_written() - written, 2);
  for (const std::string_view again : {"\x1b[K", "X", "\x1b[r"})
    EXPECT_EQ(out.find(again), std::string::npos) << "blanks erased or scrolled in again: " << out;
  EXPECT_TRUE(terminal_.faults().empty()) << terminal_.faults().front();
}

// Moves are counted from where the last one, an erase or the shown cursor left the
// terminal's cursor: each frame here makes relative moves, and a cursor the
// presenter lost track of would put the cells in the wrong place.
TEST_P(PresenterTest, RelativeMovesStartWhereTheCursorWasLeft) {
  Start({80, 25});
  Fill({'x', 0x17});
  video_.SetCursorPosition({3, 10});
  Frame();
  std::string moves;
  const auto step = [&](auto change) {
    change();
    moves += Frame();
    ASSERT_EQ(Mismatch(terminal_, video_, GetParam(), 25, 80), "") << moves;
  };
  // A cell right of the shown cursor.
  step([&] { video_.at(3, 14) = {'a', 0x17}; });
  // An erased run and a cell beyond it on the same row.
  step([&] {
    for (int column = 20; column < 60; ++column) video_.at(5, column) = {' ', 0x17};
    video_.at(5, 70) = {'b', 0x17};
  });
  // Erased to the end of a row, then a cell at the start of the next.
  step([&] {
    for (int column = 30; column < 80; ++column) video_.at(8, column) = {' ', 0x17};
    video_.at(9, 1) = {'c', 0x17};
  });
  // The cursor hidden, then a cell a little left of where it was drawn last.
  step([&] {
    video_.SetCursorShape({0x27, 0x07});
    video_.at(9, 0) = {'d', 0x17};
    video_.at(12, 0) = {'e', 0x17};
  });
  EXPECT_NE(moves.find("\x1b[C"), std::string::npos) << moves;
  EXPECT_TRUE(terminal_.faults().empty()) << terminal_.faults().front();
}

INSTANTIATE_TEST_SUITE_P(EachColourMode, PresenterTest,
                         ::testing::Values(vt::ColourMode::kStandard16, vt::ColourMode::kPalette256, vt::ColourMode::kTrueColour),
                         [](const auto& info) {
                           switch (info.param) {
                             case vt::ColourMode::kStandard16: return "Standard16";
                             case vt::ColourMode::kPalette256: return "Palette256";
                             case vt::ColourMode::kTrueColour: return "TrueColour";
                           }
                           return "";
                         });

}  // namespace
}  // namespace vt
