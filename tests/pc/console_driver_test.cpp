/*
 * Feeds byte strings to a console driver and checks what it leaves behind: cursor, characters,
 * attributes and bell count. Bytes pass through Send into con, which draws on the fixture's video,
 * and the checks read that video back. Sequences number rows and columns from 1 while Position and
 * at() count from 0, so ESC [10;70H lands on {9, 69}. Tests of the rendition alone build a fresh
 * driver for each case, because a driver carries its attribute from one sequence to the next.
 */
#include "pc/console_driver.h"

#include <gtest/gtest.h>

#include <string_view>

#include "support/screen_text.h"

namespace {

using testing_support::TrimmedRow;

class ConsoleDriverTest : public ::testing::Test {
 protected:
  void Send(std::string_view bytes) {
    for (char c : bytes) con.Write(static_cast<std::uint8_t>(c));
  }
  pc::Position cursor() const { return video.cursor(); }

  // The order of these two members matters: con is bound to video, so video has to be constructed
  // first.
  pc::Video video;
  pc::ConsoleDriver con{video};
};

TEST_F(ConsoleDriverTest, CursorMovesStopAtTheEdgesOfTheRow) {
  struct Case {
    std::string_view bytes;
    pc::Position expected;
  };
  const Case cases[] = {
      {"\x1b[10;70H\x1b[255D", {9, 0}},   // back far: column 1, same row
      {"\x1b[10;70H\x1b[255C", {9, 79}},  // forward far: column 80, same row
      {"\x1b[10;70H\x1b[C", {9, 70}},     // missing count is 1
      {"\x1b[10;70H\x1b[0C", {9, 70}},    // so is 0
      {"\x1b[3;5H\x1b[99A", {0, 4}},      // up stops at row 1
      {"\x1b[3;5H\x1b[99B", {24, 4}},     // down stops at row 25
      {"\x1b[3;5H\x1b[H", {0, 0}},        // home
      {"\x1b[3;5H\x1b[5;200H", {4, 79}},  // column clamped
      {"\x1b[3;5H\x1b[26;1H", {2, 4}},    // a row off the screen: no move at all
      {"\x1b[3;5H\x1b[99999999999999C", {2, 79}},  // huge counts saturate
  };
  for (const Case& c : cases) {
    // The assignment replaces the contents of video and not the object, so con goes on drawing on
    // the same screen, now blank again.
    video = pc::Video{};
    Send(c.bytes);
    EXPECT_EQ(cursor(), c.expected) << c.bytes.substr(1);
  }
}

TEST_F(ConsoleDriverTest, CursorForwardPassesOverCellsWithoutWritingThem) {
  testing_support::Fill(video, 1, 1, "abcdefgh", 0x1E);
  // X takes column 1, the count of 3 passes over b, c and d, and Y replaces e in column 5, which
  // is index 4 in at().
  Send("\x1b[0;31m" "X\x1b[3CY");
  EXPECT_EQ(TrimmedRow(video, 1), "XbcdYfgh");
  EXPECT_EQ(video.at(0, 2).attribute, 0x1E);
  EXPECT_EQ(video.at(0, 4).attribute, 0x04);
}

TEST_F(ConsoleDriverTest, GlyphInColumn80WrapsAtOnceOnlyWithWrapOn) {
  Send("\x1b[1;80HA");
  EXPECT_EQ(cursor(), (pc::Position{1, 0}));
  // With wrap off the cursor stays in column 80 after B, so C overwrites it there.
  Send("\x1b[?7l\x1b[1;80HBC");
  EXPECT_EQ(cursor(), (pc::Position{0, 79}));
  EXPECT_EQ(video.at(0, 79).character, 'C');
  Send("\x1b[?7hD");
  EXPECT_EQ(cursor(), (pc::Position{1, 0}));
}

TEST_F(ConsoleDriverTest, EraseDisplayFillsWithTheRenditionAndHomes) {
  // 0x9F is blink 0x80, blue background 0x10, bright 0x08 and the default foreground 7.
  Send("\x1b[10;10Hxyz\x1b[1;5;44m\x1b[2J");
  EXPECT_EQ(cursor(), (pc::Position{0, 0}));
  for (const pc::Cell& cell : video.cells()) ASSERT_EQ(cell, (pc::Cell{' ', 0x9F}));
}

TEST_F(ConsoleDriverTest, EraseLineClearsFromTheCursorOnly) {
  Send("abcdef\x1b[1;3H\x1b[K");
  EXPECT_EQ(TrimmedRow(video, 1), "ab");
  EXPECT_EQ(cursor(), (pc::Position{0, 2}));
}

TEST_F(ConsoleDriverTest, LineFeedOnTheLastRowScrollsTheWholeScreen) {
  // The blue background is set before the line feed, so the row that scrolls in is filled with
  // 0x17. The cell checked for it lies beyond "new" and therefore shows the fill, not a written
  // glyph.
  Send("top\x1b[25;1Hbottom\x1b[44m\r\nnew");
  EXPECT_EQ(TrimmedRow(video, 24), "bottom");
  EXPECT_EQ(TrimmedRow(video, 25), "new");
  EXPECT_EQ(video.at(24, 10).attribute, 0x17);  // brought in with the rendition in force
  EXPECT_NE(TrimmedRow(video, 1), "top");
}

TEST_F(ConsoleDriverTest, GlyphInTheBottomRightCornerScrollsWithWrapOn) {
  Send("\x1b[1;1Htop\x1b[25;80HZ");
  EXPECT_EQ(cursor(), (pc::Position{24, 0}));
  EXPECT_EQ(video.at(23, 79).character, 'Z');
  EXPECT_EQ(TrimmedRow(video, 1), "");
}

TEST_F(ConsoleDriverTest, SelectGraphicRenditionFollowsTheDosDriver) {
  struct Case {
    std::string_view sequence;
    std::uint8_t expected;
  };
  // Each expected value starts from a new driver's 0x07. ANSI counts red as 1 and blue as 4, the
  // attribute the other way round, so 34;47 gives 0x71. 286 is 256 + 30 and selects the black
  // foreground.
  const Case cases[] = {
      {"\x1b[0m", 0x07},       {"\x1b[m", 0x07},         {"\x1b[1m", 0x0F},     {"\x1b[1;1m", 0x0F},
      {"\x1b[0;30m", 0x00},    {"\x1b[1;30m", 0x08},     {"\x1b[31m", 0x04},    {"\x1b[1;33m", 0x0E},
      {"\x1b[34;47m", 0x71},   {"\x1b[5m", 0x87},        {"\x1b[1;44m", 0x1F},  {"\x1b[7m", 0x70},
      {"\x1b[1;7m", 0x78},     {"\x1b[1;8m", 0x08},      {"\x1b[4m", 0x01},     {"\x1b[1;4m", 0x09},
      {"\x1b[286m", 0x00},     {"\x1b[2;3;99m", 0x07},   {"\x1b[;1m", 0x0F},    {"\x1b[0;1;30m", 0x08},
      // beyond the largest count, still taken modulo 256: 40 x 256 + 1 is bright
      {"\x1b[10241m", 0x0F},   {"\x1b[9985m", 0x0F},    {"\x1b[99999999999999999999m", 0x07},
  };
  for (const Case& c : cases) {
    pc::ConsoleDriver fresh(video);
    for (char b : c.sequence) fresh.Write(static_cast<std::uint8_t>(b));
    EXPECT_EQ(fresh.attribute(), c.expected) << c.sequence.substr(1);
  }
}

TEST_F(ConsoleDriverTest, ControlBytesAndStrayEscapes) {
  // The backspace puts the cursor on b, which c then overwrites. The bell is counted and takes no
  // cell, and an ESC without "[" vanishes while the Q after it prints.
  Send("ab\bc\tX\a\x1bQd");
  EXPECT_EQ(TrimmedRow(video, 1), "ac\tXQd");  // TAB is a glyph here: DOS expands tabs itself
  EXPECT_EQ(con.bells(), 1);
}

TEST_F(ConsoleDriverTest, UnknownFinalByteShowsAsAGlyph) {
  // The 12 is swallowed and only z shows. ESC [s saves the position after A and ESC [u returns to
  // it from row 5, so "!" lands in column 3.
  Send("\x1b[12zA\x1b[s\x1b[5;5H\x1b[u!");
  EXPECT_EQ(TrimmedRow(video, 1), "zA!");
}

TEST_F(ConsoleDriverTest, SequenceSplitAcrossWritesIsOneSequence) {
  // The break falls inside the number 31, so the driver has to keep a half-read parameter as well
  // as the finished ones; 1 and 31 together give 0x0C.
  for (char c : std::string_view("\x1b[1;3")) con.Write(static_cast<std::uint8_t>(c));
  Send("1mQ");
  EXPECT_EQ(video.at(0, 0), (pc::Cell{'Q', 0x0C}));
}

TEST_F(ConsoleDriverTest, OverlongParameterListsDropTheExtraFields) {
  // Ten zeros come first. If the 1s and the 31 behind them counted, the attribute would be 0x0C.
  Send("\x1b[0;0;0;0;0;0;0;0;0;0;1;1;1;31mX");
  EXPECT_EQ(video.at(0, 0).attribute, 0x07);
}

// Parameters next to the colour ranges (and the bright and default colours of later
// terminals) are not the DOS driver's: they change nothing, and never pick a colour
// from outside its table.
TEST_F(ConsoleDriverTest, SgrParametersOutsideTheColourRangesChangeNothing) {
  // Bright and blink are each on in one start and off in the other, so a parameter that wrongly
  // set or cleared either would show.
  for (const auto& [start, attribute] : {std::pair{"\x1b[1;33;44m", 0x1E}, std::pair{"\x1b[5;36;42m", 0xA3}}) {
    for (int parameter : {2, 3, 6, 9, 10, 29, 38, 39, 48, 49, 90, 97, 100, 107, 255}) {
      pc::ConsoleDriver fresh(video);
      for (char b : std::string_view(start)) fresh.Write(static_cast<std::uint8_t>(b));
      for (char b : "\x1b[" + std::to_string(parameter) + "m") fresh.Write(static_cast<std::uint8_t>(b));
      EXPECT_EQ(fresh.attribute(), attribute) << parameter;
    }
  }
  // The ends of the ranges are colours.
  const std::pair<std::string_view, std::uint8_t> ends[] = {
      {"\x1b[30m", 0x10}, {"\x1b[37m", 0x17}, {"\x1b[40m", 0x07}, {"\x1b[47m", 0x77}};
  // The blue background makes 40 visible, as 0x17 becomes 0x07. 37 leaves 0x17 because the
  // foreground is already 7.
  for (const auto& [sequence, attribute] : ends) {
    pc::ConsoleDriver fresh(video);
    for (char b : std::string_view("\x1b[44m")) fresh.Write(static_cast<std::uint8_t>(b));
    for (char b : sequence) fresh.Write(static_cast<std::uint8_t>(b));
    EXPECT_EQ(fresh.attribute(), attribute) << sequence.substr(1);
  }
}

TEST_F(ConsoleDriverTest, EraseLineInColumn80ErasesThatCellOnly) {
  Send("\x1b[?7l");
  for (int row = 1; row <= 2; ++row) Send("\x1b[" + std::to_string(row) + ";1H" + std::string(80, 'x'));
  // The background changes after the x's are written, so the erased cell, 0x17, can be told from
  // its neighbours at 0x07.
  Send("\x1b[1;80H\x1b[44m\x1b[K");
  EXPECT_EQ(video.at(0, 79), (pc::Cell{' ', 0x17}));
  EXPECT_EQ(video.at(0, 78), (pc::Cell{'x', 0x07}));
  EXPECT_EQ(video.at(1, 0), (pc::Cell{'x', 0x07}));  // the next row keeps its cells
  EXPECT_EQ(cursor(), (pc::Position{0, 79}));
}

}  // namespace
