/*
 * Checks what a Windows console is given to show: the glyph and colours of a single machine cell,
 * then which rows have to be drawn again. Frames run from pc::Video through ComposeFrame into
 * ConsoleScreen::Compose, and TakeChanges hands out the runs of rows to draw. The screen remembers
 * earlier frames, so the order of Compose and TakeChanges within a test decides what is expected.
 */
#include "host/windows/console_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosting/frame.h"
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

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const CellCase& cell, std::ostream* out) { *out << cell.name; }

class ConsoleCellTest : public testing::TestWithParam<CellCase> {};

TEST_P(ConsoleCellTest, HoldsTheGlyphAndTheColours) {
  const CHAR_INFO out = ConsoleCellOf(GetParam().cell);
  EXPECT_EQ(out.Char.UnicodeChar, GetParam().glyph);
  EXPECT_EQ(out.Attributes, GetParam().attributes);
}

// Bits 0 to 6 mean the same in a PC attribute and a console one: 0x46 is red and green on red. Bit
// 7 is dropped, so 0x8E comes out as 0x0E.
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
        // Blink is not the console's background intensity: the cell shows steadily.
        CellCase{"blink_dropped", {'*', 0x8E}, L'*', 0x0E}),
    [](const testing::TestParamInfo<CellCase>& info) { return info.param.name; });

// The console's cells of `video` in a window of `window`, as the host composes them.
void Compose(ConsoleScreen& screen, const pc::Video& video, hosting::WindowSize window = {80, 25}) {
  screen.Compose(hosting::ComposeFrame(video, window));
}

TEST(ConsoleScreenTest, DrawsEveryRowFirstThenOnlyTheRowsThatChanged) {
  pc::Video video;
  ConsoleScreen screen({80, 25});
  Compose(screen, video);
  EXPECT_EQ(screen.TakeChanges(), (std::vector<Rows>{{0, 25}}));
  Compose(screen, video);
  EXPECT_TRUE(screen.TakeChanges().empty());
  video.at(3, 10) = {'a', 0x07};
  video.at(4, 0) = {' ', 0x70};
  video.at(20, 79) = {'b', 0x07};
  Compose(screen, video);
  // Each pair is a first row and a count: rows 3 and 4 join into {3, 2}, and row 20 stands alone.
  // One changed cell is enough to list its row.
  EXPECT_EQ(screen.TakeChanges(), (std::vector<Rows>{{3, 2}, {20, 1}}));
}

TEST(ConsoleScreenTest, AResizeOrAForgottenConsoleDrawsEverythingAnew) {
  pc::Video video;
  ConsoleScreen screen({80, 25});
  Compose(screen, video);
  // Takes the first frame's rows away, so that the next {0, 25} can only come from the resize.
  screen.TakeChanges();
  screen.Resize({100, 40});
  Compose(screen, video, {100, 40});
  // 25 rows and not 40: a taller window adds none to the machine's screen.
  EXPECT_EQ(screen.TakeChanges(), (std::vector<Rows>{{0, 25}}));
  screen.Forget();
  Compose(screen, video, {100, 40});
  EXPECT_EQ(screen.TakeChanges(), (std::vector<Rows>{{0, 25}}));
}

TEST(ConsoleScreenTest, ASmallWindowDrawsOnlyTheRowsAndColumnsItShows) {
  pc::Video video;
  ConsoleScreen screen({60, 20});
  Compose(screen, video, {60, 20});
  EXPECT_EQ(screen.visible_rows(), 20);
  EXPECT_EQ(screen.visible_columns(), 60);
  EXPECT_EQ(screen.TakeChanges(), (std::vector<Rows>{{0, 20}}));
  // Cells lie 80 to a row even when 60 columns show, so index 19 * 80 = 1520 starts the last
  // visible row.
  EXPECT_EQ(screen.cells()[19 * 80].Attributes, hosting::kSizeNoticeAttribute);
  // The last frame goes without the notice: row 20 is the machine's again.
  screen.Compose(hosting::ComposeFrame(video, {60, 20}, /*with_notice=*/false));
  EXPECT_EQ(screen.TakeChanges(), (std::vector<Rows>{{19, 1}}));
}

}  // namespace
}  // namespace host
