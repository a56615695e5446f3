// Reading the machine's screen back in tests: rows as CP437 text, attributes.
#pragma once

#include <string>

#include "pc/video.h"

namespace testing_support {

// Row `row` (1-based) as its 80 character bytes.
std::string RowText(const pc::Video& video, int row);
// The row without its trailing spaces.
std::string TrimmedRow(const pc::Video& video, int row);
// Puts `text` in the cells from (row, column), 1-based, with `attribute`.
void Fill(pc::Video& video, int row, int column, std::string_view text, std::uint8_t attribute);

}  // namespace testing_support
