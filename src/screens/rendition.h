// The console driver's rendition as SGR sequences set it (foreground, background,
// bold), and the shortest SGR sequence that takes it from one rendition to another.
// All constexpr: the pictures are turned into bytes while the program is compiled.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/ansi_colours.h"

namespace screens {

// Colours in ANSI order, as the SGR parameters 30-37 and 40-47 count them.
inline constexpr int kAnsiBlack = 0;
inline constexpr int kAnsiWhite = 7;

struct Rendition {
  int foreground = kAnsiWhite;  // ANSI colour 0..7
  int background = kAnsiBlack;  // ANSI colour 0..7
  bool bold = false;            // shows the foreground in its bright form
  friend constexpr bool operator==(const Rendition&, const Rendition&) = default;
};

// What a cell needs of the rendition; a part left unset may stay as it is (a space
// does not show its foreground).
struct RenditionNeed {
  std::optional<int> foreground;
  std::optional<bool> bold;
  int background = kAnsiBlack;
};

// The rendition that shows PC text colour `colour` (0..15) as foreground on `background`.
constexpr RenditionNeed ShowingColour(int colour, int background_colour) {
  if (colour < 0 || colour > 15 || background_colour < 0 || background_colour > 7)
    throw "a colour the rendition cannot show";
  return {pc::AnsiColourOfPc(colour & 7), colour >= 8, pc::AnsiColourOfPc(background_colour)};
}

// The parameters of one SGR sequence ("0;1;30"), at most four of them.
struct SgrParameters {
  std::array<char, 16> text{};
  std::size_t size = 0;
  constexpr std::string_view view() const { return {text.data(), size}; }
  constexpr void Add(int parameter) {
    if (size > 0) text[size++] = ';';
    if (parameter >= 10) text[size++] = static_cast<char>('0' + parameter / 10);
    text[size++] = static_cast<char>('0' + parameter % 10);
  }
};

struct SgrStep {
  bool needed = false;       // false: the rendition in force already fits
  SgrParameters parameters;  // when needed
  Rendition after;
};

namespace detail {

constexpr bool Fits(const Rendition& r, const RenditionNeed& need) {
  return r.background == need.background && (!need.foreground || r.foreground == *need.foreground) &&
         (!need.bold || r.bold == *need.bold);
}

// Parameters applied to `r` left to right, each changing only its own part.
constexpr SgrStep Apply(Rendition r, const RenditionNeed& need, bool reset) {
  SgrStep step{true, {}, reset ? Rendition{} : r};
  if (reset) step.parameters.Add(0);
  if (need.bold && *need.bold && !step.after.bold) {
    step.parameters.Add(1);
    step.after.bold = true;
  }
  if (need.foreground && step.after.foreground != *need.foreground) {
    step.parameters.Add(30 + *need.foreground);
    step.after.foreground = *need.foreground;
  }
  if (step.after.background != need.background) {
    step.parameters.Add(40 + need.background);
    step.after.background = need.background;
  }
  return step;
}

}  // namespace detail

// The shortest SGR from `from` (nullopt: nothing known of it, as at the start of a
// stream that may follow anything) to a rendition that meets `need`. Bold can only be
// switched off by a reset; a reset costs its "0" and is taken only when shorter.
constexpr SgrStep ShortestSgr(const std::optional<Rendition>& from, const RenditionNeed& need) {
  if (from && detail::Fits(*from, need)) return {false, {}, *from};
  const SgrStep with_reset = detail::Apply(Rendition{}, need, true);
  if (!from || (need.bold && !*need.bold && from->bold)) return with_reset;
  const SgrStep without = detail::Apply(*from, need, false);
  return without.parameters.size <= with_reset.parameters.size ? without : with_reset;
}

}  // namespace screens
