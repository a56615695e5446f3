/*
 * Puts a window's size and the smallest usable one into words.
 */
#include "hosting/size_notice.h"

namespace hosting {

std::string SizeNoticeText(WindowSize size) {
  // Takes its limits from kSmallestWindow, as TooSmall does, so both agree.
  return "Window " + std::to_string(size.columns) + " x " + std::to_string(size.rows) + " is too small: needs " +
         std::to_string(kSmallestWindow.columns) + " x " + std::to_string(kSmallestWindow.rows);
}

}  // namespace hosting
