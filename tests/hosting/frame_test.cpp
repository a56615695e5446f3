/*
 * Checks how the machine's text screen becomes the frame a terminal window is given. Tests fill a
 * pc::Video, and ComposeFrame takes what fits the window, blanks two character codes, and adds the
 * size notice and the cursor. CursorToLeave gives the place where the shell goes on. FrameGate
 * sits in front: its Take gives no frame until the screen has been drawn on, and afterwards gives
 * one with the bells rung since the last.
 */
#include "hosting/frame.h"

#include <gtest/gtest.h>

#include <string>

#include "hosting/frame_gate.h"
#include "hosting/size_notice.h"
#include "pc/console_driver.h"

namespace hosting {
namespace {

// Takes the raw character codes, so it suits comparison with ASCII text; `columns` must not exceed
// the frame's width.
std::string RowText(const Frame& frame, int row, int columns) {
  std::string text;
  for (int column = 0; column < columns; ++column) text += static_cast<char>(frame.at(row, column).character);
  return text;
}

TEST(FrameTest, NulAndFfAreSpacesAndEveryOtherCellIsTheMachines) {
  pc::Video video;
  // The character alone is replaced: 00h with attribute 17h comes out as a space with 17h, so the
  // background colour stays.
  video.at(0, 0) = {0x00, 0x17};
  video.at(0, 1) = {0xFF, 0x9E};
  video.at(0, 2) = {0xDB, 0x4C};
  const Frame frame = ComposeFrame(video, {80, 25});
  EXPECT_EQ(frame.at(0, 0), (pc::Cell{' ', 0x17}));
  EXPECT_EQ(frame.at(0, 1), (pc::Cell{' ', 0x9E}));
  EXPECT_EQ(frame.at(0, 2), (pc::Cell{0xDB, 0x4C}));
  EXPECT_EQ(frame.rows, 25);
  EXPECT_EQ(frame.columns, 80);
  EXPECT_FALSE(frame.notice);
}

TEST(FrameTest, ASmallWindowShowsWhatFitsAndTheSizeNeededInItsLastRow) {
  pc::Video video;
  // Row 18 is the last one above the notice, which takes row 19 of the 20; the cursor is put where
  // the notice will cover it.
  video.at(18, 0) = {'x', 0x07};
  video.SetCursorPosition({19, 5});
  const Frame frame = ComposeFrame(video, {60, 20});
  EXPECT_EQ(frame.rows, 20);
  EXPECT_EQ(frame.columns, 60);
  ASSERT_TRUE(frame.notice);
  const std::string notice = SizeNoticeText({60, 20});
  EXPECT_EQ(notice, "Window 60 x 20 is too small: needs 80 x 24");
  EXPECT_EQ(RowText(frame, 19, static_cast<int>(notice.size())), notice);
  EXPECT_EQ(frame.at(19, 0).attribute, kSizeNoticeAttribute);
  EXPECT_EQ(RowText(frame, 18, 1), "x");
  EXPECT_FALSE(frame.cursor);  // under the notice
  // The last frame goes without the notice: row 20 is the machine's again.
  const Frame last = ComposeFrame(video, {60, 20}, /*with_notice=*/false);
  EXPECT_FALSE(last.notice);
  EXPECT_EQ(last.at(19, 0), video.at(19, 0));
  EXPECT_TRUE(last.cursor);
}

TEST(FrameTest, TheCursorIsTheVgasScanLinesWhereItIsShownInsideTheWindow) {
  struct Case {
    const char* name;
    pc::CursorShape shape;
    WindowSize window;
    std::optional<std::pair<int, int>> lines;  // top, bottom; nullopt: not shown
  };
  const Case cases[] = {
      {"the underline", {6, 7}, {80, 25}, std::pair{13, 14}},
      {"a whole CGA cell", {0, 7}, {80, 25}, std::pair{0, 14}},
      {"lines of the VGA's own cell", {0x0D, 0x0F}, {80, 25}, std::pair{13, 15}},
      {"past the cell's last line", {0x0E, 0x1F}, {80, 25}, std::pair{14, 15}},
      {"switched off", {0x27, 0x07}, {80, 25}, std::nullopt},
      {"a start below its end", {7, 6}, {80, 25}, std::nullopt},
      // Row 25 may go: the screen fits without a notice, its cursor does not.
      {"in a row the window lacks", {6, 7}, {80, 24}, std::nullopt},
      {"in a column the window lacks", {6, 7}, {79, 25}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::Video video;
    // The bottom right corner, so that a window one row or one column short already loses the
    // cursor.
    video.SetCursorPosition({24, 79});
    video.SetCursorShape(c.shape);
    const Frame frame = ComposeFrame(video, c.window);
    ASSERT_EQ(frame.cursor.has_value(), c.lines.has_value());
    if (!c.lines) continue;
    EXPECT_EQ(frame.cursor->at, (pc::Position{24, 79}));
    EXPECT_EQ(std::pair(frame.cursor->top_line, frame.cursor->bottom_line), *c.lines);
  }
}

TEST(FrameTest, TheCursorLeftForTheShellIsTheMachinesInsideTheWindow) {
  pc::Video video;
  video.SetCursorPosition({24, 79});
  EXPECT_EQ(CursorToLeave(video, {80, 25}), (pc::Position{24, 79}));
  // Both coordinates are held to the window's last, 24 to 19 and 79 to 59; a window of no size
  // gives 0, 0 and not -1.
  EXPECT_EQ(CursorToLeave(video, {60, 20}), (pc::Position{19, 59}));
  EXPECT_EQ(CursorToLeave(video, {0, 0}), (pc::Position{0, 0}));
}

TEST(FrameGateTest, ShowsNothingUntilTheProgramDrawsAndRingsEachBellOnce) {
  pc::Video video;
  pc::ConsoleDriver console(video);
  // Made once, before anything is drawn: the view follows later changes to the video and the
  // console.
  const pc::HostView screen(video, console);
  FrameGate gate;
  console.Write('\a');  // a bell alone draws nothing
  EXPECT_FALSE(gate.open(screen));
  // The refused Take does not use up the bell, which comes with the first frame as the count of 1
  // below.
  EXPECT_FALSE(gate.Take(screen, {80, 25}));
  video.at(0, 0) = {'Q', 0x1E};
  ASSERT_TRUE(gate.open(screen));
  EXPECT_EQ(gate.Take(screen, {80, 25})->bells, 1);
  EXPECT_EQ(gate.Take(screen, {80, 25})->bells, 0);
  console.Write('\a');
  console.Write('\a');
  // Bells rung between two frames are added up, and leaving out the notice does not change the
  // count.
  EXPECT_EQ(gate.Take(screen, {80, 25}, /*with_notice=*/false)->bells, 2);
  // Once open, it stays open: a screen drawn back to how it was is still the program's.
  video.at(0, 0) = pc::Cell{};
  EXPECT_TRUE(gate.Take(screen, {80, 25}));
}

}  // namespace
}  // namespace hosting
