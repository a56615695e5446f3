#include "viewer/info_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/code_page_437.h"
#include "support/utf8.h"

namespace {

using viewer::kDocumentLines;

// Line `slot`, numbered from 1 as the viewer numbers them.
std::string_view Slot(int slot) { return kDocumentLines[slot - 1]; }

// CP437 bytes as the UTF-8 a person reads, through the PC's glyph table.
std::u8string ToUtf8(std::string_view cp437) {
  std::string out;
  // Without the cast, a platform with signed char would turn C4h into -60 and index before the
  // table.
  for (char c : cp437) out += testing_support::Utf8(pc::kCp437Glyphs[static_cast<unsigned char>(c)]);
  // Building from iterators converts each char to char8_t, the type of the u8 literals the result
  // is compared with.
  return {out.begin(), out.end()};
}

// Printable for a failure message: the UTF-8 bytes as chars.
std::string Shown(std::u8string_view text) { return {text.begin(), text.end()}; }

constexpr std::string_view kBlockCells = "\xDC\xDB\xDD\xDE\xDF";  // ▄ █ ▌ ▐ ▀

// `offset` counts the leading spaces, and `length` is the whole line with those spaces included:
// the first row has 28 spaces and 16 cells after them, 44 in all.
struct LogoRow {
  int offset;
  int length;
};
constexpr LogoRow kLogoRows[] = {{28, 44}, {26, 52}, {25, 52}, {26, 51}, {26, 52},
                                 {26, 50}, {25, 50}, {25, 51}, {26, 51}, {48, 50}};

TEST(InfoDocumentTest, EveryLineHasItsLength) {
  for (int slot = 1; slot <= viewer::kDocumentLineCount; ++slot) {
    std::size_t expected = 77;
    if (slot <= 10) expected = kLogoRows[slot - 1].length;
    if (slot == 60) expected = 0;
    if (slot == 62) expected = 16;
    if (slot == 63) expected = 71;
    EXPECT_EQ(Slot(slot).size(), expected) << "line " << slot;
  }
}

TEST(InfoDocumentTest, RepeatedLinesAreOneTextAndNoOthersRepeat) {
  // Each group lists the lines that must be one and the same text. A line missing from the groups
  // must differ from all others.
  const std::vector<std::vector<int>> groups = {
      {22, 32, 39, 48, 57}, {25, 35, 42, 51}, {24, 41}, {33, 49}, {37, 53}, {61, 64}};
  // One element more than there are lines lets a line number index it directly; -1 marks a line
  // that belongs to no group.
  std::vector<int> group_of(viewer::kDocumentLineCount + 1, -1);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (int slot : groups[g]) {
      group_of[slot] = static_cast<int>(g);
      // This compares addresses, not contents: a repeated line must point at the same stored text,
      // so a separately stored copy with equal words fails.
      EXPECT_EQ(Slot(slot).data(), Slot(groups[g][0]).data()) << "line " << slot;
    }
  }
  for (int a = 1; a <= viewer::kDocumentLineCount; ++a) {
    for (int b = a + 1; b <= viewer::kDocumentLineCount; ++b) {
      // The check for 0 or more is needed because two lines without a group both hold -1 and would
      // otherwise count as shared.
      const bool shared = group_of[a] >= 0 && group_of[a] == group_of[b];
      EXPECT_EQ(Slot(a) == Slot(b), shared) << "lines " << a << " and " << b;
    }
  }
}

TEST(InfoDocumentTest, FixedLinesReadExactly) {
  struct Fixed {
    // The line number is stored with the text because the list has gaps, so an entry's position
    // does not give its line.
    int slot;
    std::u8string_view text;
  };
  const Fixed lines[] = {
      {11, u8"   ┌┐─┬─∙─∙ ∙ H a l c y o n i d e · P r o g r a m m i n g · T e a m ∙ ∙──┬─┌┐"},
      {12, u8"   └┼────────────────────────[·P·R·E·S·E·N·T·S·]───────────────────────────┼┘"},
      {13, u8"   ├│─┘  Vellix-Cairn [QVX]                                              └─:┤"},
      {14, u8"   ├:────────────────────────═─══[ Credits ]══─═───────────────────────────:┤"},
      {15, u8"   │:                                                                      .│"},
      {16, u8"   │        Author<s>·········∙ -■·Zerko·························■-         │"},
      {17, u8"   │        Packaged by·······∙ -■·Zerko·························■-         │"},
      {18, u8"   │        Compiled with·····∙ -■·PPLC v2.oO····················■-         │"},
      {19, u8"   │.       Z.E.P.H. Version··∙ -■·v1.o1·························■-        .│"},
      {20, u8"   │        Release Date······∙ -■·[o3∙14∙1995] ·················■-        :│"},
      {21, u8"   │.       Beta Test Rating··∙ -■·[■■■■■■■■■·] ·················■-        :│"},
      {22, u8"   ├:─┐                                                                  ┌─│┤"},
      {23, u8"   ┌┼─│────────────────────═─══[ Release Notes ]══─═─────────────────────│─┼┐"},
      {24, u8"   ├│─│─∙∙ ∙   ∙                                                    ∙ ∙∙─│─│┤"},
      {25, u8"   ├│─┘                                                                  └─:┤"},
      {26, u8"   │:   This is an update from the previous releases version, v1.o1.  It   :│"},
      {27, u8"   │:   includes 8 different prompts that SysOps can use.  Another major   .│"},
      {28, u8"   │    upgrade is the newer ZEPH version, from version 1.oO to v1.o1.      │"},
      {29, u8"   │.   Also, it is being released under the Halcyonide Programming Team,  ∙│"},
      {30, u8"   │    rather than KRYL.  No big deal, this one just runs smoother and    :│"},
      {31, u8"   │.   includes a few extra options that the old one was lacking.         :│"},
      {32, u8"   ├:─┐                                                                  ┌─│┤"},
      {33, u8"   ├┤─┼─∙∙ ∙   ∙                                                    ∙ ∙∙─┼─├┤"},
      {35, u8"   ├│─┘                                                                  └─:┤"},
      {36, u8"   │:              All PPE's are Beta Tested on PCBoard v15.1              .│"},
      {37, u8"   │:                                                                      ∙│"},
      {39, u8"   ├:─┐                                                                  ┌─│┤"},
      {40, u8"   ┌┼─│───────────────────═─══[ qVx Board Sites ]══─═────────────────────│─┼┐"},
      {41, u8"   ├│─│─∙∙ ∙   ∙                                                    ∙ ∙∙─│─│┤"},
      {42, u8"   ├│─┘                                                                  └─:┤"},
      {43, u8"   │:   [···The Copper Anchor···]                   [6o9]∙¿?¿∙¿??¿ WHQ     .│"},
      {44, u8"   │    [···Silent Waterwheel···]                   [7i2]∙KoR.VANE EHQ      │"},
      {45, u8"   │.   [·······················]                   [???]∙TOR∙MEKA WHQ     .│"},
      {46, u8"   │.   [·······················]                   [???]∙TOR∙MEKA MEM     :│"},
      {47, u8"   │.   [····Hollow Meridia·····]                   [8o5]∙XxX∙XxXX MEM     :│"},
      {48, u8"   ├:─┐                                                                  ┌─│┤"},
      {49, u8"   ├┤─┼─∙∙ ∙   ∙                                                    ∙ ∙∙─┼─├┤"},
      {50, u8"   └┼───────────────────────═─══[ qVx Members ]══─═────────────────────────┼┘"},
      {51, u8"   ├│─┘                                                                  └─:┤"},
      {52, u8"   │:    [·Zerko·············] Main PPE Programmer/Routines                .│"},
      {53, u8"   │:                                                                      ∙│"},
      {54, u8"   │.    [·Morvat·Quell······] Main PPE Programmer/Routines/Fine Tuner     :│"},
      {55, u8"   │·                                                                      .│"},
      {56, u8"   │:    [·Tarn·Velo·········] Main PPE Programmer/Routines/Courier        :│"},
      {57, u8"   ├:─┐                                                                  ┌─│┤"},
      {58, u8"   ┌┼──────────────────────────────────────────────────────────────────────┼┐"},
      {59, u8"   └┘─┴─∙∙ ∙   ∙                                                   -∙ ∙∙─┴─└┘"},
      {61, u8"  ───────────────────────────────────────────────────────────────────────────"},
      {62, u8"  Group Greets!:"},
      {64, u8"  ───────────────────────────────────────────────────────────────────────────"},
  };
  for (const Fixed& line : lines)
    EXPECT_EQ(Shown(ToUtf8(Slot(line.slot))), Shown(line.text)) << "line " << line.slot;
}

// The glyphs that look alike on a modern screen must still be the PC's own bytes.
TEST(InfoDocumentTest, LookAlikeGlyphsAreThePcBytes) {
  // With three spaces and two corner glyphs, these 24 make up the 29 bytes compared first.
  const std::string rule(24, '\xC4');
  EXPECT_EQ(Slot(12).substr(0, 29), "   \xC0\xC5" + rule);                         // └┼──
  // The literal is broken before each E because a hex escape takes in every hex digit that
  // follows: \xFAE would be read as one escape, not as FAh and the letter E.
  EXPECT_EQ(Slot(12).substr(29, 19), "[\xFAP\xFAR\xFA" "E\xFAS\xFA" "E\xFAN\xFAT\xFAS\xFA]");  // [·P·R·…]
  EXPECT_EQ(Slot(14).substr(29, 14), "\xCD\xC4\xCD\xCD[ Credits ");                 // ═─══[
  // The two dots are different bytes, FAh for · and F9h for ∙, and swapping them would be hard to
  // see on screen.
  EXPECT_EQ(Slot(16).substr(29, 6), "\xFA\xF9 -\xFE\xFA");                          // ·∙ -■·
  EXPECT_EQ(Slot(43).substr(58, 8), "\xA8?\xA8\xF9\xA8??\xA8");                      // ¿?¿∙¿??¿
  EXPECT_EQ(Slot(13).substr(0, 7), "   \xC3\xB3\xC4\xD9");                           // ├│─┘
  EXPECT_EQ(Slot(11).substr(0, 8), "   \xDA\xBF\xC4\xC2\xC4");                        // ┌┐─┬─
  EXPECT_EQ(Slot(59).substr(0, 8), "   \xC0\xD9\xC4\xC1\xC4");                        // └┘─┴─
  EXPECT_EQ(Slot(33).substr(3, 4), "\xC3\xB4\xC4\xC5");                               // ├┤─┼
}

TEST(InfoDocumentTest, LogoRowsAreBlockCellsAtTheirOffsets) {
  for (int slot = 1; slot <= 10; ++slot) {
    const LogoRow& row = kLogoRows[slot - 1];
    const std::string_view line = Slot(slot);
    // The length must hold before the checks below: back() needs a line that is not empty, and
    // substr throws when the offset lies past the end.
    ASSERT_EQ(line.size(), static_cast<std::size_t>(row.length)) << "line " << slot;
    EXPECT_EQ(line.find_first_not_of(' '), static_cast<std::size_t>(row.offset)) << "line " << slot;
    // The last byte must be a block cell, so a row cannot reach its length by trailing spaces.
    EXPECT_NE(kBlockCells.find(line.back()), std::string_view::npos) << "line " << slot;
    // Spaces are allowed between the blocks, since the logo has gaps inside its rows.
    for (char c : line.substr(row.offset))
      EXPECT_TRUE(c == ' ' || kBlockCells.find(c) != std::string_view::npos) << "line " << slot;
  }
}

TEST(InfoDocumentTest, UsesOnlyPrintableAsciiAndItsOwnGlyphs) {
  // ┌ ┐ └ ┘ ├ ┤ ┬ ┴ ┼ ─ │ ═ ∙ · ■ ¿ and the block cells.
  const std::string_view glyphs = "\xDA\xBF\xC0\xD9\xC3\xB4\xC2\xC1\xC5\xC4\xB3\xCD\xF9\xFA\xFE\xA8\xDC\xDB\xDD\xDE\xDF";
  for (int slot = 1; slot <= viewer::kDocumentLineCount; ++slot)
    for (char c : Slot(slot)) {
      // As unsigned char, the glyph bytes from 80h up compare above 7Eh and show as positive
      // numbers in the failure message.
      const auto byte = static_cast<unsigned char>(c);
      // Tabs, line ends and other control bytes fail here, and so does a CP437 glyph missing from
      // the list, such as the shade B0h.
      EXPECT_TRUE((byte >= 0x20 && byte < 0x7F) || glyphs.find(c) != std::string_view::npos)
          << "line " << slot << " byte " << static_cast<int>(byte);
    }
}

// The lines whose words are ours: they must keep the frame's shape around them.
TEST(InfoDocumentTest, FreeLinesKeepTheFrame) {
  // The frame is compared in UTF-8, but the title is cut from the CP437 line, where one byte is
  // one column and positions can be counted.
  const std::u8string tab = ToUtf8(Slot(34));
  const std::u8string_view tab_left = u8"   └┼───────────────────────═─══[ ";
  const std::u8string_view tab_right = u8" ]══─═───────────────────────┼┘";
  ASSERT_TRUE(tab.starts_with(tab_left) && tab.ends_with(tab_right)) << Shown(tab);
  // The frame takes 34 columns on the left and 31 on the right, which leaves 12 of the 77 for the
  // title.
  const std::string_view title = Slot(34).substr(34, 12);
  EXPECT_TRUE(title.front() != ' ' && title.back() != ' ') << title;

  const std::u8string prose_row = ToUtf8(Slot(38));
  ASSERT_TRUE(prose_row.starts_with(u8"   │.        ") && prose_row.ends_with(u8"        :│")) << Shown(prose_row);
  // Five columns of frame and eight of margin come first, then 54 of text; the right margin and
  // frame take the remaining 10.
  const std::string_view prose = Slot(38).substr(5 + 8, 54);
  // A space at either end would mean that the words do not fill their 54 columns and sit off
  // centre.
  EXPECT_TRUE(prose.front() != ' ' && prose.back() != ' ') << prose;

  const std::string_view greets = Slot(63);
  ASSERT_EQ(greets.substr(0, 8), "        ");
  std::vector<std::string_view> names;
  // The loop has no condition of its own, because the last name has no separator after it and must
  // be stored before the break.
  for (std::string_view rest = greets.substr(8);;) {
    // The spaces belong to the separator, so a hyphen inside a name does not split it. For "AB -
    // CD" the dash is found at 2, "AB" is stored, five characters are removed and "CD" is left as
    // the last name.
    const std::size_t dash = rest.find(" - ");
    names.push_back(rest.substr(0, dash));
    if (dash == std::string_view::npos) break;
    rest.remove_prefix(dash + 3);
  }
  ASSERT_EQ(names.size(), 8u) << greets;
  for (std::string_view name : names)
    EXPECT_TRUE(!name.empty() && name.front() != ' ' && name.back() != ' ') << "[" << name << "]";
}

}  // namespace
