// The first screen: the intro picture, written through console stream 1.
#pragma once

#include "console/console_stream.h"

namespace screens {

// Expects the screen just cleared, the cursor at row 1, column 1; leaves the picture
// on rows 1 to 23, the cursor at row 24, column 1 and the driver's rendition reset.
void ShowIntro(console::ConsoleStreams& streams);

}  // namespace screens
