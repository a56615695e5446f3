#include "vt/terminal_survey.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>
#include <vector>

namespace vt {

namespace {

constexpr int kSynchronizedOutputMode = 2026;
constexpr int kFirstClassWithStrings = 62;  // VT220: DCS requests are understood from here on
constexpr int kVt102Class = 6;
constexpr std::string_view kStatusReply = "1$r";        // DECRQSS: a valid request, then the setting
constexpr std::string_view kCapabilityReply = "1+r";    // XTGETTCAP: a known name, = its value
constexpr std::string_view kColoursName = "636F6C6F7273";  // "colors" in hex
constexpr std::string_view kVersionReply = ">|";         // XTVERSION: the name and version follow
constexpr int kPaletteColours = 256;
constexpr int kDirectColours = 1 << 24;

// What a terminal's number in its secondary device attributes says. The DEC model
// numbers (0, 1, 24, 41, 65) are what most emulators of that family answer; the
// others name one program.
constexpr int kNever = std::numeric_limits<int>::max();

struct KnownTerminal {
  int number;
  bool background_erase;   // erased and scrolled-in cells take the pen's background
  int true_colour_since;   // the first version that takes 24-bit colour, though it
                           // cannot say so when asked; kNever: none that is known
};

constexpr std::array<KnownTerminal, 8> kKnownTerminals = {{
    // number  erase  24-bit from version
    {0, true, kNever},    // VT100 class: alacritty and others
    {1, true, kNever},    // VT220 class: konsole, kitty, older VTE and others
    {24, false, 0},       // mlterm: a scroll by the whole screen brings in its own colour; its
                          // status report leaves 24-bit colours out
    {41, true, kNever},   // xterm, whose status report tells its colours
    {65, true, 3600},     // VTE, which numbers 0.36 (its first with 24-bit colour) 3600
    {83, false, kNever},  // GNU screen: erases in the terminal's own colours
    {84, true, kNever},   // tmux
    {85, true, kNever},   // urxvt
}};

const KnownTerminal* Find(std::optional<int> number) {
  if (!number) return nullptr;
  const auto found = std::find_if(kKnownTerminals.begin(), kKnownTerminals.end(),
                                  [&](const KnownTerminal& known) { return known.number == *number; });
  return found == kKnownTerminals.end() ? nullptr : &*found;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The fields of an SGR setting, split at ';' and ':' alike.
std::vector<std::string_view> Fields(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ';' || text[i] == ':') {
      fields.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return fields;
}

}  // namespace

TerminalSurvey::TerminalSurvey(std::string_view term, std::string_view colorterm)
    : term_(term), colorterm_true_colour_(colorterm == "truecolor" || colorterm == "24bit") {}

void TerminalSurvey::Take(const TerminalReply& reply) {
  using Kind = TerminalReply::Kind;
  switch (reply.kind) {
    case Kind::kDeviceAttributes:
      // An answer to no question of this survey, or the end of the first answers
      // again (a link that doubled them), which answers nothing asked later.
      if (const bool copy = std::exchange(first_round_copy_, false); copy || rounds_answered_ == rounds_asked_) return;
      if (!device_class_) {
        device_class_ = reply.value;
        // Only where the terminal has said who it is too: one that answers with no
        // more than its class may print the strings it does not read.
        follow_up_due_ = reply.value >= kFirstClassWithStrings && terminal_ && !colorterm_true_colour_;
      }
      ++rounds_answered_;
      return;
    case Kind::kSecondaryAttributes:
      first_round_copy_ = rounds_answered_ > 0;
      if (!terminal_) {
        terminal_ = reply.value;
        terminal_version_ = reply.setting;
      }
      return;
    case Kind::kPrivateMode:
      first_round_copy_ = rounds_answered_ > 0;
      if (reply.value == kSynchronizedOutputMode && !mode_2026_) mode_2026_ = reply.setting;
      return;
    case Kind::kKittyFlags:
      first_round_copy_ = rounds_answered_ > 0;
      kitty_ = true;
      return;
    case Kind::kStatusReport:  // the frames' queries get it too: it marks no copy
      if (rounds_answered_ == 0 && rounds_asked_ > 0) status_reported_ = true;
      return;
    case Kind::kControlString:
      TakeControlString(reply.text);
      return;
    case Kind::kOther:
      return;
  }
}

void TerminalSurvey::TakeControlString(std::string_view text) {
  if (text.starts_with(kVersionReply)) {
    first_round_copy_ = rounds_answered_ > 0;
    if (!name_) name_ = std::string(text.substr(kVersionReply.size()));
  } else if (text.starts_with(kStatusReply) && EndsWith(text, "m")) {
    const std::string_view setting = text.substr(kStatusReply.size(), text.size() - kStatusReply.size() - 1);
    const std::optional<ColourMode> kept = ColourReadBack(setting);
    if (kept == ColourMode::kTrueColour) rgb_taken_ = true;
    if (kept == ColourMode::kPalette256) palette_named_ = true;
  } else if (text.starts_with(kCapabilityReply)) {
    const std::string_view capability = text.substr(kCapabilityReply.size());
    const std::size_t equals = capability.find('=');
    if (equals == std::string_view::npos || capability.substr(0, equals) != kColoursName) return;
    int colours = 0;  // the value in hex-coded decimal digits: "323536" is 256
    const std::string_view value = capability.substr(equals + 1);
    for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
      if (value[i] != '3' || value[i + 1] < '0' || value[i + 1] > '9') return;
      colours = std::min(colours * 10 + (value[i + 1] - '0'), kDirectColours);
    }
    if (colours >= kDirectColours) rgb_taken_ = true;  // as a *-direct terminfo entry names them
    else if (colours >= kPaletteColours) palette_named_ = true;
  }
}

// What became of the 24-bit colour set before the request, as the setting read back
// shows it: kept, turned into a palette entry, or not shown (nullopt).
std::optional<ColourMode> TerminalSurvey::ColourReadBack(std::string_view status) {
  const std::vector<std::string_view> fields = Fields(status);
  for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
    if (fields[i] != "38") continue;
    if (fields[i + 1] == "5") return ColourMode::kPalette256;
    if (fields[i + 1] != "2") return std::nullopt;
    std::vector<std::string_view> rgb(fields.begin() + static_cast<std::ptrdiff_t>(i) + 2, fields.end());
    if (rgb.size() > 3 && rgb[0].empty()) rgb.erase(rgb.begin());  // 38:2::r:g:b, no colour space named
    if (rgb.size() >= 3 && rgb[0] == "55" && rgb[1] == "115" && rgb[2] == "195") return ColourMode::kTrueColour;
    return std::nullopt;
  }
  return std::nullopt;
}

std::string TerminalSurvey::TakeFollowUp() {
  if (!follow_up_due_) return "";
  follow_up_due_ = false;
  ++rounds_asked_;
  return std::string(kColourQueries);
}

ColourMode TerminalSurvey::ColourModeOfEnvironment() const {
  const std::string_view term = term_;
  if (EndsWith(term, "-direct")) return ColourMode::kTrueColour;
  if (term == "st" || term.starts_with("st-")) return ColourMode::kTrueColour;  // st cannot be asked
  if (EndsWith(term, "-256color")) return ColourMode::kPalette256;
  return ColourMode::kStandard16;
}

ColourMode TerminalSurvey::colour_mode() const {
  if (colorterm_true_colour_ || rgb_taken_) return ColourMode::kTrueColour;
  if (answers_due()) return ColourModeOfEnvironment();  // what the terminal says is still to come
  const KnownTerminal* known = Find(terminal_);
  if (known && terminal_version_ >= known->true_colour_since) return ColourMode::kTrueColour;
  const ColourMode named = ColourModeOfEnvironment();
  if (palette_named_) return std::max(named, ColourMode::kPalette256);
  return named;
}

// Erase is trusted where the terminal has said who it is and that one is known to
// erase in the pen's background, and where it answered only as a VT102 (st, the
// Linux console), which the emulators of that answer all do. Before any answer the
// terminal is taken to erase so, as nearly every one does.
bool TerminalSurvey::background_erase() const {
  if (rounds_answered_ == 0) return true;
  if (const KnownTerminal* known = Find(terminal_)) return known->background_erase;
  return !terminal_ && device_class_ == kVt102Class;
}

namespace {
// The first version of each terminal known to repeat every character right; before
// it, xterm repeated no character beyond Latin-1 right (patch 357) and tmux only
// ASCII (3.5). Neither terminfo nor the device attributes tell; GNU screen, urxvt and
// Terminal.app are known to repeat wrong, and the others are not known to repeat right.
constexpr int kXtermRepeatsSince = 357;
constexpr std::array<int, 2> kTmuxRepeatsSince = {3, 5};

// The leading number of `text` (0 where there is none) and what follows it.
std::pair<int, std::string_view> Number(std::string_view text) {
  int value = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000; ++i) value = value * 10 + (text[i] - '0');
  return {value, text.substr(i)};
}

// "XTerm(379)": its patch; "tmux 3.5a", "tmux next-3.6": since its version, where a
// build towards a version ("next-") counts as one before it.
bool NameRepeats(std::string_view name) {
  if (name.starts_with("XTerm(")) return Number(name.substr(6)).first >= kXtermRepeatsSince;
  if (!name.starts_with("tmux ")) return false;
  std::string_view version = name.substr(5);
  const bool towards = version.starts_with("next-");
  if (towards) version.remove_prefix(5);
  const auto [major, rest] = Number(version);
  const int minor = rest.starts_with(".") ? Number(rest.substr(1)).first : 0;
  const std::array<int, 2> found = {major, minor};
  return towards ? found > kTmuxRepeatsSince : found >= kTmuxRepeatsSince;
}
}  // namespace

// By the name and version the terminal gives (XTVERSION), which tmux answers and
// every xterm since patch 354, before the first that repeats right: the secondary
// device attributes name xterm only by a number others may answer too, and tmux by
// no version at all.
bool TerminalSurvey::repeats() const { return name_ && NameRepeats(*name_); }

std::optional<bool> TerminalSurvey::synchronized_output() const {
  if (rounds_answered_ == 0) return std::nullopt;
  return mode_2026_ == 1 || mode_2026_ == 2;  // set or reset: known; anything else is not
}

}  // namespace vt
