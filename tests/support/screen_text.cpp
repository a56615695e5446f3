/*
 * Copies rows of the machine's screen out as raw character bytes and writes text in, turning
 * 1-based positions into 0-based cell indexes.
 */
#include "support/screen_text.h"

namespace testing_support {

std::string RowText(const pc::Video& video, int row) {
  std::string text;
  for (int column = 0; column < pc::Video::kColumns; ++column) text += static_cast<char>(video.at(row - 1, column).character);
  return text;
}

std::string TrimmedRow(const pc::Video& video, int row) {
  std::string text = RowText(video, row);
  // For a row of nothing but spaces the search gives npos, and npos + 1 wraps to 0, so the whole
  // text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void Fill(pc::Video& video, int row, int column, std::string_view text, std::uint8_t attribute) {
  for (char c : text) video.at(row - 1, column++ - 1) = pc::Cell{static_cast<std::uint8_t>(c), attribute};
}

}  // namespace testing_support
