/*
 * Checks the table from code page 437 bytes to UTF-8 glyphs, first against chosen characters and
 * then by decoding its entries back to their bytes.
 */
#include "hosting/glyphs.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "pc/code_page_437.h"

namespace hosting {
namespace {

TEST(GlyphTableTest, ControlBytesDrawAsThePcGlyphsAndNulAndFfAsBlanks) {
  struct Case {
    std::uint8_t byte;
    std::string_view utf8;
  };
  const Case cases[] = {
      {0x00, " "}, {0x01, "☺"}, {0x02, "☻"}, {0x03, "♥"}, {0x1B, "←"}, {0x1F, "▼"}, {0x20, " "}, {0x41, "A"},
      {0x7E, "~"}, {0x7F, "⌂"}, {0x80, "Ç"}, {0xB0, "░"}, {0xC9, "╔"}, {0xDB, "█"}, {0xDC, "▄"}, {0xDF, "▀"},
      {0xE0, "α"}, {0xFE, "■"}, {0xFF, " "},
  };
  for (const Case& c : cases) EXPECT_EQ(kUtf8Glyphs[c.byte].view(), c.utf8) << "byte " << int{c.byte};
}

TEST(GlyphTableTest, EveryGlyphIsOneCodePointThatLeadsBackToItsByte) {
  // Bytes 00h and FFh are left out: both draw as a space, which would lead back to 20h.
  for (int byte = 0x01; byte < 0xFF; ++byte) {
    const std::string_view utf8 = kUtf8Glyphs[byte].view();
    const std::u8string text(utf8.begin(), utf8.end());
    std::size_t next = 0;
    const char32_t code_point = pc::detail::DecodeUtf8(text, next);
    // Decoding has to use up the whole entry, or it holds more than one code point.
    EXPECT_EQ(next, utf8.size()) << "byte " << byte;
    EXPECT_EQ(pc::Cp437FromUnicode(code_point), byte) << "byte " << byte;
  }
}

}  // namespace
}  // namespace hosting
