// Prints the machine's screen as the program leaves it at its first wait for a key
// the script does not have, or at its end: what the tests hold a real terminal, the
// page and the terminal emulators against, and what the README's pictures are drawn
// from. Arguments: a form, then the keys to type, each CHARACTER:SCAN in hex.
//   (no form)  25 rows of glyphs (UTF-8), 25 rows of attribute bytes (hex), and
//              "row column visible rendition" (the console's rendition in hex);
//   --cells    the text buffer as 4000 bytes in hex (character and attribute, cell by
//              cell, row by row), then "row column visible", then the 25 rows as text
//              (each cell's code page glyph in UTF-8, byte 0 as a space, without the
//              spaces that end the row), as the page's text layer holds them;
//   --bin      the same 4000 bytes as they are, as `ansilove -t bin -c 80` reads them.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "support/scripted_run.h"
#include "pc/code_page_437.h"
#include "hosting/glyphs.h"

namespace {

void PrintRows(const testing_support::TestMachine& test) {
  const pc::Video& video = test.machine.video;
  for (int row = 0; row < pc::Video::kRows; ++row) {
    for (int column = 0; column < pc::Video::kColumns; ++column)
      std::fputs(std::string(hosting::kUtf8Glyphs[video.at(row, column).character].view()).c_str(), stdout);
    std::fputc('\n', stdout);
  }
  for (int row = 0; row < pc::Video::kRows; ++row) {
    for (int column = 0; column < pc::Video::kColumns; ++column) std::printf("%02x", video.at(row, column).attribute);
    std::fputc('\n', stdout);
  }
  std::printf("%d %d %d %02x\n", video.cursor().row, video.cursor().column, video.cursor_visible() ? 1 : 0,
              test.machine.con.attribute());
}

void PrintCells(const pc::Video& video) {
  for (const pc::Cell& cell : video.cells()) std::printf("%02x%02x", cell.character, cell.attribute);
  std::printf("\n%d %d %d\n", video.cursor().row, video.cursor().column, video.cursor_visible() ? 1 : 0);
  for (int row = 0; row < pc::Video::kRows; ++row) {
    std::string text;
    for (int column = 0; column < pc::Video::kColumns; ++column) {
      const std::uint8_t character = video.at(row, column).character;
      text += character == 0 ? std::string_view(" ") : hosting::EncodeUtf8(pc::kCp437Glyphs[character]).view();
    }
    text.erase(text.find_last_not_of(' ') + 1);
    std::printf("%s\n", text.c_str());
  }
}

void WriteCells(const pc::Video& video) {
  for (const pc::Cell& cell : video.cells()) {
    std::fputc(cell.character, stdout);
    std::fputc(cell.attribute, stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int first_key = 1;
  const std::string_view form = argc > 1 && argv[1][0] == '-' ? argv[first_key++] : "";
  if (form != "" && form != "--cells" && form != "--bin") {
    std::fprintf(stderr, "usage: screen_dump [--cells | --bin] [CHARACTER:SCAN ...]\n");
    return 2;
  }
  std::vector<pc::KeyEvent> keys;
  for (int i = first_key; i < argc; ++i) {
    const std::string key(argv[i]);
    const auto colon = key.find(':');
    keys.push_back({static_cast<std::uint8_t>(std::stoul(key.substr(0, colon), nullptr, 16)),
                    static_cast<std::uint8_t>(std::stoul(key.substr(colon + 1), nullptr, 16))});
  }
  testing_support::TestMachine test;
  testing_support::RunScripted(test, keys);
  if (form == "--cells") {
    PrintCells(test.machine.video);
  } else if (form == "--bin") {
    WriteCells(test.machine.video);
  } else {
    PrintRows(test);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
