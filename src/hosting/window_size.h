// A terminal window's size in cells, as the host learns it and the presenter fits to it.
#pragma once

#include "pc/video.h"

namespace hosting {

struct WindowSize {
  int columns = pc::Video::kColumns;
  int rows = pc::Video::kRows;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

}  // namespace hosting
