// The closing picture as a person edits it: the tag in bright white block letters
// with a blue shadow on their right and lower sides, in half-cell pixels, and the
// signature line with the shade of each of its characters.
#pragma once

#include <array>
#include <string_view>

#include "screens/half_block_art.h"

namespace screens {

// '.' black, '#' bright white, '=' blue, ' ' a cell left unwritten.
inline constexpr std::array<Ink, 3> kOutroLegend = {{{'.', 0}, {'#', 15}, {'=', 1}}};

// Screen rows 2 to 12 from column 18: two map lines a row, the upper pixels first.
inline constexpr int kOutroFirstColumn = 18;
inline constexpr std::array<std::string_view, 22> kOutroPixels = {
    "         .######=...###=...###=.###=...###=.",
    "         ########=..###=...###=.###=...###=.",
    "         ###==###=..###=...###=.###=...###=...",
    "         ###=.###=..###=...###=.###=...###=...",
    "        ###==.=###=.###=...###=.=###=.###==...",
    "        ###=...###=.###=...###=..###=.###=....",
    "       .###=...###=.###=...###=..=######==....",
    "       .###=...###=.=###=.###==...######=.....",
    "    ....###=...###=..###=.###=....=####==.....",
    "    ....###=...###=..###=.###=.....####=......",
    "   .....###=...###=..###=.###=....######=....",
    "   .....###=...###=..###=.###=....######=....",
    "   .....###=...###=..=######==...###==###=...",
    "   .....###=##=###=...######=....###=.###=...",
    "   .....###==#####=...######=...###==.=###=.",
    "   .....###=.=####=...=####==...###=...###=.",
    "........###=..=####=...####=....###=...###=.",
    "........=########=##=..=##==....###=...###=.",
    "  .......=######===##=..##=.....###=...###=",
    "  ........=======..===..===.....====...====",
    "   ...        .........              .....",
    "   ...        .........              .....",
};

// Each word shades from dark grey to bright white; the tag at the end both ways.
// '-' dark grey, '+' light grey, '#' bright white, one a character.
inline constexpr std::array<Ink, 3> kSignatureLegend = {{{'-', 8}, {'+', 7}, {'#', 15}}};
inline constexpr std::string_view kSignatureText = "QVX Scrollux Viewer - Coded by Zerko [qVx]";
inline constexpr std::string_view kSignatureShades = "-+##--+++####-++######-++###-++-++###-+#+-";

}  // namespace screens
