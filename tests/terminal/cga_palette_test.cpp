// The one CGA palette (hosting/cga_palette.h) and the terminal's names for its colours
// (vt/terminal_colours.h), which the presenter, the web page and every test and
// benchmark that judges colours read, held against the rules they come from:
// the CGA's intensity, red, green and blue bits; the ANSI order of the standard
// colours; and xterm's 256-colour palette, from which the nearest entry is picked.
#include "hosting/cga_palette.h"
#include "vt/terminal_colours.h"

#include <gtest/gtest.h>

#include <array>

namespace {

struct Rgb {
  int red, green, blue;
};

// Bits 0-2 are blue, green and red at two thirds; bit 3 adds a third to each. Brown
// (6) is the exception: its green is a third, not two thirds.
Rgb CgaRule(int colour) {
  const int third = colour & 8 ? 0x55 : 0;
  const auto level = [&](int bit) { return (colour & bit ? 0xAA : 0) + third; };
  if (colour == 6) return {0xAA, 0x55, 0x00};
  return {level(4), level(2), level(1)};
}

// SGR 30-37 are black, red, green, yellow, blue, magenta, cyan, white: red is bit 0
// there, blue bit 2; 90-97 are their bright forms.
int SgrRule(int colour) {
  const int ansi = (colour & 4 ? 1 : 0) | (colour & 2 ? 2 : 0) | (colour & 1 ? 4 : 0);
  return (colour & 8 ? 90 : 30) + ansi;
}

// xterm's entries 16-255: 16 + 36 r + 6 g + b over the levels 0, 95, 135, 175, 215,
// 255, then 24 greys from 8 in steps of 10.
Rgb Xterm256(int entry) {
  if (entry >= 232) {
    const int grey = 8 + 10 * (entry - 232);
    return {grey, grey, grey};
  }
  const auto level = [](int step) { return step == 0 ? 0 : 55 + 40 * step; };
  const int cube = entry - 16;
  return {level(cube / 36), level(cube / 6 % 6), level(cube % 6)};
}

int SquaredDistance(Rgb a, Rgb b) {
  return (a.red - b.red) * (a.red - b.red) + (a.green - b.green) * (a.green - b.green) +
         (a.blue - b.blue) * (a.blue - b.blue);
}

TEST(CgaPalette, EveryColourIsTheCgasOwnWithItsStandardSgr) {
  for (int colour = 0; colour < 16; ++colour) {
    const hosting::CgaColour& table = hosting::kCgaColours[static_cast<std::size_t>(colour)];
    const Rgb rule = CgaRule(colour);
    EXPECT_EQ(table.red, rule.red) << colour;
    EXPECT_EQ(table.green, rule.green) << colour;
    EXPECT_EQ(table.blue, rule.blue) << colour;
    EXPECT_EQ(vt::kSgrForeground[static_cast<std::size_t>(colour)], SgrRule(colour)) << colour;
  }
}

// The 256-colour entry of each colour is one no other fixed entry is nearer than, and
// never one of the 16 that each terminal sets its own way.
TEST(CgaPalette, The256ColourEntriesAreTheNearestOfTheFixedOnes) {
  for (int colour = 0; colour < 16; ++colour) {
    const int chosen = vt::kCgaPalette256[static_cast<std::size_t>(colour)];
    ASSERT_GE(chosen, 16) << colour;
    const Rgb cga = CgaRule(colour);
    const int distance = SquaredDistance(cga, Xterm256(chosen));
    for (int entry = 16; entry < 256; ++entry)
      EXPECT_GE(SquaredDistance(cga, Xterm256(entry)), distance) << "colour " << colour << ": " << entry;
    const Rgb shown = Xterm256(chosen);
    for (int off : {shown.red - cga.red, shown.green - cga.green, shown.blue - cga.blue})
      EXPECT_LE(std::abs(off), 10) << colour;  // a person sees the same colour
  }
}

}  // namespace
