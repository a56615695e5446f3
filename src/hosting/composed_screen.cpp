/*
 * Copies all the machine's cells, then clamps them to the window and derives from that the notice
 * row and whether the cursor may show.
 */
#include "hosting/composed_screen.h"

#include <string>

#include "hosting/size_notice.h"

namespace hosting {

ComposedScreen ComposeScreen(const pc::Video& video, WindowSize window, bool with_notice) {
  ComposedScreen frame;
  frame.cells = video.cells();
  frame.rows = VisibleRows(window);
  frame.columns = VisibleColumns(window);
  frame.notice = with_notice && TooSmall(window) && frame.rows > 0;
  if (frame.notice) {
    const std::string text = SizeNoticeText(window);
    pc::Cell* row = &frame.cells[static_cast<std::size_t>((frame.rows - 1) * pc::Video::kColumns)];
    for (std::size_t column = 0; column < pc::Video::kColumns; ++column)
      row[column] = {static_cast<std::uint8_t>(column < text.size() ? text[column] : ' '), kSizeNoticeAttribute};
  }
  frame.cursor = video.cursor();
  // The notice takes the last shown row from the program: with 10 rows shown it fills row 9, so a
  // cursor there is hidden.
  const int owned_rows = frame.rows - (frame.notice ? 1 : 0);
  frame.cursor_shown = video.cursor_visible() && frame.cursor.row < owned_rows && frame.cursor.column < frame.columns;
  return frame;
}

}  // namespace hosting
