/*
 * Checks the escape bytes a pen appends to a string when asked for a text attribute, in each of
 * three colour modes. A pen remembers what it last sent, so the expected bytes depend on the calls
 * before: a new pen sends everything after a reset, a used one just the difference. The step
 * tables therefore run in order on one pen, and moving a row changes what the rows after it must
 * expect.
 */
#include "vt/terminal_pen.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vt {
namespace {

// A pen is built per case, because the leading 0 comes just with the first Select. The low four
// bits give the foreground, the next three the background and the top bit blink: 0x8C gives 91
// (12, bright red), 40 (black) and 5. The attribute counts blue as 1 and red as 4, SGR the other
// way round, so 0x1E has background 44.
TEST(TerminalPenTest, AnUnknownPenIsResetAndSetInFull) {
  struct Case {
    vt::ColourMode mode;
    std::uint8_t attribute;
    std::string_view sgr;
  };
  const Case cases[] = {
      {vt::ColourMode::kStandard16, 0x07, "\x1b[0;37;40m"},
      {vt::ColourMode::kStandard16, 0x1E, "\x1b[0;93;44m"},
      {vt::ColourMode::kStandard16, 0x8C, "\x1b[0;91;40;5m"},
      {vt::ColourMode::kStandard16, 0x68, "\x1b[0;90;43m"},
      // Eleven parameters go as two sequences: mlterm keeps ten.
      {vt::ColourMode::kTrueColour, 0x07, "\x1b[0;38;2;170;170;170m\x1b[48;2;0;0;0m"},
      {vt::ColourMode::kTrueColour, 0x1E, "\x1b[0;38;2;255;255;85m\x1b[48;2;0;0;170m"},
      {vt::ColourMode::kTrueColour, 0xE6, "\x1b[0;38;2;170;85;0m\x1b[48;2;170;85;0;5m"},
      {vt::ColourMode::kPalette256, 0x07, "\x1b[0;38;5;248;48;5;16m"},
      {vt::ColourMode::kPalette256, 0x78, "\x1b[0;38;5;240;48;5;248m"},
      {vt::ColourMode::kPalette256, 0x1E, "\x1b[0;38;5;227;48;5;19m"},
  };
  for (const Case& c : cases) {
    TerminalPen pen(c.mode);
    std::string out;
    pen.Select(c.attribute, out);
    EXPECT_EQ(out, c.sgr) << "attribute " << int{c.attribute};
  }
}

TEST(TerminalPenTest, AKnownPenSendsOnlyWhatChanges) {
  TerminalPen pen(vt::ColourMode::kStandard16);
  std::string out;
  pen.Select(0x07, out);
  const struct {
    std::uint8_t attribute;
    std::string_view sgr;
  } steps[] = {
      {0x07, ""}, {0x0F, "\x1b[97m"}, {0x8F, "\x1b[5m"}, {0x1F, "\x1b[44;25m"}, {0x17, "\x1b[37m"}, {0x17, ""},
  };
  for (const auto& step : steps) {
    out.clear();
    pen.Select(step.attribute, out);
    EXPECT_EQ(out, step.sgr) << "attribute " << int{step.attribute};
  }
  // Reset's own bytes are dropped here; what matters is that the pen then counts both colours as
  // unknown but blink as off, so neither 0 nor 25 is sent.
  pen.Reset(out);
  out.clear();
  pen.Select(0x07, out);
  EXPECT_EQ(out, "\x1b[37;40m");  // after SGR 0 the default colours are not CGA ones
}

// A cell asks only for the parts of the pen it shows, and what changes goes as one
// sequence while it holds no more than ten parameters.
TEST(TerminalPenTest, OnlyThePartsACellShowsChangeAndBothColoursGoTogether) {
  TerminalPen pen(vt::ColourMode::kTrueColour);
  std::string out;
  pen.Select(0x07, out);
  // The fourth step is empty since the third left the background blue from the second. The fifth
  // has two colours of five parameters each, ten in all, and stays whole; the last adds 25 as an
  // eleventh, which goes separately.
  const struct {
    PenNeed need;
    std::string_view sgr;
  } steps[] = {
      {{0x0F, kForegroundPart | kBlinkPart}, "\x1b[38;2;255;255;255m"},  // a steady full block
      {{0x10, kBackgroundPart}, "\x1b[48;2;0;0;170m"},                    // a blank
      {{0x00, kForegroundPart | kBlinkPart}, "\x1b[38;2;0;0;0m"},
      {{0x10, kBackgroundPart}, ""},
      {{0x4E, kEveryPart}, "\x1b[38;2;255;255;85;48;2;170;0;0m"},
      {{0xCE, kEveryPart}, "\x1b[5m"},
      {{0x17, kEveryPart}, "\x1b[38;2;170;170;170;48;2;0;0;170m\x1b[25m"},
  };
  for (const auto& step : steps) {
    out.clear();
    // The cost has to be asked before Select, which moves the pen and so changes what is left to
    // send.
    EXPECT_EQ(pen.SelectCost(step.need), step.sgr.size());
    pen.Select(step.need, out);
    EXPECT_EQ(out, step.sgr) << "attribute " << int{step.need.attribute};
    EXPECT_TRUE(pen.Draws(step.need));
  }
}

}  // namespace
}  // namespace vt
