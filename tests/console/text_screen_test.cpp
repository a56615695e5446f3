/*
 * Checks where printed text lands, which colour it gets and where the print position ends, by
 * reading video memory after each step. The screen keeps its own print position and colour,
 * counted from 1, while the video side counts from 0, hence the subtractions. Later tests mix in
 * stream output to show that the two do not disturb each other, then give the screen redirected
 * standard handles, where text goes out as bytes instead of cells. The last one covers what the
 * end of a run does to the cursor.
 */
#include "console/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console_stream.h"
#include "console/program_exit.h"
#include "support/screen_text.h"
#include "support/test_host.h"

namespace {

using testing_support::TrimmedRow;

class TextScreenTest : public ::testing::Test {
 protected:
  testing_support::TestMachine m;
  // Built with empty handles, so this screen writes to video memory; tests of redirection build
  // their own.
  console::TextScreen screen{m.machine, {}};
  pc::Video& video = m.machine.video;
};

TEST_F(TextScreenTest, ClearScreenBlanksAll25RowsHidesTheCursorAndHomes) {
  // Row 25 stays put when text scrolls, so it is filled here to prove that clearing reaches it
  // too.
  testing_support::Fill(video, 25, 1, "status", 0x4F);
  screen.SetForeground(15);
  screen.ClearScreen();
  for (const pc::Cell& cell : video.cells()) ASSERT_EQ(cell, (pc::Cell{' ', 0x0F}));
  EXPECT_EQ(video.cursor(), (pc::Position{0, 0}));
  EXPECT_FALSE(video.cursor_visible());
  EXPECT_EQ(screen.print_row(), 1);
  // Construction, the colour change and the clear together load the palette just once.
  EXPECT_EQ(video.palette_loads(), 1);
}

// Where a text lands and where the print position ends, from a given start.
TEST_F(TextScreenTest, RoomCheckAndLineEnd) {
  struct Case {
    int row, column;
    std::size_t length;
    int first_row, first_column;  // where the text's first byte lands
    int end_row;                  // print row afterwards (column is always 1)
  };
  // A text fits when column + length - 1 is at most 80. From column 10, 71 bytes end at column 80
  // and stay; 72 would end at 81, so they start on row 2 and the line end leaves row 3. At column
  // 1 there is no better row to move to, so 85 bytes put 80 on row 1 and 5 on row 2.
  const Case cases[] = {
      {1, 1, 79, 1, 1, 2},     // fits, column 80 untouched
      {1, 1, 80, 1, 1, 2},     // fills the row: one line end, not two
      {1, 1, 85, 1, 1, 3},     // longer than a row at column 1: continues below
      {1, 10, 75, 2, 1, 3},    // does not fit at column 10: starts on the next row
      {1, 10, 71, 1, 10, 2},   // exactly fits at column 10
      {1, 10, 72, 2, 1, 3},    // one byte more than fits at column 10: the next row
      {1, 2, 80, 2, 1, 3},     // a whole row's worth at column 2: the next row, filled
      {23, 1, 79, 23, 1, 24},  // row 23: no scroll
      {24, 1, 79, 23, 1, 24},  // row 24: scrolls, so the text ends up on row 23
      {25, 1, 10, 25, 1, 24},  // row 25 stays put; rows 1-24 scroll
      {5, 1, 0, 0, 0, 6},      // empty: only the line end
  };
  for (const Case& c : cases) {
    screen.ClearScreen();
    screen.Locate(c.row, c.column);
    screen.PrintLine(std::string(c.length, 'x'));
    EXPECT_EQ(screen.print_row(), c.end_row) << c.row << "," << c.column << " len " << c.length;
    EXPECT_EQ(screen.print_column(), 1);
    EXPECT_EQ(video.cursor(), (pc::Position{c.end_row - 1, 0}));
    // The empty case has zeros for its landing place, which would index outside the screen if they
    // were used.
    if (c.length > 0) {
      EXPECT_EQ(video.at(c.first_row - 1, c.first_column - 1).character, 'x') << c.row << "," << c.column;
      // All the bytes are alike, so a blank cell to the left is what proves the text starts here
      // and not earlier.
      if (c.first_column > 1) {
        EXPECT_EQ(video.at(c.first_row - 1, c.first_column - 2).character, ' ');
      }
      if (c.first_row > c.row) {
        EXPECT_EQ(TrimmedRow(video, c.row), "") << "a text that does not fit leaves its row as it was";
      }
    }
  }
}

TEST_F(TextScreenTest, ScrollKeepsRow25AndColumn80IsNeverWrittenBy79Bytes) {
  screen.ClearScreen();
  testing_support::Fill(video, 25, 1, "row 25", 0x07);
  // Fill writes cells directly, leaving the print position alone; this row is the one the scroll
  // has to push off the top.
  testing_support::Fill(video, 1, 1, "first", 0x07);
  screen.Locate(24, 1);
  // The text is written on row 24 and the line end scrolls rows 1 to 24, so it finishes on row 23
  // above a blank row 24.
  screen.PrintLine(std::string(79, 'y'));
  EXPECT_EQ(TrimmedRow(video, 25), "row 25");
  EXPECT_EQ(TrimmedRow(video, 23), std::string(79, 'y'));
  EXPECT_EQ(TrimmedRow(video, 24), "");
  EXPECT_NE(TrimmedRow(video, 1), "first");
  EXPECT_EQ(video.at(22, 79).character, ' ');
}

TEST_F(TextScreenTest, SetForegroundColoursLaterWritesOnlyAndSetsBlinkAbove15) {
  screen.ClearScreen();
  screen.PrintLine("grey");
  screen.SetForeground(15);
  screen.PrintLine("white");
  // 20 is 16 + 4: the 4 stays as the colour and the 16 becomes the blink bit 0x80, giving 0x84.
  screen.SetForeground(20);
  screen.PrintLine("blink");
  EXPECT_EQ(video.at(0, 0).attribute, 0x07);
  EXPECT_EQ(video.at(1, 0).attribute, 0x0F);
  EXPECT_EQ(video.at(2, 0).attribute, 0x84);
  EXPECT_EQ(screen.attribute(), 0x84);
}

TEST_F(TextScreenTest, OutOfRangeArgumentsFailBeforeAnythingChanges) {
  screen.ClearScreen();
  screen.Locate(25, 80);  // the bottom-right corner is allowed
  EXPECT_EQ(video.cursor(), (pc::Position{24, 79}));
  const std::pair<int, int> bad_places[] = {{0, 1}, {26, 1}, {1, 0}, {1, 81}};
  for (auto [row, column] : bad_places) {
    try {
      screen.Locate(row, column);
      ADD_FAILURE() << row << "," << column << " was accepted";
    } catch (const console::FatalError& e) {
      EXPECT_EQ(e.number, 5);
    }
    // Still the corner set before the loop: a refused Locate must not move the row or the cursor,
    // even when one of its two arguments was valid.
    EXPECT_EQ(screen.print_row(), 25);
    EXPECT_EQ(video.cursor(), (pc::Position{24, 79}));
  }
  // The values just outside the accepted range of 0 to 31.
  for (int n : {-1, 32}) EXPECT_THROW(screen.SetForeground(n), console::FatalError);
  EXPECT_EQ(screen.attribute(), 0x07);
}

TEST_F(TextScreenTest, StreamOutputMovesNeitherThePrintPositionNorTheColour) {
  console::ConsoleStreams streams(m.machine);
  screen.ClearScreen();
  screen.Locate(5, 1);
  streams.OpenConsoleStream(1);
  // Changes the console's colours and moves the cursor to row 10, yet the next PrintLine must
  // still land on row 5 in 0x07.
  streams.StreamWriteLine(1, "\x1b[1;44m\x1b[10;10Hstream");
  screen.PrintLine("text");
  EXPECT_EQ(TrimmedRow(video, 5), "text");
  EXPECT_EQ(video.at(4, 0).attribute, 0x07);
  screen.ClearScreen();
  EXPECT_EQ(video.at(12, 40), (pc::Cell{' ', 0x07}));
}

TEST_F(TextScreenTest, RedirectedOutputGetsTheTextAndCrLfInsteadOfTheScreen) {
  m.host.stdout_is_console = false;
  // The fixture's machine was built before the flag changed, so a second one is made on the same
  // host.
  pc::Machine machine(m.host);
  console::TextScreen redirected(machine, console::StandardHandles::Of(machine.dos));
  redirected.ClearScreen();
  // 86 bytes go out unbroken, since the 80-column room check does not apply to redirected output.
  redirected.PrintLine(std::string(85, 'r') + "\xDB");
  redirected.PrintLine("");
  EXPECT_EQ(m.host.stdout_bytes, std::string(85, 'r') + "\xDB\r\n\r\n");
  EXPECT_EQ(TrimmedRow(machine.video, 1), "");
}

TEST_F(TextScreenTest, ARowThatDoesNotReachRedirectedOutputIsADeviceIoError) {
  m.host.stdout_is_console = false;
  for (const bool takes_nothing : {false, true}) {
    pc::Machine machine(m.host);
    testing_support::DosFaults faults;
    machine.dos.SetConditions(faults);
    console::TextScreen redirected(machine, console::StandardHandles::Of(machine.dos));
    // The first pass has the host refuse the bytes, the second has the write succeed but take
    // nothing. Both must give 57, unlike a console stream, which accepts a short write.
    m.host.stdout_fails = !takes_nothing;
    faults.write_takes_nothing = takes_nothing;
    try {
      redirected.PrintLine("row");
      ADD_FAILURE() << "no failure; takes nothing: " << takes_nothing;
    } catch (const console::FatalError& e) {
      EXPECT_EQ(e.number, 57);
    }
  }
}

TEST_F(TextScreenTest, EndShowsTheStartShapeAtThePrintPosition) {
  struct Case {
    pc::CursorShape at_start, at_end;
  };
  for (const Case& c : {Case{{6, 7}, {6, 7}}, Case{{0x20, 0x00}, {7, 7}}}) {
    m.machine.video.SetCursorShape(c.at_start);
    // Built after the shape is set, because the shape found at construction is the one restored; a
    // hidden one is replaced by {7, 7}.
    console::TextScreen fresh(m.machine, {});
    fresh.ClearScreen();
    fresh.Locate(20, 1);
    video.SetCursorPosition({2, 30});  // as stream output after the Locate leaves it
    fresh.RestoreAtEnd();
    EXPECT_EQ(video.cursor_shape(), c.at_end);
    EXPECT_EQ(video.cursor(), (pc::Position{19, 0}));
  }
}

}  // namespace
