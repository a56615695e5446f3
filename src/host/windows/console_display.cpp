#include "host/windows/console_display.h"

#include <algorithm>
#include <array>

#include "host/windows/control_events.h"
#include "hosting/cga_palette.h"

namespace host {

namespace {
Palette CgaPalette() {
  Palette palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const hosting::CgaColour& colour = hosting::kCgaColours[i];
    palette[i] = RGB(colour.red, colour.green, colour.blue);
  }
  return palette;
}

// The part of the cell the cursor block fills, as the console counts it (1 to 100).
DWORD CursorSize(const hosting::ShownCursor& cursor) {
  const int lines = cursor.bottom_line - cursor.top_line + 1;
  return static_cast<DWORD>(std::clamp(lines * 100 / hosting::ShownCursor::kScanLines, 1, 100));
}

hosting::WindowSize SizeOf(const SMALL_RECT& window) {
  return {window.Right - window.Left + 1, window.Bottom - window.Top + 1};
}
}  // namespace

ConsoleDisplay::ConsoleDisplay(const Console& console) : console_(console) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  screen_usable_ = console_.screen != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(console_.screen, &info);
}

void ConsoleDisplay::Read(hosting::Instant) {
  if (!keys() || gone_) return;
  std::array<INPUT_RECORD, 64> records{};
  for (;;) {
    DWORD waiting = 0;
    DWORD read = 0;
    if (!GetNumberOfConsoleInputEvents(console_.keys, &waiting) ||
        (waiting > 0 && !ReadConsoleInputW(console_.keys, records.data(), std::min<DWORD>(waiting, records.size()), &read))) {
      gone_ = true;
      return;
    }
    if (waiting == 0) break;
    for (DWORD i = 0; i < read; ++i) keys_.Take(records[i]);
  }
  if (keys_.TakeResized()) resized_ = true;
  const control_events::Typed typed = control_events::TakeTyped();
  keys_.Typed(CtrlCKey(), typed.ctrl_c);
  keys_.Typed(BreakKey(), typed.ctrl_break);
}

// Line feeds and bells as the console acts on them, whatever its output mode: with
// processed output off it would show them as glyphs.
void ConsoleDisplay::WriteControls(const std::wstring& controls) {
  DWORD mode = 0;
  GetConsoleMode(console_.screen, &mode);
  SetConsoleMode(console_.screen, mode | ENABLE_PROCESSED_OUTPUT);
  DWORD written = 0;
  WriteConsoleW(console_.screen, controls.data(), static_cast<DWORD>(controls.size()), &written, nullptr);
  SetConsoleMode(console_.screen, mode);
}

// The earlier text goes up out of the window, as line feeds on its bottom row push
// it; the machine's screen is drawn at the top-left of the window that is left.
void ConsoleDisplay::Acquire() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(console_.screen, &info)) {
    screen_usable_ = false;
    return;
  }
  const int rows = SizeOf(info.srWindow).rows;
  SetConsoleCursorPosition(console_.screen, {0, info.srWindow.Bottom});
  WriteControls(std::wstring(static_cast<std::size_t>(rows), L'\n'));
  GetConsoleScreenBufferInfo(console_.screen, &info);
  TakeWindow(info);
  cursor_at_.reset();
  cursor_look_.reset();
  acquired_ = true;
}

void ConsoleDisplay::TakeWindow(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  origin_ = {info.srWindow.Left, info.srWindow.Top};
  window_ = SizeOf(info.srWindow);
  screen_.Resize(window_);
  resized_ = false;
}

// A window of a new size is blanked in the user's colour and drawn anew at its top.
void ConsoleDisplay::FollowWindow() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(console_.screen, &info)) return;
  if (SizeOf(info.srWindow) == window_ && !resized_) return;
  TakeWindow(info);
  const DWORD width = static_cast<DWORD>(window_.columns);
  for (SHORT row = info.srWindow.Top; row <= info.srWindow.Bottom; ++row) {
    DWORD done = 0;
    FillConsoleOutputCharacterW(console_.screen, L' ', width, {info.srWindow.Left, row}, &done);
    FillConsoleOutputAttribute(console_.screen, info.wAttributes, width, {info.srWindow.Left, row}, &done);
  }
  cursor_at_.reset();
}

void ConsoleDisplay::LoadPalette(const pc::Video& video) {
  if (video.palette_loads() == palette_loads_) return;
  palette_loads_ = video.palette_loads();
  console_.modes->LoadPalette(CgaPalette());
}

void ConsoleDisplay::WriteCells() {
  for (const ConsoleScreen::Rows& rows : screen_.TakeChanges()) {
    SMALL_RECT region{origin_.X, static_cast<SHORT>(origin_.Y + rows.first),
                      static_cast<SHORT>(origin_.X + screen_.visible_columns() - 1),
                      static_cast<SHORT>(origin_.Y + rows.first + rows.count - 1)};
    WriteConsoleOutputW(console_.screen, screen_.cells(), {pc::Video::kColumns, pc::Video::kRows},
                        {0, static_cast<SHORT>(rows.first)}, &region);
  }
}

void ConsoleDisplay::PlaceCursor(const std::optional<hosting::ShownCursor>& cursor) {
  if (cursor) {
    const COORD at{static_cast<SHORT>(origin_.X + cursor->at.column), static_cast<SHORT>(origin_.Y + cursor->at.row)};
    if (!cursor_at_ || cursor_at_->X != at.X || cursor_at_->Y != at.Y) SetConsoleCursorPosition(console_.screen, at);
    cursor_at_ = at;
  }
  // A hidden cursor keeps the size it had: only its visibility changes.
  const DWORD size = cursor ? CursorSize(*cursor) : (cursor_look_ ? cursor_look_->dwSize : 100);
  const CONSOLE_CURSOR_INFO look{size, cursor ? TRUE : FALSE};
  if (cursor_look_ && cursor_look_->dwSize == look.dwSize && cursor_look_->bVisible == look.bVisible) return;
  SetConsoleCursorInfo(console_.screen, &look);
  cursor_look_ = look;
}

void ConsoleDisplay::RingBells(int count) {
  if (count > 0) WriteControls(std::wstring(static_cast<std::size_t>(count), L'\a'));
}

void ConsoleDisplay::Draw(const pc::HostView& screen, bool notice) {
  if (!usable() || !gate_.open(screen)) return;  // the console is left alone
  if (!acquired_) {
    Acquire();
  } else {
    FollowWindow();
  }
  if (!screen_usable_) return;
  LoadPalette(screen.video());
  const hosting::Frame frame = *gate_.Take(screen, window_, notice);
  screen_.Compose(frame);
  WriteCells();
  PlaceCursor(frame.cursor);
  RingBells(frame.bells);
}

void ConsoleDisplay::Present(const pc::HostView& screen, hosting::Instant) { Draw(screen, /*notice=*/true); }

void ConsoleDisplay::Leave(const pc::HostView& screen, Cursor cursor) {
  Draw(screen, /*notice=*/false);
  if (!usable() || !acquired_) return;
  // The shell goes on where the machine's cursor is, inside the window.
  const pc::Position at = hosting::CursorToLeave(screen.video(), window_);
  SetConsoleCursorPosition(console_.screen,
                           {static_cast<SHORT>(origin_.X + at.column), static_cast<SHORT>(origin_.Y + at.row)});
  // Or at the start of the row below what was drawn: line feeds take it there, and
  // scroll past the window's bottom.
  const int below = hosting::RowsDrawn(screen.video(), window_);
  if (cursor != Cursor::kBelowWhatWasDrawn || below <= at.row) return;
  WriteControls(L"\r" + std::wstring(static_cast<std::size_t>(below - at.row), L'\n'));
}

// In the console's own glyphs, its modes the user's again.
bool ConsoleDisplay::Show(std::string_view utf8) {
  if (console_.screen == INVALID_HANDLE_VALUE) return false;
  std::wstring text(utf8.size(), L'\0');
  text.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                                           text.data(), static_cast<int>(text.size()))));
  DWORD written = 0;
  return WriteConsoleW(console_.screen, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != FALSE;
}

}  // namespace host
