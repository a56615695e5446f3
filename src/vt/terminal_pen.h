// The terminal's current rendition as far as this program has set it, and the SGR
// sequences that change it so that it draws a cell as the cell looks, sending only
// the parts that differ and that the cell shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vt/terminal_colours.h"
#include "vt/cell_look.h"

namespace vt {

class TerminalPen {
 public:
  explicit TerminalPen(ColourMode mode) : mode_(mode) {}

  ColourMode mode() const { return mode_; }
  // Whatever the terminal draws with is unknown again (others have written to it).
  void Forget() { known_ = false; }
  // Appends SGR 0: the terminal's own default colours, nothing else set.
  void Reset(std::string& out);
  // Appends what makes the terminal draw cells that need `need`; nothing when it
  // already does. The parts the need leaves free stay as they are.
  void Select(PenNeed need, std::string& out);
  // The same for every part of `attribute`.
  void Select(std::uint8_t attribute, std::string& out) { Select(PenNeed{attribute, kEveryPart}, out); }
  // How many bytes Select(need) would append now.
  std::size_t SelectCost(PenNeed need) const;
  // Whether the terminal draws what `need` asks without a change.
  bool Draws(PenNeed need) const;
  // The CGA background (0-7) erased and scrolled-in cells take; nullopt while it is
  // not known or is the terminal's own (after Reset).
  std::optional<int> background() const;
  // The PC attribute the terminal draws in; nullopt while a part of it is not known
  // or is the terminal's own.
  std::optional<std::uint8_t> attribute() const;

 private:
  static constexpr int kDefaultColour = -1;  // the terminal's own colour, not a CGA one

  void AppendColour(int sgr_base, int colour, std::string& parameters) const;

  ColourMode mode_;
  bool known_ = false;               // whether the fields below are what the terminal uses
  int foreground_ = kDefaultColour;  // CGA colour 0-15
  int background_ = kDefaultColour;  // CGA colour 0-7
  bool blink_ = false;
};

}  // namespace vt
