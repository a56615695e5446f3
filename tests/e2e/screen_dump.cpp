// Prints the machine's screen as the program leaves it at its first wait for a key
// the script does not have, or at its end: what the end-to-end tests hold a real
// terminal against. Arguments: the keys to type, each CHARACTER:SCAN in hex.
// Output: 25 rows of glyphs (UTF-8), 25 rows of attribute bytes (hex), and the
// cursor as "row column visible" with the console's rendition in hex.
#include <cstdio>
#include <string>

#include "app/program.h"
#include "vt/glyphs.h"
#include "support/test_host.h"

int main(int argc, char** argv) {
  testing_support::TestMachine test;
  test.host.empty_polls_allowed = 0;
  for (int i = 1; i < argc; ++i) {
    const unsigned long key = std::stoul(std::string(argv[i]).erase(2, 1), nullptr, 16);
    test.host.Type(static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key & 0xFF));
  }
  try {
    app::RunQvxnfo(test.machine);
  } catch (const testing_support::ScriptExhausted&) {
    // The program waits here: this is the screen a person sees.
  }
  const pc::Video& video = test.machine.video;
  for (int row = 0; row < pc::Video::kRows; ++row) {
    for (int column = 0; column < pc::Video::kColumns; ++column)
      std::fputs(std::string(vt::kUtf8Glyphs[video.at(row, column).character].view()).c_str(), stdout);
    std::fputc('\n', stdout);
  }
  for (int row = 0; row < pc::Video::kRows; ++row) {
    for (int column = 0; column < pc::Video::kColumns; ++column) std::printf("%02x", video.at(row, column).attribute);
    std::fputc('\n', stdout);
  }
  std::printf("%d %d %d %02x\n", video.cursor().row, video.cursor().column, video.cursor_visible() ? 1 : 0,
              test.machine.con.attribute());
  return 0;
}
