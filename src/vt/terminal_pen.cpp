#include "vt/terminal_pen.h"

#include <string_view>

namespace vt {

namespace {
constexpr int kForeground = 30;  // SGR base of the foreground colours
constexpr int kBackground = 40;
// mlterm keeps the first ten parameters of a sequence and drops the rest: a change
// with more goes as two sequences, split between two parts.
constexpr int kMostParameters = 10;

int ParameterCount(std::string_view parameters) {
  int count = 1;
  for (const char c : parameters) count += c == ';';
  return count;
}

// Adds one part's parameters to the sequences in `out`, opening a second sequence
// where the open one would hold too many.
void AppendPart(std::string_view part, std::string& sequence, std::string& out) {
  if (!sequence.empty() && ParameterCount(sequence) + ParameterCount(part) > kMostParameters) {
    out += "\x1b[" + sequence + "m";
    sequence.clear();
  }
  if (!sequence.empty()) sequence += ';';
  sequence += part;
}
}  // namespace

void TerminalPen::Reset(std::string& out) {
  out += "\x1b[0m";
  known_ = true;
  foreground_ = background_ = kDefaultColour;
  blink_ = false;
}

std::optional<int> TerminalPen::background() const {
  if (!known_ || background_ == kDefaultColour) return std::nullopt;
  return background_;
}

std::optional<std::uint8_t> TerminalPen::attribute() const {
  if (!known_ || foreground_ == kDefaultColour || background_ == kDefaultColour) return std::nullopt;
  return static_cast<std::uint8_t>(foreground_ | background_ << 4 | (blink_ ? 0x80 : 0));
}

bool TerminalPen::Draws(PenNeed need) const {
  if (!known_) return false;
  if ((need.parts & kForegroundPart) && foreground_ != (need.attribute & 0x0F)) return false;
  if ((need.parts & kBackgroundPart) && background_ != hosting::Background(need.attribute)) return false;
  if ((need.parts & kBlinkPart) && blink_ != ((need.attribute & 0x80) != 0)) return false;
  return true;
}

void TerminalPen::AppendColour(int sgr_base, int colour, std::string& parameters) const {
  const hosting::CgaColour& cga = hosting::kCgaColours[static_cast<std::size_t>(colour)];
  if (mode_ == ColourMode::kStandard16) {
    parameters += std::to_string(kSgrForeground[static_cast<std::size_t>(colour)] + (sgr_base - kForeground));
  } else if (mode_ == ColourMode::kPalette256) {  // 38 / 48: extended colour, 5: a palette entry
    parameters += std::to_string(sgr_base + 8) + ";5;" + std::to_string(kCgaPalette256[static_cast<std::size_t>(colour)]);
  } else {  // 2: as red, green, blue
    parameters += std::to_string(sgr_base + 8) + ";2;" + std::to_string(cga.red) + ";" + std::to_string(cga.green) + ";" +
                  std::to_string(cga.blue);
  }
}

void TerminalPen::Select(PenNeed need, std::string& out) {
  if (Draws(need)) return;
  const int foreground = need.attribute & 0x0F;
  const int background = hosting::Background(need.attribute);
  const bool blink = (need.attribute & 0x80) != 0;
  const bool set_foreground = (need.parts & kForegroundPart) && (!known_ || foreground != foreground_);
  const bool set_background = (need.parts & kBackgroundPart) && (!known_ || background != background_);
  const bool set_blink = (need.parts & kBlinkPart) && blink != (known_ && blink_);
  std::string sequence;
  std::string part;
  if (!known_) AppendPart("0", sequence, out);  // drop bold, underline and the like set by others
  if (set_foreground) {
    AppendColour(kForeground, foreground, part);
    AppendPart(part, sequence, out);
    part.clear();
  }
  if (set_background) {
    AppendColour(kBackground, background, part);
    AppendPart(part, sequence, out);
  }
  if (set_blink) AppendPart(blink ? "5" : "25", sequence, out);
  out += "\x1b[" + sequence + "m";
  if (!known_) {
    foreground_ = background_ = kDefaultColour;
    blink_ = false;
    known_ = true;
  }
  if (set_foreground) foreground_ = foreground;
  if (set_background) background_ = background;
  if (set_blink) blink_ = blink;
}

std::size_t TerminalPen::SelectCost(PenNeed need) const {
  TerminalPen trial = *this;
  std::string out;
  trial.Select(need, out);
  return out.size();
}

}  // namespace vt
