#include "console/text_screen.h"

#include <algorithm>
#include <string>

#include "console/program_exit.h"
#include "console/standard_handles.h"

namespace console {

namespace {
constexpr int kBackground = 0;  // nothing in the program changes it
constexpr std::uint8_t kBlinkBit = 0x80;
}  // namespace

TextScreen::TextScreen(pc::Machine& machine)
    : machine_(machine),
      stdout_is_console_(IsConsole(machine.dos, pc::Dos::kStdout)),
      start_shape_(machine.video.cursor_shape()) {}

void TextScreen::ClearScreen() {
  pc::Video& video = machine_.video;
  if (!palette_loaded_) {
    video.LoadDefaultPalette();
    palette_loaded_ = true;
  }
  video.ScrollUp(0, {0, 0}, {kScrollingRows - 1, kColumns - 1}, attribute_);
  video.SetCursorPosition({kRows - 1, 0});
  video.WriteCharacterAndAttribute(' ', attribute_, kColumns);
  row_ = 1;
  column_ = 1;
  MoveCursorToPrintPosition();
  video.SetCursorShape(kHiddenCursor);
}

void TextScreen::SetForeground(int n) {
  if (n < 0 || n > 31) Fail(ErrorNumber::kIllegalFunctionCall);
  foreground_ = n;
  attribute_ = static_cast<std::uint8_t>(kBackground * 16 + (n < 16 ? n : (n - 16) | kBlinkBit));
}

void TextScreen::Locate(int row, int column) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) Fail(ErrorNumber::kIllegalFunctionCall);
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
    if (!written.ok() || written.value < line.size()) Fail(ErrorNumber::kDeviceIoError);
    return;
  }
  const int room = kColumns + 1 - column_;
  if (static_cast<int>(text.size()) > room && column_ != 1) LineEnd();
  // Every byte, control bytes included, is stored as its glyph; the cursor moves
  // only with the line ends.
  for (char byte : text) {
    if (column_ > kColumns) LineEnd();
    machine_.video.at(row_ - 1, column_ - 1) = pc::Cell{static_cast<std::uint8_t>(byte), attribute_};
    ++column_;
  }
  LineEnd();
}

void TextScreen::LineEnd() {
  column_ = 1;
  if (row_ < kScrollingRows) {
    ++row_;
  } else {
    machine_.video.ScrollUp(1, {0, 0}, {kScrollingRows - 1, kColumns - 1}, attribute_);
    row_ = kScrollingRows;
  }
  MoveCursorToPrintPosition();
}

void TextScreen::MoveCursorToPrintPosition() {
  machine_.video.SetCursorPosition({row_ - 1, std::min(column_, kColumns) - 1});
}

void TextScreen::RestoreAtEnd() {
  MoveCursorToPrintPosition();
  pc::CursorShape shape = start_shape_;
  if (shape.start > shape.end) shape = {7, 7};
  machine_.video.SetCursorShape(shape);
  machine_.video.LoadDefaultPalette();
}

}  // namespace console
