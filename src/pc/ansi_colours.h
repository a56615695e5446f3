// The eight colours as the console's SGR parameters count them (30-37 and 40-47: red
// in bit 0, blue in bit 2) and as an attribute byte holds them (blue in bit 0, red in
// bit 2). One swap of red and blue turns either order into the other.
#pragma once

#include <array>

namespace pc {

namespace detail {
inline constexpr std::array<int, 8> kRedBlueSwapped = {0, 4, 2, 6, 1, 5, 3, 7};
}  // namespace detail

constexpr int PcColourOfAnsi(int ansi_colour) { return detail::kRedBlueSwapped[ansi_colour]; }
constexpr int AnsiColourOfPc(int pc_colour) { return detail::kRedBlueSwapped[pc_colour]; }

}  // namespace pc
