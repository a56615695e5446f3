/*
 * Checks the exact bytes chosen for cursor moves, and that the size computed for a control
 * sequence matches the sequence built.
 */
#include "vt/cursor_motion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace vt {
namespace {

TEST(CursorMotionTest, TakesTheShortestMove) {
  using P = pc::Position;
  struct Case {
    // Empty when the cursor's place is unknown, which leaves only absolute moves: {4, 9}, counted
    // from zero, becomes row 5, column 10.
    std::optional<P> from;
    P to;
    std::string_view bytes;
  };
  // A bare "\n" counts as one row down in the same column, so {9, 9} to {10, 12} takes 5 bytes
  // where "\x1b[11;13H" takes 8.
  const Case cases[] = {
      {std::nullopt, {0, 0}, "\x1b[H"},   {std::nullopt, {4, 0}, "\x1b[5H"}, {std::nullopt, {4, 9}, "\x1b[5;10H"},
      {P{3, 5}, {3, 5}, ""},              {P{3, 5}, {3, 6}, "\x1b[C"},       {P{3, 5}, {3, 40}, "\x1b[35C"},
      {P{3, 5}, {3, 2}, "\x1b[3D"},       {P{3, 5}, {3, 0}, "\r"},           {P{3, 5}, {4, 0}, "\r\n"},
      {P{3, 5}, {4, 5}, "\n"},            {P{3, 5}, {10, 5}, "\x1b[7B"},     {P{3, 5}, {1, 5}, "\x1b[2A"},
      {P{3, 5}, {1, 2}, "\x1b[2;3H"},     {P{3, 5}, {0, 0}, "\x1b[H"},      {P{3, 5}, {2, 5}, "\x1bM"},
      {P{3, 5}, {4, 3}, "\x1b[2D\n"},     {P{3, 40}, {3, 1}, "\r\x1b[C"},    {P{3, 79}, {4, 1}, "\r\x1b[C\n"},
      {P{9, 9}, {20, 9}, "\x1b[11B"},     {P{9, 9}, {10, 12}, "\x1b[3C\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendCursorMove(c.from, c.to, out);
    EXPECT_EQ(out, c.bytes) << "to " << c.to.row << "," << c.to.column;
  }
}

TEST(CursorMotionTest, CsiSizeIsTheLengthOfTheSequence) {
  // Runs past 9, 99 and 999, where the count gains a digit.
  for (int count = 1; count <= 1000; ++count) EXPECT_EQ(CsiSize(count), Csi(count, 'X').size()) << count;
}

}  // namespace
}  // namespace vt
