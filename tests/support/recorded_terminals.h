// What terminals answer to the survey's questions: recorded from real ones, and a
// few answers no terminal gave that the survey must still take apart. The one table
// every test and fuzzer that plays a terminal answers from, with what the survey is
// to conclude from each.
#pragma once

#include <span>
#include <string_view>

#include "vt/terminal_colours.h"

namespace testing_support {

// The table fills these fields by position, so their order is part of each row. A new field
// belongs at the end with a default, or the rows must all change with it.
struct RecordedTerminal {
  // The key that Recorded() compares; with two equal names the lookup finds only the earlier row.
  std::string_view name;
  // SimulatedLink::terminal_found hands both to the display as this terminal's environment.
  std::string_view term, colorterm;  // what the environment said
  // Sent back as one string once the whole query has crossed. Each recording ends with the
  // terminal's class reply (ESC [ ? ... c). If ESC [ 0 n stands in it, SimulatedLink also answers
  // the status query a frame sends; without it, as in "says no more than its class", that query
  // goes unanswered.
  std::string_view first_answers;    // to vt::TerminalSurvey::kFirstQueries
  // A recording here ends with the same class reply as the first answers, even where the terminal
  // says nothing of colour: "VTE without COLORTERM" returns that reply alone.
  std::string_view colour_answers;   // to kColourQueries; empty: they must not be asked
  vt::ColourMode colours;       // what the survey concludes
  // Not settled by TERM alone: "tmux named screen" and "GNU screen 4.9" both say "screen", yet the
  // first expects true and the second false.
  bool background_erase;
  // True just where the reply about mode 2026 carries a 2, as in kitty's ?2026;2$y. A 0 (xterm
  // 379), a 4 (VTE) or no reply at all expects false.
  bool synchronized_output;
  // Left out of a row, it expects false. The version decides within a family: tmux 3.3a false,
  // 3.5a true, next-3.5 false, next-3.6 true. The 10.1 row fails a survey that compares versions
  // as text, where "10.1" sorts before "3.5".
  bool repeats = false;              // REP repeats block characters right
};

// Neighbouring rows often differ in one detail to pin a boundary, such as VTE 3600 (24-bit colour)
// against 3400 (palette). In a new row, a hex digit straight after \x1b would be read as part of
// the escape, so split the literal there.
inline constexpr RecordedTerminal kRecordedTerminals[] = {
    {"xterm 379", "xterm", "", "\x1b[>41;379;0c\x1bP>|XTerm(379)\x1b\\\x1b[?2026;0$y\x1b[0n\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
     "\x1bP1$r0;38:2::55:115:195m\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", vt::ColourMode::kTrueColour, true, false, true},
    {"xterm 356", "xterm", "", "\x1b[>41;356;0c\x1bP>|XTerm(356)\x1b\\\x1b[0n\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
     "\x1bP1$r0;38:2::55:115:195m\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", vt::ColourMode::kTrueColour, true, false},
    {"xterm's number with another name", "xterm", "", "\x1b[>41;390;0c\x1bP>|Zeta(390)\x1b\\\x1b[?64;1;22c",
     "\x1bP0$r\x1b\\\x1b[?64;1;22c", vt::ColourMode::kStandard16, true, false},
    {"xterm's number and no name", "xterm", "", "\x1b[>41;390;0c\x1b[?64;1;22c", "\x1bP0$r\x1b\\\x1b[?64;1;22c",
     vt::ColourMode::kStandard16, true, false},
    {"xterm without direct colour", "xterm", "", "\x1b[>41;379;0c\x1b[0n\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
     "\x1bP1$r0;38:5:67m\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", vt::ColourMode::kPalette256, true, false},
    {"a palette entry read back with semicolons", "xterm", "", "\x1b[>41;379;0c\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
     "\x1bP1$r0;38;5;67m\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", vt::ColourMode::kPalette256, true, false},
    {"another colour read back", "xterm", "", "\x1b[>41;379;0c\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
     "\x1bP1$r0;38;2;55;115;196m\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", vt::ColourMode::kStandard16, true, false},
    {"mlterm 3.9", "mlterm", "", "\x1b[>24;279;0c\x1b[?2026;0$y\x1b[0n\x1b[?63;1;2;3;4;6;7;15;18;22;29c",
     "\x1bP1$r0m\x1b\\\x1bP1+r636F6C6F7273=323536\x1b\\\x1b[?63;1;2;3;4;6;7;15;18;22;29c", vt::ColourMode::kTrueColour,
     false, false},
    {"naming 2^24 colours", "xterm", "", "\x1b[>1;5000;0c\x1b[?62;22c",
     "\x1bP0$r\x1b\\\x1bP1+r636F6C6F7273=3136373737323136\x1b\\\x1b[?62;22c", vt::ColourMode::kTrueColour, true, false},
    {"naming 256 colours", "xterm", "", "\x1b[>1;5000;0c\x1b[?62;22c",
     "\x1bP0$r\x1b\\\x1bP1+r636F6C6F7273=323536\x1b\\\x1b[?62;22c", vt::ColourMode::kPalette256, true, false},
    {"naming 88 colours", "xterm", "", "\x1b[>1;5000;0c\x1b[?62;22c",
     "\x1bP0$r\x1b\\\x1bP1+r636F6C6F7273=3838\x1b\\\x1b[?62;22c", vt::ColourMode::kStandard16, true, false},
    {"urxvt 9.30", "rxvt-unicode-256color", "rxvt-xpm", "\x1b[>85;95;0c\x1b[?2026;0$y\x1b[0n\x1b[?1;2c", "",
     vt::ColourMode::kPalette256, true, false},
    {"st 0.9", "st-256color", "", "\x1b[0n\x1b[?6c", "", vt::ColourMode::kTrueColour, true, false},
    {"kitty 0.26", "xterm-kitty", "truecolor", "\x1b[>1;4000;26c\x1bP>|kitty(0.26.5)\x1b\\\x1b[?2026;2$y\x1b[?0u\x1b[0n\x1b[?62;c", "",
     vt::ColourMode::kTrueColour, true, true},
    {"alacritty 0.11", "alacritty", "truecolor", "\x1b[>0;1700;1c\x1b[0n\x1b[?6c", "", vt::ColourMode::kTrueColour, true, false},
    {"VTE", "xterm-256color", "truecolor", "\x1b[>65;7006;1c\x1b[?2026;4$y\x1b[0n\x1b[?65;1;9c", "", vt::ColourMode::kTrueColour,
     true, false},
    {"VTE without COLORTERM", "xterm-256color", "", "\x1b[>65;7006;1c\x1b[?2026;4$y\x1b[0n\x1b[?65;1;9c",
     "\x1b[?65;1;9c", vt::ColourMode::kTrueColour, true, false},
    {"VTE 0.36, its first with 24-bit colour", "xterm-256color", "", "\x1b[>65;3600;1c\x1b[0n\x1b[?65;1;9c", "\x1b[?65;1;9c",
     vt::ColourMode::kTrueColour, true, false},
    {"VTE before 24-bit colour", "xterm-256color", "", "\x1b[>65;3400;1c\x1b[0n\x1b[?65;1;9c", "\x1b[?65;1;9c",
     vt::ColourMode::kPalette256, true, false},
    {"konsole 22.12", "xterm-256color", "truecolor", "\x1b[>1;115;0c\x1b[0n\x1b[?62;1;4c", "", vt::ColourMode::kTrueColour, true,
     false},
    {"tmux 3.3", "tmux-256color", "", "\x1b[>84;0;0c\x1bP>|tmux 3.3a\x1b\\\x1b[?2026;2$y\x1b[0n\x1b[?1;2c", "", vt::ColourMode::kPalette256, true, true},
    {"tmux 3.5", "tmux-256color", "", "\x1b[>84;0;0c\x1bP>|tmux 3.5a\x1b\\\x1b[?2026;2$y\x1b[0n\x1b[?1;2c", "",
     vt::ColourMode::kPalette256, true, true, true},
    {"tmux built towards 3.5", "tmux-256color", "", "\x1b[>84;0;0c\x1bP>|tmux next-3.5\x1b\\\x1b[0n\x1b[?1;2c", "",
     vt::ColourMode::kPalette256, true, false},
    {"tmux built towards 3.6", "tmux-256color", "", "\x1b[>84;0;0c\x1bP>|tmux next-3.6\x1b\\\x1b[0n\x1b[?1;2c", "",
     vt::ColourMode::kPalette256, true, false, true},
    {"tmux 10.1", "tmux-256color", "", "\x1b[>84;0;0c\x1bP>|tmux 10.1\x1b\\\x1b[0n\x1b[?1;2c", "",
     vt::ColourMode::kPalette256, true, false, true},
    {"tmux named screen", "screen", "", "\x1b[>84;0;0c\x1b[0n\x1b[?1;2c", "", vt::ColourMode::kStandard16, true, false},
    {"GNU screen 4.9", "screen", "", "\x1b[>83;40900;0c\x1b[0n\x1b[?1;2c", "", vt::ColourMode::kStandard16, false, false},
    {"Linux console", "linux", "", "\x1b[0n\x1b[?6c", "", vt::ColourMode::kStandard16, true, false},
    {"says no more than its class", "xterm-direct", "", "\x1b[?62;22c", "", vt::ColourMode::kTrueColour, false, false},
    {"a number of its own", "xterm", "", "\x1b[>77;30500;0c\x1b[?1;2;6;22c", "", vt::ColourMode::kStandard16, false, false},
};

// The one looked up by its name; a name not in the table stops the test's build.
consteval const RecordedTerminal& Recorded(std::string_view name) {
  // Returns a reference into the table, which lives as long as the program, so a test may keep its
  // address for SimulatedLink.
  for (const RecordedTerminal& terminal : kRecordedTerminals)
    if (terminal.name == name) return terminal;
  // Reaching a throw while the compiler evaluates the call is an error, which is what rejects an
  // unknown name; nothing is thrown at run time.
  throw "no terminal of that name was recorded";
}

}  // namespace testing_support
