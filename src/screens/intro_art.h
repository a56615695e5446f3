// kIntroArt: the 24 console writes that draw the intro picture on rows 1 to 23, made
// from the pixel map while the program is compiled, and the rows they show.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "screens/half_block_art.h"
#include "screens/intro_picture.h"

namespace screens {

inline constexpr std::size_t kIntroEntries = 24;
// The entry (counted from 0) written without a line end: it ends at column 60 and
// the next entry continues its row.
inline constexpr std::size_t kIntroFragment = 11;
inline constexpr std::size_t kIntroFragmentEnd = 60;  // columns before the split

namespace intro_detail {

constexpr std::size_t kRows = kIntroPixels.size() / 2;

template <std::size_t Capacity>
constexpr ArtBytes<Capacity, kIntroEntries> Encode() {
  static_assert(kIntroPixels.size() % 2 == 0);
  ArtBytes<Capacity, kIntroEntries> out;
  ArtWriter art(out, kIntroLegend);
  art.Write("\x1b[?7h\x1b[255D");  // line wrap on, cursor to column 1
  for (std::size_t row = 0; row < kRows; ++row) {
    const std::string_view top = kIntroPixels[2 * row];
    const std::string_view bottom = kIntroPixels[2 * row + 1];
    const std::size_t width = top.size() > bottom.size() ? top.size() : bottom.size();
    if (row == kIntroFragment) {
      art.Cells(top, bottom, 0, kIntroFragmentEnd, 0, false);
      art.EndEntry();
      art.Cells(top, bottom, kIntroFragmentEnd, width);
    } else {
      art.Cells(top, bottom, 0, width);
    }
    if (row + 1 == kRows) {
      art.Reset();
      art.Write("\x1b[255D");  // back to column 1
    }
    art.EndEntry();
  }
  return out;
}

// Encoded twice: once to learn the size, once into a buffer of just that size.
inline constexpr std::size_t kSize = Encode<8192>().size;
inline constexpr ArtBytes<kSize, kIntroEntries> kBytes = Encode<kSize>();

}  // namespace intro_detail

// Entry 12 is written without a line end; entry 13 continues its row.
inline constexpr std::array<std::string_view, kIntroEntries> kIntroArt = EntryViews(intro_detail::kBytes);

// The picture's rows, 1 to 23, as a reader of the screen's text finds them.
inline constexpr std::array<ShownRow, intro_detail::kRows> kIntroRows = [] {
  std::array<ShownRow, intro_detail::kRows> rows{};
  std::size_t row = 0;
  for (std::size_t entry = 0; entry < kIntroArt.size(); ++entry) {
    rows[row].Add(kIntroArt[entry]);
    if (entry != kIntroFragment) ++row;
  }
  return rows;
}();

}  // namespace screens
