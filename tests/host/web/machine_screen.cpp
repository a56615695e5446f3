// The machine's screen as the program leaves it at its first wait for a key the
// script does not have, or at its end: what the page is held against. Arguments: the
// keys to type, each CHARACTER:SCAN in hex. Output, one line each: the text buffer
// as 4000 bytes in hex (character and attribute, cell by cell, row by row), and the
// cursor as "row column visible".
#include <cstdio>
#include <string>

#include "app/program.h"
#include "support/test_host.h"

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
  return 0;
}
