// What every host shows where its window cannot hold the screen: the last row it
// has, in one plain line that says the size it needs.
#pragma once

#include <cstdint>
#include <string>

#include "hosting/window_size.h"

namespace hosting {

inline constexpr WindowSize kSmallestWindow{pc::Video::kColumns, pc::Video::kRows - 1};  // row 25 may go
inline constexpr std::uint8_t kSizeNoticeAttribute = 0x4F;  // bright white on red

constexpr bool TooSmall(WindowSize size) {
  return size.columns < kSmallestWindow.columns || size.rows < kSmallestWindow.rows;
}

// "Window 60 x 20 is too small: needs 80 x 24".
std::string SizeNoticeText(WindowSize size);

}  // namespace hosting
