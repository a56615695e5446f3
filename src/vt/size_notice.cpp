/*
 * Puts a window's size and the smallest accepted one into a sentence.
 */
#include "vt/size_notice.h"

namespace vt {

// Never consults TooSmall: even 80 x 25 would be called too small.
std::string SizeNoticeText(WindowSize size) {
  return "Window " + std::to_string(size.columns) + " x " + std::to_string(size.rows) + " is too small: needs " +
         std::to_string(kSmallestWindow.columns) + " x " + std::to_string(kSmallestWindow.rows);
}

}  // namespace vt
