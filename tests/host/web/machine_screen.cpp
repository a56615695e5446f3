// The machine's screen as the program leaves it at its first wait for a key the
// script does not have, or at its end: what the page is held against. Arguments: the
// keys to type, each CHARACTER:SCAN in hex. Output, one line each: the text buffer
// as 4000 bytes in hex (character and attribute, cell by cell, row by row), the
// cursor as "row column visible", then the 25 rows as text (each cell's glyph in
// UTF-8, byte 0 as a space, without the spaces that end the row).
#include <cstdio>
#include <string>

#include "app/program.h"
#include "support/test_host.h"
#include "vt/glyphs.h"

int main(int argc, char** argv) {
  testing_support::TestMachine test;
  test.host.empty_polls_allowed = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string key(argv[i]);
    const auto colon = key.find(':');
    test.host.Type(static_cast<std::uint8_t>(std::stoul(key.substr(0, colon), nullptr, 16)),
                   static_cast<std::uint8_t>(std::stoul(key.substr(colon + 1), nullptr, 16)));
  }
  try {
    app::RunQvxnfo(test.machine);
  } catch (const testing_support::ScriptExhausted&) {
    // The program waits here: this is the screen a person sees.
  }
  const pc::Video& video = test.machine.video;
  for (const pc::Cell& cell : video.cells()) std::printf("%02x%02x", cell.character, cell.attribute);
  std::printf("\n%d %d %d\n", video.cursor().row, video.cursor().column, video.cursor_visible() ? 1 : 0);
  for (int row = 0; row < pc::Video::kRows; ++row) {
    std::string text;
    for (int column = 0; column < pc::Video::kColumns; ++column) {
      const std::uint8_t character = video.cells()[static_cast<std::size_t>(row * pc::Video::kColumns + column)].character;
      text += character == 0 ? std::string_view(" ") : vt::EncodeUtf8(pc::kCp437Glyphs[character]).view();
    }
    text.erase(text.find_last_not_of(' ') + 1);
    std::printf("%s\n", text.c_str());
  }
  return 0;
}
