// kOutroArt and kSignatureLine: the closing screen's console writes, made from the
// pixel map and the shaded signature while the program is compiled.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "screens/half_block_art.h"
#include "screens/outro_picture.h"

namespace screens {

inline constexpr std::size_t kOutroEntries = 12;

namespace outro_detail {

constexpr std::string_view kIndent = "            ";  // 12 spaces in front of every entry
constexpr int kFirstWritable = 13;                    // the column after the indent
constexpr std::size_t kArtRows = kOutroPixels.size() / 2;

template <std::size_t Capacity>
constexpr ArtBytes<Capacity, kOutroEntries> EncodeArt() {
  static_assert(kOutroPixels.size() % 2 == 0 && kArtRows + 1 == kOutroEntries);
  ArtBytes<Capacity, kOutroEntries> out;
  ArtWriter art(out, kOutroLegend);
  // Line wrap on, then the whole screen erased on black: row 1 stays empty.
  art.Write(kIndent);
  art.Write("\x1b[?7h\x1b[40m\x1b[2J\x1b[40m");
  art.EndEntry();
  for (std::size_t row = 0; row < kArtRows; ++row) {
    const std::string_view top = kOutroPixels[2 * row];
    const std::string_view bottom = kOutroPixels[2 * row + 1];
    const std::size_t width = top.size() > bottom.size() ? top.size() : bottom.size();
    art.Write(kIndent);
    if (row == 0) art.Reset();
    art.Cells(top, bottom, 0, width, kOutroFirstColumn - kFirstWritable);
    if (row + 1 == kArtRows) {
      art.Reset();
      art.Write("\x1b[255D");  // back to column 1
    } else {
      // The next entry's indent takes this rendition: it must show blank.
      art.Meet({std::nullopt, std::nullopt, kAnsiBlack});
    }
    art.EndEntry();
  }
  return out;
}

template <std::size_t Capacity>
constexpr ArtBytes<Capacity, 1> EncodeSignature() {
  if (kSignatureText.size() != kSignatureShades.size()) throw "a shade for every signature character";
  ArtBytes<Capacity, 1> out;
  ArtWriter art(out, kSignatureLegend);  // the line starts from whatever the art left
  for (std::size_t i = 0; i < kSignatureText.size(); ++i) {
    int colour = -1;
    for (const Ink& ink : kSignatureLegend)
      if (ink.symbol == kSignatureShades[i]) colour = ink.colour;
    art.Meet(ShowingColour(colour, 0));
    art.Write(kSignatureText.substr(i, 1));
  }
  art.EndEntry();
  return out;
}

// Encoded twice: once to learn the size, once into a buffer of just that size.
inline constexpr std::size_t kArtSize = EncodeArt<4096>().size;
inline constexpr ArtBytes<kArtSize, kOutroEntries> kArtBytes = EncodeArt<kArtSize>();
inline constexpr std::size_t kSignatureSize = EncodeSignature<512>().size;
inline constexpr ArtBytes<kSignatureSize, 1> kSignatureBytes = EncodeSignature<kSignatureSize>();

}  // namespace outro_detail

inline constexpr std::array<std::string_view, kOutroEntries> kOutroArt = EntryViews(outro_detail::kArtBytes);
inline constexpr std::string_view kSignatureLine = outro_detail::kSignatureBytes.Entry(0);

// The picture's rows, 2 to 12, as a reader of the screen's text finds them (the first
// entry clears the screen and draws no row).
inline constexpr std::array<ShownRow, outro_detail::kArtRows> kOutroRows = [] {
  std::array<ShownRow, outro_detail::kArtRows> rows{};
  for (std::size_t row = 0; row < rows.size(); ++row) rows[row].Add(kOutroArt[row + 1]);
  return rows;
}();

}  // namespace screens
