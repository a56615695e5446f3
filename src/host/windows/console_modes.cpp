/*
 * Takes a snapshot of the console's settings, changes the input mode and palette for the run, then
 * puts the snapshot back. Record comes first: the flags it sets decide which settings the later
 * calls touch, so a handle without a console mode is passed over. GiveBack restores the palette
 * only if LoadPalette replaced it.
 */
#include "host/windows/console_modes.h"

namespace host {

namespace {
// Sets the screen buffer's palette. The window is put back where it was afterwards:
// the console takes the window's corners as one past them and shrinks it otherwise.
bool SetPalette(HANDLE output, const Palette& palette) {
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  if (!GetConsoleScreenBufferInfoEx(output, &info)) return false;
  const SMALL_RECT window = info.srWindow;
  for (std::size_t i = 0; i < palette.size(); ++i) info.ColorTable[i] = palette[i];
  if (!SetConsoleScreenBufferInfoEx(output, &info)) return false;
  SetConsoleWindowInfo(output, TRUE, &window);
  return true;
}
}  // namespace

DWORD KeyReadingMode(DWORD found) {
  constexpr DWORD kOff = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                         ENABLE_VIRTUAL_TERMINAL_INPUT | ENABLE_MOUSE_INPUT;
  // Bits outside kOff survive: a found mode of 0xF7 loses 0x17, leaving 0xE0, and gains 0x08 to
  // become 0xE8.
  return (found & ~kOff) | ENABLE_WINDOW_INPUT;
}

void ConsoleModes::Record(HANDLE input, HANDLE output) {
  input_ = input;
  output_ = output;
  has_input_mode_ = input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &input_mode_);
  has_output_ = output != INVALID_HANDLE_VALUE && GetConsoleMode(output, &output_mode_);
  if (!has_output_) return;
  GetConsoleCursorInfo(output, &cursor_);
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  has_palette_ = GetConsoleScreenBufferInfoEx(output, &info);
  CONSOLE_SCREEN_BUFFER_INFO plain{};
  has_attribute_ = GetConsoleScreenBufferInfo(output, &plain);
  attribute_ = plain.wAttributes;
  // Runs even when the extended query failed; has_palette_ is then false, which keeps LoadPalette
  // from acting and these values from being written back.
  for (std::size_t i = 0; i < palette_.size(); ++i) palette_[i] = info.ColorTable[i];
}

bool ConsoleModes::ReadKeys() { return has_input_mode_ && SetConsoleMode(input_, KeyReadingMode(input_mode_)); }

void ConsoleModes::LoadPalette(const Palette& palette) {
  // Only a palette that can be given back is replaced.
  if (has_palette_ && SetPalette(output_, palette)) palette_loaded_ = true;
}

void ConsoleModes::GiveBack() {
  // The exchange tests and sets the flag in one step, so two threads arriving together cannot both
  // restore.
  if (given_back_.exchange(true)) return;
  if (has_input_mode_) SetConsoleMode(input_, input_mode_);
  if (!has_output_) return;
  SetConsoleMode(output_, output_mode_);
  SetConsoleCursorInfo(output_, &cursor_);
  if (has_attribute_) SetConsoleTextAttribute(output_, attribute_);
  if (palette_loaded_) SetPalette(output_, palette_);
}

}  // namespace host
