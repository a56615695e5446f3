#include "vt/terminal_survey.h"

#include <gtest/gtest.h>

#include <string_view>

#include "vt/key_decoder.h"

namespace vt {
namespace {

// Feeds a terminal's answers through the key decoder to the survey.
void Answer(TerminalSurvey& survey, std::string_view bytes) {
  KeyDecoder decoder;
  for (char byte : bytes) decoder.Feed(static_cast<std::uint8_t>(byte));
  while (const auto reply = decoder.TakeReply()) survey.Take(*reply);
  EXPECT_FALSE(decoder.TakeEvent()) << "an answer was taken as a key";
}

struct Terminal {
  std::string_view name;
  std::string_view term, colorterm;
  std::string_view first_answers;   // to kFirstQueries
  std::string_view colour_answers;  // to kColourQueries; empty: they must not be asked
  hosting::ColourMode colours;
  bool background_erase;
  bool synchronized_output;
  bool repeats = false;
};

// The answers as these terminals gave them.
const Terminal kTerminals[] = {
    {"xterm 379", "xterm", "", "\x1b[>41;379;0c\x1bP>|XTerm(379)\x1b\\\x1b[?2026;0$y\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
     "\x1bP1$r0;38:2::55:115:195m\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", hosting::ColourMode::kTrueColour, true, false, true},
    {"xterm 356", "xterm", "", "\x1b[>41;356;0c\x1bP>|XTerm(356)\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
     "\x1bP1$r0;38:2::55:115:195m\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", hosting::ColourMode::kTrueColour, true, false},
    {"xterm's number with another name", "xterm", "", "\x1b[>41;390;0c\x1bP>|Zeta(390)\x1b\\\x1b[?64;1;22c",
     "\x1bP0$r\x1b\\\x1b[?64;1;22c", hosting::ColourMode::kStandard16, true, false},
    {"xterm's number and no name", "xterm", "", "\x1b[>41;390;0c\x1b[?64;1;22c", "\x1bP0$r\x1b\\\x1b[?64;1;22c",
     hosting::ColourMode::kStandard16, true, false},
    {"xterm without direct colour", "xterm", "", "\x1b[>41;379;0c\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
     "\x1bP1$r0;38:5:67m\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", hosting::ColourMode::kPalette256, true, false},
    {"a palette entry read back with semicolons", "xterm", "", "\x1b[>41;379;0c\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
     "\x1bP1$r0;38;5;67m\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", hosting::ColourMode::kPalette256, true, false},
    {"another colour read back", "xterm", "", "\x1b[>41;379;0c\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
     "\x1bP1$r0;38;2;55;115;196m\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", hosting::ColourMode::kStandard16, true, false},
    {"mlterm 3.9", "mlterm", "", "\x1b[>24;279;0c\x1b[?2026;0$y\x1b[?63;1;2;3;4;6;7;15;18;22;29c",
     "\x1bP1$r0m\x1b\\\x1bP1+r636F6C6F7273=323536\x1b\\\x1b[?63;1;2;3;4;6;7;15;18;22;29c", hosting::ColourMode::kTrueColour,
     false, false},
    {"naming 2^24 colours", "xterm", "", "\x1b[>1;5000;0c\x1b[?62;22c",
     "\x1bP0$r\x1b\\\x1bP1+r636F6C6F7273=3136373737323136\x1b\\\x1b[?62;22c", hosting::ColourMode::kTrueColour, true, false},
    {"urxvt 9.30", "rxvt-unicode-256color", "rxvt-xpm", "\x1b[>85;95;0c\x1b[?2026;0$y\x1b[?1;2c", "",
     hosting::ColourMode::kPalette256, true, false},
    {"st 0.9", "st-256color", "", "\x1b[?6c", "", hosting::ColourMode::kTrueColour, true, false},
    {"kitty 0.26", "xterm-kitty", "truecolor", "\x1b[>1;4000;26c\x1bP>|kitty(0.26.5)\x1b\\\x1b[?2026;2$y\x1b[?0u\x1b[?62;c", "",
     hosting::ColourMode::kTrueColour, true, true},
    {"alacritty 0.11", "alacritty", "truecolor", "\x1b[>0;1700;1c\x1b[?6c", "", hosting::ColourMode::kTrueColour, true, false},
    {"VTE", "xterm-256color", "truecolor", "\x1b[>65;7006;1c\x1b[?2026;4$y\x1b[?65;1;9c", "", hosting::ColourMode::kTrueColour,
     true, false},
    {"VTE without COLORTERM", "xterm-256color", "", "\x1b[>65;7006;1c\x1b[?2026;4$y\x1b[?65;1;9c",
     "\x1b[?65;1;9c", hosting::ColourMode::kTrueColour, true, false},
    {"VTE before 24-bit colour", "xterm-256color", "", "\x1b[>65;3400;1c\x1b[?65;1;9c", "\x1b[?65;1;9c",
     hosting::ColourMode::kPalette256, true, false},
    {"konsole 22.12", "xterm-256color", "truecolor", "\x1b[>1;115;0c\x1b[?62;1;4c", "", hosting::ColourMode::kTrueColour, true,
     false},
    {"tmux 3.3", "tmux-256color", "", "\x1b[>84;0;0c\x1bP>|tmux 3.3a\x1b\\\x1b[?2026;2$y\x1b[?1;2c", "",
     hosting::ColourMode::kPalette256, true, true},
    {"tmux 3.5", "tmux-256color", "", "\x1b[>84;0;0c\x1bP>|tmux 3.5a\x1b\\\x1b[?2026;2$y\x1b[?1;2c", "",
     hosting::ColourMode::kPalette256, true, true, true},
    {"tmux built towards 3.5", "tmux-256color", "", "\x1b[>84;0;0c\x1bP>|tmux next-3.5\x1b\\\x1b[?1;2c", "",
     hosting::ColourMode::kPalette256, true, false},
    {"tmux built towards 3.6", "tmux-256color", "", "\x1b[>84;0;0c\x1bP>|tmux next-3.6\x1b\\\x1b[?1;2c", "",
     hosting::ColourMode::kPalette256, true, false, true},
    {"tmux 10.1", "tmux-256color", "", "\x1b[>84;0;0c\x1bP>|tmux 10.1\x1b\\\x1b[?1;2c", "",
     hosting::ColourMode::kPalette256, true, false, true},
    {"tmux named screen", "screen", "", "\x1b[>84;0;0c\x1b[?1;2c", "", hosting::ColourMode::kStandard16, true, false},
    {"GNU screen 4.9", "screen", "", "\x1b[>83;40900;0c\x1b[?1;2c", "", hosting::ColourMode::kStandard16, false, false},
    {"Linux console", "linux", "", "\x1b[?6c", "", hosting::ColourMode::kStandard16, true, false},
    {"says no more than its class", "xterm-direct", "", "\x1b[?62;22c", "", hosting::ColourMode::kTrueColour, false, false},
    {"a number of its own", "xterm", "", "\x1b[>77;30500;0c\x1b[?1;2;6;22c", "", hosting::ColourMode::kStandard16, false, false},
};

TEST(TerminalSurveyTest, EachTerminalIsDrawnForAsItSaysItCan) {
  for (const Terminal& t : kTerminals) {
    SCOPED_TRACE(t.name);
    TerminalSurvey survey(t.term, t.colorterm);
    survey.Asked();
    Answer(survey, t.first_answers);
    const std::string follow_up = survey.TakeFollowUp();
    EXPECT_EQ(follow_up, t.colour_answers.empty() ? "" : TerminalSurvey::kColourQueries);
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

TEST(TerminalSurveyTest, UntilTheAnswersAreInTheEnvironmentDecidesAndEraseIsTrusted) {
  struct Case {
    std::string_view term, colorterm;
    hosting::ColourMode colours;
  };
  const Case cases[] = {
      {"xterm", "", hosting::ColourMode::kStandard16},          {"xterm-256color", "", hosting::ColourMode::kPalette256},
      {"xterm-direct", "", hosting::ColourMode::kTrueColour},   {"st", "", hosting::ColourMode::kTrueColour},
      {"xterm", "truecolor", hosting::ColourMode::kTrueColour}, {"screen", "24bit", hosting::ColourMode::kTrueColour},
      {"", "", hosting::ColourMode::kStandard16},               {"stterm", "", hosting::ColourMode::kStandard16},
  };
  for (const Case& c : cases) {
    TerminalSurvey survey(c.term, c.colorterm);
    EXPECT_EQ(survey.colour_mode(), c.colours) << c.term << " " << c.colorterm;
    survey.Asked();
    Answer(survey, "\x1b[>83;40900;0c");  // screen's name, but its device attributes are still to come
    EXPECT_EQ(survey.colour_mode(), c.colours) << c.term << " " << c.colorterm;
    EXPECT_TRUE(survey.background_erase());
    EXPECT_EQ(survey.synchronized_output(), std::nullopt);
    EXPECT_TRUE(survey.answers_due());
  }
}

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
