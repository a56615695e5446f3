// What the terminal says of itself when asked at the start, and what follows from it
// for drawing: the colours it shows, whether its erase takes the pen's background,
// whether it repeats characters right, whether it holds frames whole, and whether it
// speaks kitty's keyboard protocol.
// The environment (COLORTERM, then TERM's naming) counts only where the answers tell
// nothing. A pure push machine: answers go in, conclusions and further questions out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vt/terminal_colours.h"
#include "vt/key_sequence.h"

namespace vt {

class TerminalSurvey {
 public:
  // Who the terminal is (secondary device attributes, then its name and version,
  // XTVERSION), synchronized output's mode, the kitty flags, whether it reports its
  // status (which frames are paced by), then the device attributes, which every
  // terminal answers, last: once they are in, no other answer to these is still due.
  // A terminal that reads the first as a sequence with a private marker reads the
  // second so too, and ignores what it does not know.
  static constexpr std::string_view kFirstQueries = "\x1b[>c\x1b[>0q\x1b[?2026$p\x1b[?u\x1b[5n\x1b[c";
  // Asked only of a terminal whose device class (VT220 or later) reads control
  // strings: a 24-bit colour set and read back (DECRQSS), then the number of colours
  // it names (XTGETTCAP "colors"), then the device attributes again as the end.
  static constexpr std::string_view kColourQueries =
      "\x1b[38;2;55;115;195m\x1bP$qm\x1b\\\x1b[0m\x1bP+q636F6C6F7273\x1b\\\x1b[c";

  TerminalSurvey(std::string_view term, std::string_view colorterm);

  // The first queries went out.
  void Asked() { ++rounds_asked_; }
  void Take(const TerminalReply& reply);
  // The queries a reply has raised, once (empty: none); they count as asked.
  std::string TakeFollowUp();
  // Queries are out whose answers have not all come back.
  bool answers_due() const { return rounds_answered_ < rounds_asked_; }

  ColourMode colour_mode() const;
  bool background_erase() const;
  // Whether REP (CSI Ps b) repeats every character right, block characters too.
  bool repeats() const;
  // nullopt until the first answers are in.
  std::optional<bool> synchronized_output() const;
  bool kitty_keyboard() const { return kitty_; }
  // It answered the status query among its first questions.
  bool reports_status() const { return status_reported_; }

 private:
  ColourMode ColourModeOfEnvironment() const;
  static std::optional<ColourMode> ColourReadBack(std::string_view status);
  void TakeControlString(std::string_view text);

  std::string term_;
  bool colorterm_true_colour_;
  int rounds_asked_ = 0;
  int rounds_answered_ = 0;       // device attributes that came back
  bool first_round_copy_ = false; // since the last device attributes, an answer only the first questions get
  bool follow_up_due_ = false;
  std::optional<int> device_class_;    // the first device attributes' first parameter
  std::optional<int> terminal_;        // the secondary device attributes' terminal number
  int terminal_version_ = 0;           // and its version
  std::optional<std::string> name_;    // XTVERSION's answer: the terminal's name and version
  std::optional<int> mode_2026_;       // DECRPM's setting for synchronized output
  bool kitty_ = false;
  bool status_reported_ = false;
  bool rgb_taken_ = false;        // the 24-bit colour came back as set, or 2^24 colours are named
  bool palette_named_ = false;    // a 256-colour entry came back, or 256 colours are named
};

}  // namespace vt
