/*
 * Sends the closing picture and the signature through stream 2, then parks the cursor and ends the
 * program.
 */
#include "screens/outro.h"

#include "console/program_exit.h"
#include "screens/outro_art.h"

namespace screens {

namespace {
constexpr int kChannel = 2;
constexpr int kParkRow = 20;  // the shell carries on below the signature
constexpr int kParkColumn = 1;
}  // namespace

void ShowOutro(console::ConsoleStreams& streams, console::TextScreen& screen) {
  streams.OpenConsoleStream(kChannel);
  for (const std::string_view entry : kOutroArt) streams.StreamWriteLine(kChannel, entry);
  // The art ends on row 12, so these fill rows 13 to 15 and the signature lands on row 16.
  for (int i = 0; i < 3; ++i) streams.StreamWriteLine(kChannel, "");
  streams.StreamWriteLine(kChannel, kSignatureLine);
  streams.StreamWriteLine(kChannel, "");
  screen.Locate(kParkRow, kParkColumn);
  console::EndProgram();
}

}  // namespace screens
