// The PC's character generator as the terminal draws it: each character byte as the
// UTF-8 bytes of its glyph, built at compile time from the code page 437 table.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "pc/code_page_437.h"

namespace hosting {

// Every glyph of code page 437 lies in the Basic Multilingual Plane: three bytes at most.
struct Utf8Glyph {
  std::array<char, 3> bytes{};
  std::uint8_t size = 0;
  constexpr std::string_view view() const { return {bytes.data(), size}; }
};

constexpr Utf8Glyph EncodeUtf8(char32_t code_point) {
  Utf8Glyph glyph;
  auto put = [&glyph](unsigned value) { glyph.bytes[glyph.size++] = static_cast<char>(value); };
  const auto cp = static_cast<unsigned>(code_point);
  if (cp < 0x80) {
    put(cp);
  } else if (cp < 0x800) {
    put(0xC0 | (cp >> 6));
    put(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    put(0xE0 | (cp >> 12));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  } else {
    throw "a glyph outside the Basic Multilingual Plane";  // stops the table's compilation
  }
  return glyph;
}

namespace detail {
constexpr std::array<Utf8Glyph, 256> MakeGlyphTable() {
  std::array<Utf8Glyph, 256> table{};
  for (int byte = 0; byte < 256; ++byte) table[byte] = EncodeUtf8(pc::kCp437Glyphs[byte]);
  // NUL and 0xFF show as blank cells; a real space keeps every terminal's width at 1.
  table[0x00] = EncodeUtf8(U' ');
  table[0xFF] = EncodeUtf8(U' ');
  return table;
}
}  // namespace detail

// Index: the character byte.
inline constexpr std::array<Utf8Glyph, 256> kUtf8Glyphs = detail::MakeGlyphTable();

}  // namespace hosting
