/*
 * Turns the machine's video state into what a host draws. ComposeFrame copies the cells, lays the
 * size notice over the last shown row and keeps the cursor that CursorOf works out only where the
 * program's rows show it. CursorToLeave and RowsDrawn read the video directly, so the notice never
 * affects them.
 */
#include "hosting/frame.h"

#include <string>

#include "hosting/size_notice.h"

namespace hosting {

namespace {
constexpr std::uint8_t kCursorOff = 0x20;  // of the start line
constexpr std::uint8_t kLineBits = 0x1F;
constexpr int kCgaScanLines = 8;

constexpr bool DrawnBlank(std::uint8_t character) { return character == 0x00 || character == 0xFF; }
}  // namespace

// The VGA's BIOS draws a shape given in the CGA's 8 lines a cell at twice its
// lines: the underline, lines 6 and 7, covers lines 13 and 14.
std::optional<ShownCursor> CursorOf(const pc::Video& video) {
  const pc::CursorShape shape = video.cursor_shape();
  if (shape.start & kCursorOff) return std::nullopt;
  int top = shape.start & kLineBits;
  int bottom = shape.end & kLineBits;
  // Lines are rescaled only when both fit the 8-line cell; a shape of 0 to 13 is taken as it
  // stands.
  if (top < kCgaScanLines && bottom < kCgaScanLines) {
    top = top == 0 ? 0 : top * 2 + 1;
    bottom = bottom * 2;
  }
  if (top > bottom || top >= ShownCursor::kScanLines) return std::nullopt;
  // An end past the cell is cut to its last line, so 0 to 31 covers 0 to 15.
  return ShownCursor{video.cursor(), top, std::min(bottom, ShownCursor::kScanLines - 1)};
}

Frame ComposeFrame(const pc::Video& video, WindowSize window, bool with_notice) {
  Frame frame;
  std::transform(video.cells().begin(), video.cells().end(), frame.cells.begin(), [](pc::Cell cell) {
    if (DrawnBlank(cell.character)) cell.character = ' ';
    return cell;
  });
  frame.rows = VisibleRows(window);
  frame.columns = VisibleColumns(window);
  frame.notice = with_notice && TooSmall(window) && frame.rows > 0;
  if (frame.notice) {
    const std::string text = SizeNoticeText(window);
    pc::Cell* row = &frame.cells[static_cast<std::size_t>((frame.rows - 1) * pc::Video::kColumns)];
    for (std::size_t column = 0; column < pc::Video::kColumns; ++column)
      row[column] = {static_cast<std::uint8_t>(column < text.size() ? text[column] : ' '), kSizeNoticeAttribute};
  }
  const int owned_rows = frame.rows - (frame.notice ? 1 : 0);
  frame.cursor = CursorOf(video);
  if (frame.cursor && (frame.cursor->at.row >= owned_rows || frame.cursor->at.column >= frame.columns))
    frame.cursor.reset();
  return frame;
}

pc::Position CursorToLeave(const pc::Video& video, WindowSize window) {
  const pc::Position at = video.cursor();
  // The inner max keeps a window of no rows or columns from giving -1: the cursor then goes to 0.
  return {std::min(at.row, std::max(VisibleRows(window), 1) - 1),
          std::min(at.column, std::max(VisibleColumns(window), 1) - 1)};
}

int RowsDrawn(const pc::Video& video, WindowSize window) {
  int drawn = 0;
  for (int row = 0; row < VisibleRows(window); ++row)
    for (int column = 0; column < VisibleColumns(window); ++column) {
      const pc::Cell cell = video.at(row, column);
      // These are raw video cells, where NUL and FFh are not yet spaces, so IsBlank alone would
      // count them as drawn.
      if (!IsBlank(cell.character) && !DrawnBlank(cell.character)) drawn = row + 1;
      if (Background(cell.attribute) != 0) drawn = row + 1;
    }
  return drawn;
}

}  // namespace hosting
