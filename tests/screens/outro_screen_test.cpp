// The closing screen as the machine shows it when the program ends: the art's
// colours and shadow inside its columns, blank rows around it, the signature's
// shades, the parked cursor; the same whatever the screen held before.
#include "screens/outro.h"

#include <gtest/gtest.h>

#include "console/program_exit.h"
#include "screens/half_cell_pixels.h"
#include "screens/outro_art.h"
#include "screens/intro.h"
#include "support/test_host.h"

namespace screens_test {
namespace {

constexpr int kBlack = 0, kBlue = 1, kWhite = 15;

// The program's machine with the text screen and the console streams the outro takes.
struct Machine {
  testing_support::TestMachine test;
  console::TextScreen screen{test.machine, {}};
  console::ConsoleStreams streams{test.machine};
  void Outro() { EXPECT_THROW(screens::ShowOutro(streams, screen), console::ProgramEnd); }
  const pc::Cell& At(int row, int column) const { return test.machine.video.at(row - 1, column - 1); }
};

class OutroScreen : public ::testing::Test {
 protected:
  // As in the program: the intro, a clear, the outro.
  void SetUp() override {
    run_.screen.ClearScreen();
    screens::ShowIntro(run_.streams);
    run_.screen.ClearScreen();
    run_.Outro();
  }
  bool Blank(int row, int column) const {
    const pc::Cell& cell = run_.At(row, column);
    return cell.character == ' ' && (cell.attribute & 0x70) == 0;
  }
  Machine run_;
};

TEST_F(OutroScreen, LeavesEverythingBlankButTheArtAndTheSignature) {
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool art = row >= 2 && row <= 12 && column >= 18 && column <= 63;
      const bool signature = row == 16 && column <= 42;
      if (!art && !signature) {
        EXPECT_TRUE(Blank(row, column)) << "row " << row << ", column " << column;
      }
    }
  }
}

// What the page's reader is told the picture's rows show is what they show.
TEST_F(OutroScreen, ItsShownRowsAreTheScreensRows) {
  for (std::size_t row = 0; row < screens::kOutroRows.size(); ++row)
    EXPECT_EQ(RowCharacters(run_.test.machine.video, static_cast<int>(row) + 2), screens::kOutroRows[row].view()) << row + 2;
}

TEST_F(OutroScreen, DrawsTheArtInBlackBlueAndBrightWhite) {
  for (int row = 2; row <= 12; ++row) {
    for (int column = 18; column <= 63; ++column) {
      const pc::Cell& cell = run_.At(row, column);
      const int background = (cell.attribute >> 4) & 0x0F;
      const CellPixels pixels = PixelsOf(cell);
      SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(column));
      EXPECT_TRUE(cell.character == ' ' || cell.character == 0xDB || cell.character == 0xDF || cell.character == 0xDC);
      EXPECT_TRUE(background == kBlack || (background == kBlue && (cell.character == 0xDF || cell.character == 0xDC)));
      for (int pixel : {pixels.top, pixels.bottom}) EXPECT_TRUE(pixel == kBlack || pixel == kBlue || pixel == kWhite);
    }
  }
}

// Light from the upper left: a pixel is blue exactly where it is not a face and the
// pixel above-left of it is one, so that each letter's shadow is the letter moved a
// pixel right and a pixel down: a band along its right and lower sides, nowhere else.
TEST_F(OutroScreen, EveryLetterCastsItsShadowRightAndDown) {
  const PixelMap map = Pixels(run_.test.machine.video, 1, 13, 17, 64);
  const int height = static_cast<int>(map.size()), width = static_cast<int>(map[0].size());
  auto white = [&](int x, int y) { return x >= 0 && y >= 0 && map[y][x] == kWhite; };
  int faces = 0;
  std::vector<std::pair<int, int>> faults;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (white(x, y)) {
        ++faces;
        continue;
      }
      const bool cast = white(x - 1, y - 1);
      if ((map[y][x] == kBlue) != cast) faults.emplace_back(x, y);
    }
  }
  std::string picture = Picture(map);
  for (const auto& [x, y] : faults) picture[y * (width + 1) + x] = '!';
  EXPECT_TRUE(faults.empty()) << faults.size() << " pixels break the shadow, marked !:\n" << picture;
  EXPECT_GT(faces, 0);
}

TEST_F(OutroScreen, ShadesTheSignatureByColumn) {
  const std::string text = "QVX Scrollux Viewer - Coded by Zerko [qVx]";
  const std::string shades = "87ff88777ffff877ffffff877fff877877fff87f78";  // colour per column, hexadecimal
  for (int column = 1; column <= 42; ++column) {
    const auto colour = static_cast<std::uint8_t>(std::stoi(shades.substr(column - 1, 1), nullptr, 16));
    EXPECT_EQ(run_.At(16, column), (pc::Cell{static_cast<std::uint8_t>(text[column - 1]), colour})) << column;
  }
}

TEST_F(OutroScreen, ParksTheCursorOnRowTwentyInDarkGrey) {
  EXPECT_EQ(run_.test.machine.video.cursor(), (pc::Position{19, 0}));
  EXPECT_EQ(run_.screen.print_row(), 20);
  EXPECT_EQ(run_.test.machine.con.attribute(), 0x08);
  EXPECT_TRUE(run_.test.machine.con.line_wrap());
  EXPECT_TRUE(run_.streams.is_open(1));
  EXPECT_TRUE(run_.streams.is_open(2));
}

TEST_F(OutroScreen, LooksTheSameWhateverTheScreenHeldBefore) {
  Machine dirty;
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column) dirty.test.machine.video.at(row, column) = {'x', 0x4E};
  dirty.test.machine.video.SetCursorPosition({12, 40});
  for (char c : std::string_view("\x1b[1;33;44m\x1b[?7l")) dirty.test.machine.con.Write(static_cast<std::uint8_t>(c));
  dirty.Outro();
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const CellPixels a = PixelsOf(run_.At(row, column)), b = PixelsOf(dirty.At(row, column));
      EXPECT_TRUE(a.top == b.top && a.bottom == b.bottom) << "row " << row << ", column " << column;
      if (a.top == kTextPixel) {
        EXPECT_EQ(run_.At(row, column), dirty.At(row, column));
      }
    }
  }
  EXPECT_EQ(dirty.test.machine.video.cursor(), (pc::Position{19, 0}));
}

}  // namespace
}  // namespace screens_test
