// Moving the terminal's cursor with the fewest bytes. Positions are 0-based; the
// target always lies inside the window, so a line feed never scrolls it.
#pragma once

#include <optional>
#include <string>

#include "pc/video.h"

namespace host {

// Appends the shortest sequence from `from` (nullopt: where the cursor is is not
// known) to `to`; nothing when they are the same.
void AppendCursorMove(std::optional<pc::Position> from, pc::Position to, std::string& out);

}  // namespace host
