// The intro as the machine's console driver draws it after the first clear: which
// cells it writes, its greys, the bevel of the letters and the coloured label.
#include "screens/intro.h"

#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <utility>

#include "console/text_screen.h"
#include "screens/half_cell_pixels.h"
#include "screens/intro_art.h"
#include "support/test_host.h"

namespace screens_test {
namespace {

constexpr int kBlack = 0, kDarkGrey = 8, kLightGrey = 7, kWhite = 15;

class IntroScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clear gives the cells that the intro passes over their known state, a space in 0x07,
    // which the first test compares against.
    screen_.ClearScreen();
    screens::ShowIntro(streams_);
  }
  const pc::Cell& At(int row, int column) const { return test_.machine.video.at(row - 1, column - 1); }
  bool Written(int row, int column) const { return At(row, column).character != ' '; }  // the intro writes no space

  // Members are built in the order they are declared, and the two below take this machine, so it
  // has to come first.
  testing_support::TestMachine test_;
  console::TextScreen screen_{test_.machine, {}};
  console::ConsoleStreams streams_{test_.machine};
};

// The columns (1-based, inclusive) each row writes.
std::vector<std::pair<int, int>> WrittenSpans(int row) {
  if (row == 15) return {{1, 79}};
  // The gap is columns 67 to 75, the nine that ESC[9C in entry 21 jumps over.
  if (row == 20) return {{1, 66}, {76, 78}};
  if (row == 21) return {{1, 65}};
  if (row >= 24) return {};
  return {{1, 78}};
}

TEST_F(IntroScreen, FillsRowsOneToTwentyThreeAndLeavesTheCursorBelow) {
  for (int row = 1; row <= 25; ++row) {
    const auto spans = WrittenSpans(row);
    for (int column = 1; column <= 80; ++column) {
      bool inside = false;
      for (const auto& [first, last] : spans) inside = inside || (column >= first && column <= last);
      EXPECT_EQ(Written(row, column), inside) << "row " << row << ", column " << column;
      if (!inside) {
        EXPECT_EQ(At(row, column), (pc::Cell{' ', 0x07})) << "row " << row << ", column " << column;
      }
    }
  }
  // Counted from 0, so this is row 24, column 1.
  EXPECT_EQ(test_.machine.video.cursor(), (pc::Position{23, 0}));
  EXPECT_EQ(test_.machine.con.attribute(), 0x07);
  EXPECT_TRUE(test_.machine.con.line_wrap());
  EXPECT_TRUE(streams_.is_open(1));
}

// What the page's reader is told the picture's rows show is what they show.
TEST_F(IntroScreen, ItsShownRowsAreTheScreensRows) {
  for (std::size_t row = 0; row < screens::kIntroRows.size(); ++row)
    EXPECT_EQ(RowCharacters(test_.machine.video, static_cast<int>(row) + 1), screens::kIntroRows[row].view()) << row + 1;
}

TEST_F(IntroScreen, DrawsInFourGreysWithLightGreyBehindHalfBlocksOnly) {
  for (int row = 1; row <= 23; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const pc::Cell& cell = At(row, column);
      const CellPixels pixels = PixelsOf(cell);
      if (!Written(row, column) || pixels.top == kTextPixel) continue;
      // Takes all four high bits, unlike PixelsOf, so a cell with bit 7 set gives 8 or more and
      // fails the check below.
      const int background = (cell.attribute >> 4) & 0x0F;
      SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(column));
      EXPECT_TRUE(cell.character == 0xDB || cell.character == 0xDF || cell.character == 0xDC);
      // A full block hides its background, so light grey is accepted only behind the half blocks,
      // where it shows.
      EXPECT_TRUE(background == kBlack || (background == kLightGrey && cell.character != 0xDB));
      for (int pixel : {pixels.top, pixels.bottom})
        EXPECT_TRUE(pixel == kBlack || pixel == kDarkGrey || pixel == kLightGrey || pixel == kWhite) << pixel;
    }
  }
}

// Steps from each pixel to the nearest bright white one, across pixel edges.
std::vector<std::vector<int>> StepsToWhite(const PixelMap& map) {
  const int height = static_cast<int>(map.size()), width = static_cast<int>(map[0].size());
  // -1 marks a pixel not reached yet; in a map without white every pixel keeps it.
  std::vector<std::vector<int>> steps(height, std::vector<int>(width, -1));
  std::deque<std::pair<int, int>> queue;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (map[y][x] == kWhite) steps[y][x] = 0, queue.emplace_back(x, y);
  // All white pixels enter the queue first with 0 steps, and pixels leave it in order of distance,
  // so the first value a pixel gets is its shortest and is never overwritten.
  while (!queue.empty()) {
    const auto [x, y] = queue.front();
    queue.pop_front();
    // Only the four sides count, so a pixel diagonal to a lone white one is two steps away.
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      const int nx = x + dx, ny = y + dy;
      if (nx < 0 || ny < 0 || nx >= width || ny >= height || steps[ny][nx] >= 0) continue;
      steps[ny][nx] = steps[y][x] + 1;
      queue.emplace_back(nx, ny);
    }
  }
  return steps;
}

// The bevel: next to white is light grey, one step further dark grey, then black;
// and across every edge of white there are at least the light and the dark line
// before any other white, so that strokes never run together.
TEST_F(IntroScreen, EveryWhiteStrokeIsEdgedByLightGreyThenDarkGreyOnBlack) {
  PixelMap map = Pixels(test_.machine.video, 1, 23, 1, 80);
  const auto steps = StepsToWhite(map);
  const int height = static_cast<int>(map.size()), width = static_cast<int>(map[0].size());
  // Outside the map counts as black, so a stroke at the screen's edge can be checked without
  // reading past the map.
  auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= width || y >= height ? kBlack : map[y][x]; };
  std::vector<std::pair<int, int>> faults;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Unreached pixels get a large distance, so they are expected to be black.
      const int s = steps[y][x] < 0 ? 99 : steps[y][x];
      const int pixel = map[y][x];
      // A text cell has no colour to compare, so it is only required to stand where the bevel is
      // already black, three or more steps from white.
      bool sound = pixel == kTextPixel ? s >= 3 : pixel == (s == 0 ? kWhite : s == 1 ? kLightGrey : s == 2 ? kDarkGrey : kBlack);
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        if (pixel != kWhite || at(x + dx, y + dy) == kWhite) continue;
        // The step count alone would accept whites at x = 10 and x = 13, with 11 and 12 both light
        // grey and no dark line between them. Looking two and three pixels out refuses that; a
        // white at 14 passes.
        sound = sound && at(x + 2 * dx, y + 2 * dy) != kWhite && at(x + 3 * dx, y + 3 * dy) != kWhite;
      }
      if (!sound) faults.emplace_back(x, y);
    }
  }
  std::string picture = Picture(map);
  // Each line of the picture ends in a newline, hence width + 1: with 80 columns, the pixel x = 3,
  // y = 2 is character 2 * 81 + 3 = 165.
  for (const auto& [x, y] : faults) picture[y * (width + 1) + x] = '!';
  EXPECT_TRUE(faults.empty()) << faults.size() << " pixels break the bevel, marked !:\n" << picture;
}

TEST_F(IntroScreen, MonogramAndLabelShowInTheirColours) {
  const std::string label = "[QVX]";
  const std::uint8_t colours[] = {0x08, 0x04, 0x0C, 0x0E, 0x08};
  // The label fills columns 29 to 33 of row 12, one colour for each character.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(At(12, 29 + i), (pc::Cell{static_cast<std::uint8_t>(label[i]), colours[i]}));
  // The two monogram letters stand right above the label's "[" and "Q"; the test asks for capitals
  // in dark grey, not for particular letters.
  for (int column : {29, 30}) {
    EXPECT_TRUE(std::isupper(At(11, column).character)) << column;
    EXPECT_EQ(At(11, column).attribute, 0x08) << column;
  }
}

}  // namespace
}  // namespace screens_test
