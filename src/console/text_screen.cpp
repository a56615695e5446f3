/*
 * Draws text straight into the video cells at a print position and colour of its own, wrapping at
 * the right edge and scrolling every row but the last. Locate and SetForeground set the state
 * PrintLine uses; ClearScreen resets the position but keeps the colour. With standard output
 * redirected, PrintLine writes to DOS and leaves the position alone.
 */
#include "console/text_screen.h"

#include <algorithm>
#include <string>

#include "console/program_exit.h"

namespace console {

namespace {
constexpr Module kModule = module::kTextScreen;
constexpr int kBackground = 0;  // nothing in the program changes it
constexpr std::uint8_t kBlinkBit = 0x80;
}  // namespace

TextScreen::TextScreen(pc::Machine& machine, const StandardHandles& handles)
    : machine_(machine),
      stdout_is_console_(handles.output_is_console),
      columns_(machine.video.columns()),
      rows_(machine.video.rows_minus_one() + 1),
      start_shape_(machine.video.cursor_shape()) {}

void TextScreen::ClearScreen() {
  pc::Video& video = machine_.video;
  if (!palette_loaded_) {
    video.LoadDefaultPalette();
    palette_loaded_ = true;
  }
  video.ScrollUp(0, {0, 0}, {scrolling_rows() - 1, columns_ - 1}, attribute_);
  // The scroll stops short of the last row, so that row is blanked separately with a full row of
  // spaces.
  video.SetCursorPosition({rows_ - 1, 0});
  video.WriteCharacterAndAttribute(' ', attribute_, columns_);
  row_ = 1;
  column_ = 1;
  MoveCursorToPrintPosition();
  video.SetCursorShape(kHiddenCursor);
}

void TextScreen::SetForeground(int n) {
  if (n < 0 || n > 31) Fail(ErrorNumber::kIllegalFunctionCall, kModule);
  // 16 to 31 are colours 0 to 15 with blinking: 20 gives 4 | 0x80 = 0x84.
  attribute_ = static_cast<std::uint8_t>(kBackground * 16 + (n < 16 ? n : (n - 16) | kBlinkBit));
}

void TextScreen::Locate(int row, int column) {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) Fail(ErrorNumber::kIllegalFunctionCall, kModule);
  row_ = row;
  column_ = column;
  MoveCursorToPrintPosition();
}

void TextScreen::PrintLine(std::string_view text) {
  if (!stdout_is_console_) {
    std::string line(text);
    line += "\r\n";
    const auto written =
        machine_.dos.Write(pc::Dos::kStdout, std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
    // A row that did not reach the output is lost: the run fails rather than end as if it had.
    if (!written.ok() || written.value < line.size()) Fail(ErrorNumber::kDeviceIoError, kModule);
    return;
  }
  const int room = columns_ + 1 - column_;
  // At column 75 of 80 the room is 6, so 7 bytes start on the next row; from column 1 long text is
  // split instead.
  if (static_cast<int>(text.size()) > room && column_ != 1) LineEnd();
  // Every byte, control bytes included, is stored as its glyph; the cursor moves
  // only with the line ends.
  for (char byte : text) {
    // Wrapping waits for a further byte, so text that exactly fills the row gets one line end, not
    // two.
    if (column_ > columns_) LineEnd();
    machine_.video.at(row_ - 1, column_ - 1) = pc::Cell{static_cast<std::uint8_t>(byte), attribute_};
    ++column_;
  }
  LineEnd();
}

void TextScreen::LineEnd() {
  column_ = 1;
  if (row_ < scrolling_rows()) {
    ++row_;
  } else {
    // Also reached from the last row, which itself stays put while the position moves up into the
    // scrolling area.
    machine_.video.ScrollUp(1, {0, 0}, {scrolling_rows() - 1, columns_ - 1}, attribute_);
    row_ = scrolling_rows();
  }
  MoveCursorToPrintPosition();
}

void TextScreen::MoveCursorToPrintPosition() {
  machine_.video.SetCursorPosition({row_ - 1, std::min(column_, columns_) - 1});
}

void TextScreen::RestoreAtEnd() {
  MoveCursorToPrintPosition();
  pc::CursorShape shape = start_shape_;
  // A start below the end line means a hidden cursor; the shell needs a visible one.
  if (shape.start > shape.end) shape = {7, 7};
  machine_.video.SetCursorShape(shape);
  machine_.video.LoadDefaultPalette();
}

}  // namespace console
