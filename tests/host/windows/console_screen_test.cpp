#include "host/windows/console_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosting/size_notice.h"

namespace host {
namespace {

using Rows = ConsoleScreen::Rows;

struct CellCase {
  std::string name;
  pc::Cell cell;
  WCHAR glyph;
  WORD attributes;
};

void PrintTo(const CellCase& cell, std::ostream* out) { *out << cell.name; }

class ConsoleCellTest : public testing::TestWithParam<CellCase> {};

TEST_P(ConsoleCellTest, HoldsTheGlyphAndTheColours) {
  const CHAR_INFO out = ConsoleCellOf(GetParam().cell);
  EXPECT_EQ(out.Char.UnicodeChar, GetParam().glyph);
  EXPECT_EQ(out.Attributes, GetParam().attributes);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, ConsoleCellTest,
    testing::Values(
        CellCase{"letter_light_grey", {'A', 0x07}, L'A', FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE},
        CellCase{"white_on_blue", {'x', 0x1F}, L'x',
                 FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE | FOREGROUND_INTENSITY | BACKGROUND_BLUE},
        CellCase{"brown_on_red", {'#', 0x46}, L'#', FOREGROUND_RED | FOREGROUND_GREEN | BACKGROUND_RED},
        CellCase{"half_block", {0xDC, 0x70}, L'\u2584', BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE},
        CellCase{"box_corner", {0xC9, 0x0F}, L'\u2554', 0x0F},
        CellCase{"smiley", {0x01, 0x07}, L'\u263A', 0x07},
        CellCase{"house", {0x7F, 0x07}, L'\u2302', 0x07},
        CellCase{"nul_is_blank", {0x00, 0x17}, L' ', 0x17},
        CellCase{"ff_is_blank", {0xFF, 0x07}, L' ', 0x07},
        // Blink is not the console's background intensity: the cell shows steadily.
        CellCase{"blink_dropped", {'*', 0x8E}, L'*', 0x0E}),
    [](const testing::TestParamInfo<CellCase>& info) { return info.param.name; });

std::wstring RowText(const ConsoleScreen& screen, int row, int columns) {
  std::wstring text;
  for (int column = 0; column < columns; ++column) text += screen.cells()[row * pc::Video::kColumns + column].Char.UnicodeChar;
  return text;
}

TEST(ConsoleScreenTest, DrawsEveryRowFirstThenOnlyTheRowsThatChanged) {
  pc::Video video;
  ConsoleScreen screen({80, 25});
  screen.Compose(video, true);
  EXPECT_EQ(screen.TakeChanges(), (std::vector<Rows>{{0, 25}}));
  screen.Compose(video, true);
  EXPECT_TRUE(screen.TakeChanges().empty());
  video.at(3, 10) = {'a', 0x07};
  video.at(4, 0) = {' ', 0x70};
  video.at(20, 79) = {'b', 0x07};
  screen.Compose(video, true);
  EXPECT_EQ(screen.TakeChanges(), (std::vector<Rows>{{3, 2}, {20, 1}}));
}

TEST(ConsoleScreenTest, AResizeOrAForgottenConsoleDrawsEverythingAnew) {
  pc::Video video;
  ConsoleScreen screen({80, 25});
  screen.Compose(video, true);
  screen.TakeChanges();
  screen.Resize({100, 40});
  screen.Compose(video, true);
  EXPECT_EQ(screen.TakeChanges(), (std::vector<Rows>{{0, 25}}));
  screen.Forget();
  screen.Compose(video, true);
  EXPECT_EQ(screen.TakeChanges(), (std::vector<Rows>{{0, 25}}));
}

TEST(ConsoleScreenTest, ASmallWindowShowsWhatFitsAndTheSizeNeededInItsLastRow) {
  pc::Video video;
  video.at(18, 0) = {'x', 0x07};
  video.SetCursorPosition({19, 5});
  ConsoleScreen screen({60, 20});
  screen.Compose(video, true);
  EXPECT_EQ(screen.visible_rows(), 20);
  EXPECT_EQ(screen.visible_columns(), 60);
  EXPECT_EQ(screen.TakeChanges(), (std::vector<Rows>{{0, 20}}));
  const std::string notice = hosting::SizeNoticeText({60, 20});
  EXPECT_EQ(RowText(screen, 19, static_cast<int>(notice.size())), std::wstring(notice.begin(), notice.end()));
  EXPECT_EQ(screen.cells()[19 * 80].Attributes, hosting::kSizeNoticeAttribute);
  EXPECT_EQ(RowText(screen, 18, 1), L"x");
  EXPECT_FALSE(screen.cursor_shown());  // under the notice
  // The last frame goes without the notice: row 20 is the machine's again.
  screen.Compose(video, false);
  EXPECT_EQ(screen.TakeChanges(), (std::vector<Rows>{{19, 1}}));
  EXPECT_TRUE(screen.cursor_shown());
}

TEST(ConsoleScreenTest, TheCursorShowsOnlyWhereTheMachineShowsItInsideTheWindow) {
  pc::Video video;
  ConsoleScreen screen({80, 25});
  video.SetCursorPosition({24, 79});
  screen.Compose(video, true);
  EXPECT_TRUE(screen.cursor_shown());
  video.SetCursorShape({0x20, 0x07});
  screen.Compose(video, true);
  EXPECT_FALSE(screen.cursor_shown());
  video.SetCursorShape({6, 7});
  screen.Resize({80, 24});  // row 25 may go: the screen fits without a notice, its cursor does not
  screen.Compose(video, true);
  EXPECT_FALSE(screen.cursor_shown());
}

}  // namespace
}  // namespace host
