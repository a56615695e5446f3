// The closing picture as a person edits it: the tag in leaning bright white block
// letters, each casting its blue shadow a pixel right and a pixel down, in half-cell
// pixels, and the signature line with the shade of each of its characters.
#pragma once

#include <array>
#include <string_view>

#include "screens/half_block_art.h"

namespace screens {

// The picture to a person who cannot see it: a short name, and what it shows.
inline constexpr std::string_view kOutroName = "The tag QVX in slanted block letters";
inline constexpr std::string_view kOutroDescription =
    "The letters Q, V and X in bright white blocks, leaning to the right like handwriting, each casting a "
    "blue shadow to its lower right, across the upper half of a black screen.";

// '#' bright white, '=' blue, '.' black (a black full block), '_' a space (black in
// both pixels, whatever the foreground), ' ' a cell left unwritten.
inline constexpr std::array<Ink, 4> kOutroLegend = {{{'#', 15}, {'=', 1}, {'.', 0}, {'_', 0, false, true}}};

// Screen rows 2 to 12 from column 18: two map lines a row, the upper pixels first.
// Every row starts and ends on the picture; row 12 is the shadow's bottom edge alone.
inline constexpr int kOutroFirstColumn = 18;
inline constexpr std::array<std::string_view, 22> kOutroPixels = {
    "         ..######.....###....###..###...###.",
    "         .########....###=...###=.###=..####",
    "         ##########...###=..###==..###...####.",
    "         ###====###=..###=..###=...###=..####=",
    "        ###==...###=..###=.###==....###..####=",
    "        ###=....###=..###=.###=.....###=#####=",
    "       ###==...###==.###==###==......########=",
    "       ###=....###=..###=.###=.......########=",
    "    ..###==....###=..###=###==.......######===",
    "    ..###=.....###=..###=###=........#####==..",
    "   .###===....###==..######==.......########.",
    "   ###==......###=...######=.......#########=",
    "   ###=.......###=...#####==......####==####=",
    "   ###=..#....###=..######=......####==.###==",
    "   ###=..##..###==..#####==.....####==.####=",
    "   ###=...##.###=...#####=.....####==..####=",
    "################=...####==....####==...####=",
    ".##############==...####=....####==...####==",
    "  =###======###=....###==...####==...#####=",
    "  ###==......###...###==.....====...#####==",
    "   ===        ===___===              =====",
    "   ...        ...___...              .....",
};

// Each word shades from dark grey to bright white; the tag at the end both ways.
// '-' dark grey, '+' light grey, '#' bright white, one a character.
inline constexpr std::array<Ink, 3> kSignatureLegend = {{{'-', 8}, {'+', 7}, {'#', 15}}};
inline constexpr std::string_view kSignatureText = "QVX Scrollux Viewer - Coded by Zerko [qVx]";
inline constexpr std::string_view kSignatureShades = "-+##--+++####-++######-++###-++-++###-+#+-";

}  // namespace screens
