// The closing screen's bytes: the set-up entry, the indent and cursor moves of each
// art row, the cells each row writes, the black background at every entry's end,
// row 12's lack of SGR, and the signature byte for byte.
#include "screens/outro_art.h"

#include <gtest/gtest.h>

#include <map>

#include "screens/console_bytes.h"

namespace screens_test {
namespace {

using screens::kOutroArt;
using screens::kSignatureLine;

constexpr std::string_view kIndent = "            ";
constexpr std::uint8_t kBlackBlock = 0x00, kBrightWhite = 0x0F, kWhiteOnBlue = 0x1F, kBlueOnBlack = 0x01;
constexpr std::uint8_t kFull = 0xDB, kUpper = 0xDF, kLower = 0xDC;

TEST(OutroArt, HoldsSpacesBlocksAndTheListedSequencesOnly) {
  std::map<char, int> moves;  // sequences other than SGR, by final byte
  for (std::size_t i = 0; i < kOutroArt.size(); ++i) {
    const auto tokens = Tokens(kOutroArt[i]);
    ASSERT_TRUE(tokens) << "entry " << i + 1;
    for (const Token& token : *tokens) {
      if (!token.sequence) {
        const auto glyph = static_cast<unsigned char>(token.text[0]);
        EXPECT_TRUE(glyph == ' ' || glyph == 0xDB || glyph == 0xDF || glyph == 0xDC) << "entry " << i + 1;
      } else if (token.final_byte() != 'm') {
        ++moves[token.final_byte()];
      }
    }
  }
  // Wrap on, the erase, the way back to column 1, and the cursor-forward passes.
  EXPECT_EQ(moves, (std::map<char, int>{{'h', 1}, {'J', 1}, {'D', 1}, {'C', 13}}));
}

TEST(OutroArt, SetsUpTheScreenThenIndentsEveryRow) {
  EXPECT_EQ(kOutroArt[0], "            \x1b[?7h\x1b[40m\x1b[2J\x1b[40m");
  // The cursor-forward after the indent puts each row's first cell at column 13 + n.
  const int forward[] = {14, 14, 13, 12, 9, 8, 8, 8, 5, 7, 8};
  for (std::size_t i = 1; i < kOutroArt.size(); ++i) {
    const std::string reset = i == 1 ? "\x1b[0m" : "";
    const std::string start = std::string(kIndent) + reset + "\x1b[" + std::to_string(forward[i - 1]) + "C";
    EXPECT_TRUE(kOutroArt[i].starts_with(start)) << "entry " << i + 1;
  }
}

// The columns (1-based, inclusive) that entries 2 to 12 write on rows 2 to 12.
const std::vector<std::vector<std::pair<int, int>>> kWritten = {
    {{1, 12}, {27, 61}}, {{1, 12}, {27, 63}}, {{1, 12}, {26, 63}}, {{1, 12}, {25, 63}},
    {{1, 12}, {22, 63}}, {{1, 12}, {21, 62}}, {{1, 12}, {21, 62}}, {{1, 12}, {21, 61}},
    {{1, 12}, {18, 61}}, {{1, 12}, {20, 60}}, {{1, 12}, {21, 23}, {32, 40}, {55, 59}},
};

TEST(OutroArt, ArtRowsWriteTheirCellsAndEndOnABlackBackground) {
  Console console({1, 0});
  for (std::size_t i = 1; i < kOutroArt.size(); ++i) {
    console.Write(kOutroArt[i]);
    console.Write("\r\n");
    EXPECT_EQ(console.driver.attribute() & 0x70, 0) << "entry " << i + 1 << " ends on black";
    // The indents of rows 5 to 12 carry the shadow's blue, which a space does not show.
    if (i >= 3 && i + 1 < kOutroArt.size()) {
      EXPECT_EQ(console.driver.attribute(), kBlueOnBlack) << "entry " << i + 1;
    }
  }
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      bool inside = false;
      if (row >= 2 && row <= 12)
        for (const auto& [first, last] : kWritten[row - 2]) inside = inside || (column >= first && column <= last);
      EXPECT_EQ(console.video.at(row - 1, column - 1) != kUntouched, inside) << "row " << row << ", column " << column;
    }
  }
  EXPECT_EQ(console.video.cursor(), (pc::Position{12, 0}));
}

// The art rows as the console driver leaves them, cells never written kept apart.
Console DrawnArt() {
  Console console({1, 0});
  for (std::size_t i = 1; i < kOutroArt.size(); ++i) {
    console.Write(kOutroArt[i]);
    console.Write("\r\n");
  }
  return console;
}

// Each art row starts and ends on the picture itself, never on a padding space: the
// first cells in the rendition the row's opening sets (or row 2 left), the last in
// the blue of the shadow that the next row's indent takes, row 2's in bright white.
TEST(OutroArt, EveryArtRowBeginsAndEndsOnThePicture) {
  const Console console = DrawnArt();
  struct Edge {
    int row;
    std::vector<std::uint8_t> first;  // attributes of the row's first cells
    std::uint8_t last;                // attribute of its last cell
  };
  const Edge edges[] = {
      {2, {kBlackBlock}, kBrightWhite},   {3, {kBrightWhite}, kBlueOnBlack},
      {4, {kBrightWhite}, kBlueOnBlack},  {5, {kBrightWhite}, kBlueOnBlack},
      {6, {kBlackBlock, kBlackBlock}, kBlueOnBlack}, {7, {kBrightWhite}, kBlueOnBlack},
      {8, {kBrightWhite}, kBlueOnBlack},  {9, {kBrightWhite}, kBlueOnBlack},
      {10, {kBrightWhite}, kBlueOnBlack}, {11, {kWhiteOnBlue}, kBlueOnBlack},
  };
  for (const Edge& edge : edges) {
    SCOPED_TRACE("row " + std::to_string(edge.row));
    const auto [first, last] = kWritten[edge.row - 2].back();
    for (std::size_t i = 0; i < edge.first.size(); ++i) {
      const pc::Cell& cell = console.video.at(edge.row - 1, first - 1 + static_cast<int>(i));
      EXPECT_EQ(cell.attribute, edge.first[i]) << "cell " << i + 1;
      if (edge.first[i] == kBlackBlock) {
        EXPECT_EQ(cell.character, kFull);
      } else if (edge.first[i] == kWhiteOnBlue) {
        EXPECT_TRUE(cell.character == kUpper || cell.character == kLower);
      } else {
        EXPECT_NE(cell.character, ' ');
      }
    }
    const pc::Cell& end = console.video.at(edge.row - 1, last - 1);
    EXPECT_NE(end.character, ' ');
    EXPECT_EQ(end.attribute, edge.last);
  }
  // Row 3 sets nothing before its first cell: the bright white is row 2's.
  const auto tokens = Tokens(kOutroArt[2]);
  ASSERT_TRUE(tokens);
  for (const Token& token : *tokens) {
    if (!token.sequence && token.text != " ") break;
    EXPECT_NE(token.final_byte(), 'm') << token.text;
  }
}

// The bottom edge of the shadow: upper half blocks in the blue on black that row 11
// left, and three spaces between the second and the third of its runs.
TEST(OutroArt, TwelfthRowIsTheShadowsBottomEdge) {
  const Console console = DrawnArt();
  int blocks = 0;
  for (const auto& [first, last] : kWritten[10]) {
    if (first == 1) continue;  // the indent
    for (int column = first; column <= last; ++column) {
      const bool space = column >= 35 && column <= 37;
      blocks += space ? 0 : 1;
      EXPECT_EQ(console.video.at(11, column - 1), (pc::Cell{space ? std::uint8_t{' '} : kUpper, kBlueOnBlack}))
          << "column " << column;
    }
  }
  EXPECT_EQ(blocks, 14);
}

TEST(OutroArt, TwelfthRowTakesTheRenditionRowElevenLeft) {
  const auto tokens = Tokens(kOutroArt[11]);
  ASSERT_TRUE(tokens);
  std::vector<std::string> sequences;
  for (const Token& token : *tokens)
    if (token.sequence) sequences.push_back(token.text);
  EXPECT_EQ(sequences, (std::vector<std::string>{"8C", "8C", "14C", "0m", "255D"}));
}

TEST(OutroArt, EverySgrChangesTheRenditionByTheShortestSequence) {
  // The set-up entry leaves whatever the intro left; the second entry resets.
  EXPECT_EQ(WastefulSgrs({kOutroArt.begin() + 1, kOutroArt.end()}), std::vector<std::string>{});
  EXPECT_EQ(WastefulSgrs({kSignatureLine}), std::vector<std::string>{});
}

TEST(SignatureLine, IsTheShadedSignature) {
  EXPECT_EQ(kSignatureLine,
            "\x1b[0;1;30mQ\x1b[0mV\x1b[1mX \x1b[30mSc\x1b[0mrol\x1b[1mlux \x1b[30mV\x1b[0mie\x1b[1mwer - "
            "\x1b[30mC\x1b[0mod\x1b[1med \x1b[30mb\x1b[0my \x1b[1;30mZ\x1b[0mer\x1b[1mko \x1b[30m[\x1b[0mq"
            "\x1b[1mV\x1b[0mx\x1b[1;30m]");
  EXPECT_EQ(kSignatureLine.size(), 146u);
}

}  // namespace
}  // namespace screens_test
