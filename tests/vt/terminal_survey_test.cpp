/*
 * Plays terminals' answers to the survey and checks what it concludes about colours, erasing,
 * synchronized output and repeats. Bytes pass through a key decoder, whose replies go to the
 * survey. The order matters: Asked opens a round, the answers close it, and TakeFollowUp may then
 * open a second one for colour strings. Until a round is complete, the survey goes by the two
 * environment values it was built with.
 */
#include "vt/terminal_survey.h"

#include <gtest/gtest.h>

#include <string_view>

#include "support/recorded_terminals.h"
#include "vt/key_decoder.h"

namespace vt {
namespace {

// Feeds a terminal's answers through the key decoder to the survey.
void Answer(TerminalSurvey& survey, std::string_view bytes) {
  // The decoder lives for one call, so each call must pass whole sequences; one split over two
  // calls would be lost.
  KeyDecoder decoder;
  for (char byte : bytes) decoder.Feed(static_cast<std::uint8_t>(byte));
  while (const auto reply = decoder.TakeReply()) survey.Take(*reply);
  EXPECT_FALSE(decoder.TakeEvent()) << "an answer was taken as a key";
}

// Each recorded terminal, as the tests' table has it.
using testing_support::RecordedTerminal;
using testing_support::kRecordedTerminals;

TEST(TerminalSurveyTest, EachTerminalIsDrawnForAsItSaysItCan) {
  for (const RecordedTerminal& t : kRecordedTerminals) {
    SCOPED_TRACE(t.name);
    TerminalSurvey survey(t.term, t.colorterm);
    survey.Asked();
    Answer(survey, t.first_answers);
    // Kept in a variable because taking it uses it up: a later call returns an empty string.
    const std::string follow_up = survey.TakeFollowUp();
    EXPECT_EQ(follow_up, t.colour_answers.empty() ? "" : TerminalSurvey::kColourQueries);
    // Taking a follow-up makes answers due again, so this is true just for the terminals that are
    // sent the colour queries.
    EXPECT_EQ(survey.answers_due(), !follow_up.empty());
    Answer(survey, t.colour_answers);
    EXPECT_FALSE(survey.answers_due());
    EXPECT_EQ(survey.TakeFollowUp(), "");  // asked once only
    EXPECT_EQ(survey.colour_mode(), t.colours);
    EXPECT_EQ(survey.background_erase(), t.background_erase);
    EXPECT_EQ(survey.synchronized_output(), t.synchronized_output);
    EXPECT_EQ(survey.repeats(), t.repeats);
  }
}

// A colorterm of truecolor or 24bit outweighs a plain term, as "xterm" with "truecolor" shows.
// "stterm" stays at 16 colours although it begins with "st", so that name must not be matched as a
// bare prefix.
TEST(TerminalSurveyTest, UntilTheAnswersAreInTheEnvironmentDecidesAndEraseIsTrusted) {
  struct Case {
    std::string_view term, colorterm;
    vt::ColourMode colours;
  };
  const Case cases[] = {
      {"xterm", "", vt::ColourMode::kStandard16},          {"xterm-256color", "", vt::ColourMode::kPalette256},
      {"xterm-direct", "", vt::ColourMode::kTrueColour},   {"st", "", vt::ColourMode::kTrueColour},
      {"xterm", "truecolor", vt::ColourMode::kTrueColour}, {"screen", "24bit", vt::ColourMode::kTrueColour},
      {"", "", vt::ColourMode::kStandard16},               {"stterm", "", vt::ColourMode::kStandard16},
  };
  for (const Case& c : cases) {
    TerminalSurvey survey(c.term, c.colorterm);
    EXPECT_EQ(survey.colour_mode(), c.colours) << c.term << " " << c.colorterm;
    survey.Asked();
    Answer(survey, "\x1b[>83;40900;0c");  // screen's name, but its device attributes are still to come
    EXPECT_EQ(survey.colour_mode(), c.colours) << c.term << " " << c.colorterm;
    EXPECT_TRUE(survey.background_erase());
    // Empty means not known yet, which is different from a terminal that said no.
    EXPECT_EQ(survey.synchronized_output(), std::nullopt);
    EXPECT_TRUE(survey.answers_due());
  }
}

// Device attributes end a round, so they count just while one is open. Before Asked they are
// ignored; afterwards the first set closes the round and the second finds nothing due.
TEST(TerminalSurveyTest, AnswersToNoQuestionChangeNothingAndKittyIsNoted) {
  TerminalSurvey survey("xterm", "");
  Answer(survey, "\x1b[?62;22c");  // nothing was asked
  EXPECT_FALSE(survey.answers_due());
  EXPECT_EQ(survey.synchronized_output(), std::nullopt);
  survey.Asked();
  Answer(survey, "\x1b[?1u\x1b[?62;22c\x1b[?62;22c");  // the second a stray one
  EXPECT_TRUE(survey.kitty_keyboard());
  EXPECT_FALSE(survey.answers_due());
  EXPECT_EQ(survey.TakeFollowUp(), "");  // no name given: no strings asked for
}

}  // namespace
}  // namespace vt
