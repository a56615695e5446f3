// The intro's bytes: its writes, their grammar, the fixed sequences at the row
// starts and ends and around the text, and SGR sequences only where needed.
#include "screens/intro_art.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "screens/console_bytes.h"

namespace screens_test {
namespace {

using screens::kIntroArt;
using screens::kIntroFragment;

std::vector<std::string_view> Entries() { return {kIntroArt.begin(), kIntroArt.end()}; }

// Screen row (1-based) to the entry that begins it and the one that ends it.
std::size_t FirstEntryOf(int row) { return row <= 12 ? row - 1 : row; }
// Row 12 is held in two entries, so the functions part only there: its first index is 11 and its
// last is 12. Row 11 is index 10 alone, and row 13 is index 13 alone.
std::size_t LastEntryOf(int row) { return row < 12 ? row - 1 : row; }

bool IsBlock(unsigned char glyph) { return glyph == 0xDB || glyph == 0xDF || glyph == 0xDC; }

// Accepts 0, 1, 30 to 37 and 40 to 47; an empty parameter is refused.
bool IsColourParameter(const std::string& p) {
  return p == "0" || p == "1" || (p.size() == 2 && (p[0] == '3' || p[0] == '4') && p[1] >= '0' && p[1] <= '7');
}

TEST(IntroArt, HoldsBlocksSevenTextCellsAndTheListedSequencesOnly) {
  int text_cells = 0;
  std::map<std::string, int> moves;  // every sequence but SGR, by entry
  for (std::size_t i = 0; i < kIntroArt.size(); ++i) {
    const auto tokens = Tokens(kIntroArt[i]);
    ASSERT_TRUE(tokens) << "entry " << i + 1;
    for (const Token& token : *tokens) {
      if (!token.sequence) {
        const auto glyph = static_cast<unsigned char>(token.text[0]);
        if (IsBlock(glyph)) continue;
        ++text_cells;
        EXPECT_TRUE((glyph >= 'A' && glyph <= 'Z') || glyph == '[' || glyph == ']') << "entry " << i + 1;
      } else if (token.final_byte() == 'm') {
        // The added semicolon ends the last parameter like the others: "0;30" becomes "0;30;",
        // which yields "0", then "30", and then leaves nothing to find.
        std::string parameters = token.parameters() + ";";
        for (std::size_t at; (at = parameters.find(';')) != std::string::npos; parameters.erase(0, at + 1))
          EXPECT_TRUE(IsColourParameter(parameters.substr(0, at))) << "ESC[" << token.text << " in entry " << i + 1;
      } else {
        // The key holds both the sequence and its entry, so a move in another entry, or a second
        // one in the same entry, breaks the comparison below.
        ++moves["ESC[" + token.text + " in entry " + std::to_string(i + 1)];
      }
    }
  }
  EXPECT_EQ(text_cells, 7);
  const std::map<std::string, int> expected = {
      {"ESC[?7h in entry 1", 1}, {"ESC[255D in entry 1", 1}, {"ESC[9C in entry 21", 1}, {"ESC[255D in entry 24", 1}};
  EXPECT_EQ(moves, expected);
}

TEST(IntroArt, RowsBeginOnBlackAndLeaveWhatTheNextRowNeeds) {
  EXPECT_TRUE(kIntroArt.front().starts_with("\x1b[?7h\x1b[255D\x1b[0;30m\xDB"));
  EXPECT_TRUE(kIntroArt.back().ends_with("\x1b[0m\x1b[255D"));
  Console console;
  for (int row = 1; row <= 23; ++row) {
    const std::string_view first = kIntroArt[FirstEntryOf(row)];
    if (row >= 15 && row <= 17) {
      EXPECT_TRUE(first.starts_with("\x1b[0;30m\xDB")) << "row " << row;
    } else if (row > 1) {
      // These rows set no colour of their own, so they depend on the previous row having left
      // attribute 0x00. Rows 15 to 17 follow a row that ends in bold and therefore open with a
      // reset.
      EXPECT_TRUE(first.starts_with("\xDB")) << "row " << row << " inherits black on black";
    }
    // One console takes all the rows in order, so the attribute read below is what the next row
    // really starts with.
    for (std::size_t entry = FirstEntryOf(row); entry <= LastEntryOf(row); ++entry) console.Write(kIntroArt[entry]);
    console.Write("\r\n");
    const std::uint8_t left = console.driver.attribute();
    if (row >= 14 && row <= 16) {
      EXPECT_NE(left & 0x08, 0) << "row " << row << " ends with bold on";
    } else {
      EXPECT_EQ(left, row == 23 ? 0x07 : 0x00) << "row " << row;
    }
  }
}

TEST(IntroArt, TwelfthRowIsSplitAfterColumnSixty) {
  Console console;
  console.Write(WithLineEnds({kIntroArt.begin(), kIntroArt.begin() + kIntroFragment + 1}, kIntroFragment));
  // Positions count from 0: this is row 12, column 61, just after the last cell of the fragment. A
  // line end after the fragment would have moved the cursor away.
  EXPECT_EQ(console.video.cursor(), (pc::Position{11, 60}));
  EXPECT_NE(console.video.at(11, 59), kUntouched);
  const auto rest = Tokens(kIntroArt[kIntroFragment + 1]);
  ASSERT_TRUE(rest);
  EXPECT_FALSE(rest->back().sequence) << "the continuation ends the row with a cell";
}

TEST(IntroArt, MonogramAndLabelAreSetByTheirOwnSequences) {
  // Each sequence changes just what differs from the cell before: 0;31 drops bold for Q (0x04), 1
  // brightens V (0x0C), 33 turns X yellow (0x0E) and 30 makes the bracket dark grey (0x08).
  EXPECT_NE(kIntroArt[kIntroFragment].find("\x1b[1m[\x1b[0;31mQ\x1b[1mV\x1b[33mX\x1b[30m]\x1b[0;30m\xDB"),
            std::string_view::npos);
  const auto row11 = Tokens(kIntroArt[10]);
  ASSERT_TRUE(row11);
  std::string around;  // the monogram with the sequences next to it
  // The bounds keep i - 1 and i + 2 inside the row, since one token before the first letter and
  // two after it are read.
  for (std::size_t i = 1; i + 2 < row11->size(); ++i) {
    const auto glyph = static_cast<unsigned char>((*row11)[i].text[0]);
    if ((*row11)[i].sequence || IsBlock(glyph)) continue;
    around = (*row11)[i - 1].text + "|" + (*row11)[i].text + (*row11)[i + 1].text + "|" + (*row11)[i + 2].text;
    break;
  }
  // The sum is "1m", a bar, two letters, a bar and "0;30m", so the second bar stands at offset 5.
  // If no letter was found the string is empty, and stopping here keeps substr from throwing.
  ASSERT_EQ(around.size(), 2 + 1 + 2 + 1 + 5) << around;
  EXPECT_EQ(around.substr(0, 3), "1m|");
  EXPECT_EQ(around.substr(5), "|0;30m");
}

TEST(IntroArt, EverySgrChangesTheRenditionByTheShortestSequence) {
  EXPECT_EQ(WastefulSgrs(Entries(), kIntroFragment), std::vector<std::string>{});
}

}  // namespace
}  // namespace screens_test
