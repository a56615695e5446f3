// The closing screen's bytes: the set-up entry, the indent and cursor moves of each
// art row, the cells each row writes, the black background at every entry's end,
// row 12's lack of SGR, and the signature byte for byte.
#include "screens/outro_art.h"

#include <gtest/gtest.h>

#include <map>

#include "screens/console_bytes.h"

namespace screens_test {
namespace {

using screens::OutroArt;
using screens::SignatureLine;

constexpr std::string_view kIndent = "            ";

TEST(OutroArt, HoldsSpacesBlocksAndTheListedSequencesOnly) {
  std::map<char, int> moves;  // sequences other than SGR, by final byte
  for (std::size_t i = 0; i < OutroArt.size(); ++i) {
    const auto tokens = Tokens(OutroArt[i]);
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
  EXPECT_EQ(OutroArt[0], "            \x1b[?7h\x1b[40m\x1b[2J\x1b[40m");
  // The cursor-forward after the indent puts each row's first cell at column 13 + n.
  const int forward[] = {14, 14, 13, 12, 9, 8, 8, 8, 5, 7, 8};
  for (std::size_t i = 1; i < OutroArt.size(); ++i) {
    const std::string reset = i == 1 ? "\x1b[0m" : "";
    const std::string start = std::string(kIndent) + reset + "\x1b[" + std::to_string(forward[i - 1]) + "C";
    EXPECT_TRUE(OutroArt[i].starts_with(start)) << "entry " << i + 1;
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
  for (std::size_t i = 1; i < OutroArt.size(); ++i) {
    console.Write(OutroArt[i]);
    console.Write("\r\n");
    EXPECT_EQ(console.driver.attribute() & 0x70, 0) << "entry " << i + 1 << " ends on black";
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

TEST(OutroArt, TwelfthRowTakesTheRenditionRowElevenLeft) {
  const auto tokens = Tokens(OutroArt[11]);
  ASSERT_TRUE(tokens);
  std::vector<std::string> sequences;
  for (const Token& token : *tokens)
    if (token.sequence) sequences.push_back(token.text);
  EXPECT_EQ(sequences, (std::vector<std::string>{"8C", "8C", "14C", "0m", "255D"}));
}

TEST(OutroArt, EverySgrChangesTheRenditionByTheShortestSequence) {
  // The set-up entry leaves whatever the intro left; the second entry resets.
  EXPECT_EQ(WastefulSgrs({OutroArt.begin() + 1, OutroArt.end()}), std::vector<std::string>{});
  EXPECT_EQ(WastefulSgrs({SignatureLine}), std::vector<std::string>{});
}

TEST(SignatureLine, IsTheShadedSignature) {
  EXPECT_EQ(SignatureLine,
            "\x1b[0;1;30mQ\x1b[0mV\x1b[1mX \x1b[30mSc\x1b[0mrol\x1b[1mlux \x1b[30mV\x1b[0mie\x1b[1mwer - "
            "\x1b[30mC\x1b[0mod\x1b[1med \x1b[30mb\x1b[0my \x1b[1;30mZ\x1b[0mer\x1b[1mko \x1b[30m[\x1b[0mq"
            "\x1b[1mV\x1b[0mx\x1b[1;30m]");
  EXPECT_EQ(SignatureLine.size(), 146u);
}

}  // namespace
}  // namespace screens_test
