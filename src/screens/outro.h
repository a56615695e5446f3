// The last screen: the closing picture and the signature through console stream 2,
// then the end of the program with the cursor parked on row 20.
#pragma once

#include "console/console_stream.h"
#include "console/text_screen.h"

namespace screens {

// Expects the screen just cleared; does not return (it ends with EndProgram).
[[noreturn]] void ShowOutro(console::ConsoleStreams& streams, console::TextScreen& screen);

}  // namespace screens
