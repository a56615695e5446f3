// The terminal's current rendition as far as this program has set it, and the SGR
// sequences that change it to a PC attribute, sending only the fields that differ.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vt/terminal_colours.h"

namespace vt {

class TerminalPen {
 public:
  explicit TerminalPen(ColourMode mode) : mode_(mode) {}

  ColourMode mode() const { return mode_; }
  // Whatever the terminal draws with is unknown again (others have written to it).
  void Forget() { known_ = false; }
  // Appends SGR 0: the terminal's own default colours, nothing else set.
  void Reset(std::string& out);
  // Appends what makes the terminal draw in `attribute`; nothing when it already does.
  void Select(std::uint8_t attribute, std::string& out);
  // The PC attribute the terminal draws in; nullopt while that is not known or the
  // colours are the terminal's own (after Reset). Erased and scrolled-in cells take
  // its background.
  std::optional<std::uint8_t> attribute() const;

 private:
  static constexpr int kDefaultColour = -1;  // the terminal's own colour, not a CGA one

  void AppendColour(int sgr_base, int colour, std::string& out) const;

  ColourMode mode_;
  bool known_ = false;               // whether the fields below are what the terminal uses
  int foreground_ = kDefaultColour;  // CGA colour 0-15
  int background_ = kDefaultColour;  // CGA colour 0-7
  bool blink_ = false;
};

}  // namespace vt
