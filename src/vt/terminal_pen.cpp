#include "vt/terminal_pen.h"

namespace vt {

namespace {
constexpr int kForeground = 30;  // SGR base of the foreground colours
constexpr int kBackground = 40;

void AppendParameter(int value, std::string& out) {
  if (out.back() != '[') out += ';';
  out += std::to_string(value);
}
}  // namespace

void TerminalPen::Reset(std::string& out) {
  out += "\x1b[0m";
  known_ = true;
  foreground_ = background_ = kDefaultColour;
  blink_ = false;
}

std::optional<std::uint8_t> TerminalPen::attribute() const {
  if (!known_ || foreground_ == kDefaultColour || background_ == kDefaultColour) return std::nullopt;
  return static_cast<std::uint8_t>(foreground_ | background_ << 4 | (blink_ ? 0x80 : 0));
}

void TerminalPen::AppendColour(int sgr_base, int colour, std::string& out) const {
  const hosting::CgaColour& cga = hosting::kCgaColours[colour];
  if (mode_ == ColourMode::kStandard16) {
    AppendParameter(kSgrForeground[static_cast<std::size_t>(colour)] + (sgr_base - kForeground), out);
    return;
  }
  AppendParameter(sgr_base + 8, out);  // 38 / 48: extended colour
  if (mode_ == ColourMode::kPalette256) {
    AppendParameter(5, out);  // a palette entry
    AppendParameter(kCgaPalette256[static_cast<std::size_t>(colour)], out);
    return;
  }
  AppendParameter(2, out);  // as red, green, blue
  AppendParameter(cga.red, out);
  AppendParameter(cga.green, out);
  AppendParameter(cga.blue, out);
}

void TerminalPen::Select(std::uint8_t attribute, std::string& out) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  const bool blink = (attribute & 0x80) != 0;
  if (known_ && foreground == foreground_ && background == background_ && blink == blink_) return;
  const std::size_t start = out.size();
  out += "\x1b[";
  if (!known_) AppendParameter(0, out);  // drop bold, underline and the like set by others
  const bool new_foreground = !known_ || foreground != foreground_;
  if (new_foreground) AppendColour(kForeground, foreground, out);
  if (!known_ || background != background_) {
    // An extended colour ends its sequence: mlterm drops a second one in the same SGR.
    if (new_foreground && mode_ != ColourMode::kStandard16) out += "m\x1b[";
    AppendColour(kBackground, background, out);
  }
  if (blink && (!known_ || !blink_)) AppendParameter(5, out);
  if (!blink && known_ && blink_) AppendParameter(25, out);
  out += 'm';
  if (out.size() == start + 3) out.resize(start);  // nothing differed after all
  known_ = true;
  foreground_ = foreground;
  background_ = background;
  blink_ = blink;
}

}  // namespace vt
