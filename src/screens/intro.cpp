/*
 * Writes the intro picture's precomputed entries, in order, to one console stream.
 */
#include "screens/intro.h"

#include "screens/intro_art.h"

namespace screens {

namespace {
constexpr int kChannel = 1;
}  // namespace

void ShowIntro(console::ConsoleStreams& streams) {
  streams.OpenConsoleStream(kChannel);
  for (std::size_t entry = 0; entry < kIntroArt.size(); ++entry) {
    if (entry == kIntroFragment) {
      // Entry 11 stops after column 60; entry 12 completes the row.
      streams.StreamWrite(kChannel, kIntroArt[entry]);
    } else {
      streams.StreamWriteLine(kChannel, kIntroArt[entry]);
    }
  }
}

}  // namespace screens
