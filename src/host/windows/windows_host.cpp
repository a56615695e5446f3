#include "host/windows/windows_host.h"

#include <algorithm>
#include <csignal>
#include <array>

#include "host/windows/control_events.h"
#include "host/windows/key_records.h"
#include "pc/keyboard.h"
#include "hosting/cga_palette.h"
#include "hosting/clock.h"
#include "hosting/key_wait.h"

namespace host {

namespace {
bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetFileType(handle) == FILE_TYPE_CHAR &&
         GetConsoleMode(handle, &mode);
}

HANDLE OpenConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                     nullptr);
}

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

WindowsHost::WindowsHost() {
  stdin_ = GetStdHandle(STD_INPUT_HANDLE);
  stdout_ = GetStdHandle(STD_OUTPUT_HANDLE);
  stdin_is_console_ = IsConsole(stdin_);
  stdout_is_console_ = IsConsole(stdout_);
  input_ = OpenConsole(L"CONIN$");
  output_ = OpenConsole(L"CONOUT$");
  modes_.Record(input_, output_);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  screen_usable_ = output_ != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(output_, &info);
  // Keys are read from the console only where they are the program's input.
  keys_ = stdin_is_console_ && input_ != INVALID_HANDLE_VALUE && modes_.ReadKeys();
  control_events::Install(modes_, keys_);
}

WindowsHost::~WindowsHost() {
  if (!finished_) modes_.GiveBack();
  control_events::GivenBack();
  if (input_ != INVALID_HANDLE_VALUE) CloseHandle(input_);
  if (output_ != INVALID_HANDLE_VALUE) CloseHandle(output_);
}

void WindowsHost::ServiceControlEvents(pc::Keyboard* keyboard) {
  const control_events::Pending pending = control_events::Take();
  if (keyboard)
    for (int i = 0; i < pending.ctrl_c; ++i) keyboard->Push(CtrlCKey());
  if (pending.end) throw pc::HostExit{SIGINT};
}

// Line feeds and bells as the console acts on them, whatever its output mode: with
// processed output off it would show them as glyphs.
void WindowsHost::WriteControls(const std::wstring& controls) {
  DWORD mode = 0;
  GetConsoleMode(output_, &mode);
  SetConsoleMode(output_, mode | ENABLE_PROCESSED_OUTPUT);
  DWORD written = 0;
  WriteConsoleW(output_, controls.data(), static_cast<DWORD>(controls.size()), &written, nullptr);
  SetConsoleMode(output_, mode);
}

// The earlier text goes up out of the window, as line feeds on its bottom row push
// it; the machine's screen is drawn at the top-left of the window that is left.
void WindowsHost::Acquire() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(output_, &info)) {
    screen_usable_ = false;
    return;
  }
  const int rows = SizeOf(info.srWindow).rows;
  SetConsoleCursorPosition(output_, {0, info.srWindow.Bottom});
  WriteControls(std::wstring(static_cast<std::size_t>(rows), L'\n'));
  GetConsoleScreenBufferInfo(output_, &info);
  TakeWindow(info);
  cursor_at_.reset();
  cursor_look_.reset();
  acquired_ = true;
}

void WindowsHost::TakeWindow(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  origin_ = {info.srWindow.Left, info.srWindow.Top};
  window_ = SizeOf(info.srWindow);
  screen_.Resize(window_);
  resized_ = false;
}

// A window of a new size is blanked in the user's colour and drawn anew at its top.
void WindowsHost::FollowWindow() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(output_, &info)) return;
  if (SizeOf(info.srWindow) == window_ && !resized_) return;
  TakeWindow(info);
  const DWORD width = static_cast<DWORD>(window_.columns);
  for (SHORT row = info.srWindow.Top; row <= info.srWindow.Bottom; ++row) {
    DWORD done = 0;
    FillConsoleOutputCharacterW(output_, L' ', width, {info.srWindow.Left, row}, &done);
    FillConsoleOutputAttribute(output_, info.wAttributes, width, {info.srWindow.Left, row}, &done);
  }
  cursor_at_.reset();
}

void WindowsHost::LoadPalette(const pc::Video& video) {
  if (video.palette_loads() == palette_loads_) return;
  palette_loads_ = video.palette_loads();
  modes_.LoadPalette(CgaPalette());
}

void WindowsHost::Draw() {
  for (const ConsoleScreen::Rows& rows : screen_.TakeChanges()) {
    SMALL_RECT region{origin_.X, static_cast<SHORT>(origin_.Y + rows.first),
                      static_cast<SHORT>(origin_.X + screen_.visible_columns() - 1),
                      static_cast<SHORT>(origin_.Y + rows.first + rows.count - 1)};
    WriteConsoleOutputW(output_, screen_.cells(), {pc::Video::kColumns, pc::Video::kRows},
                        {0, static_cast<SHORT>(rows.first)}, &region);
  }
}

void WindowsHost::PlaceCursor(const std::optional<hosting::ShownCursor>& cursor) {
  if (cursor) {
    const COORD at{static_cast<SHORT>(origin_.X + cursor->at.column), static_cast<SHORT>(origin_.Y + cursor->at.row)};
    if (!cursor_at_ || cursor_at_->X != at.X || cursor_at_->Y != at.Y) SetConsoleCursorPosition(output_, at);
    cursor_at_ = at;
  }
  // A hidden cursor keeps the size it had: only its visibility changes.
  const DWORD size = cursor ? CursorSize(*cursor) : (cursor_look_ ? cursor_look_->dwSize : 100);
  const CONSOLE_CURSOR_INFO look{size, cursor ? TRUE : FALSE};
  if (cursor_look_ && cursor_look_->dwSize == look.dwSize && cursor_look_->bVisible == look.bVisible) return;
  SetConsoleCursorInfo(output_, &look);
  cursor_look_ = look;
}

void WindowsHost::RingBells(int count) {
  if (count > 0) WriteControls(std::wstring(static_cast<std::size_t>(count), L'\a'));
}

void WindowsHost::Present(bool notice) {
  if (!screen_usable_ || !screen_source_) return;
  if (!gate_.open(*screen_source_)) return;  // the console is left alone
  if (!acquired_) Acquire();
  else FollowWindow();
  if (!screen_usable_) return;
  LoadPalette(screen_source_->video());
  const hosting::Frame frame = *gate_.Take(*screen_source_, window_, notice);
  screen_.Compose(frame);
  Draw();
  PlaceCursor(frame.cursor);
  RingBells(frame.bells);
}

void WindowsHost::ReadKeys(pc::Keyboard& keyboard) {
  std::array<INPUT_RECORD, 64> records{};
  for (;;) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(input_, &waiting)) throw pc::HostExit{};
    if (waiting == 0) return;
    DWORD read = 0;
    if (!ReadConsoleInputW(input_, records.data(), std::min<DWORD>(waiting, records.size()), &read))
      throw pc::HostExit{};
    for (DWORD i = 0; i < read; ++i) {
      const INPUT_RECORD& record = records[i];
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) resized_ = true;
      if (record.EventType != KEY_EVENT) continue;
      const std::optional<pc::KeyEvent> event = BiosEventOf(record.Event.KeyEvent);
      if (!event) continue;
      // A held key's repeats come as a count: each one is a key press to the BIOS.
      const WORD presses = std::max<WORD>(record.Event.KeyEvent.wRepeatCount, 1);
      for (WORD n = 0; n < presses; ++n) keyboard.Push(*event);
    }
  }
}

void WindowsHost::PumpKeys(pc::Keyboard& keyboard, Wait wait) {
  ServiceControlEvents(&keyboard);
  if (!keys_) {
    if (wait != Wait::kNo) Present();
    if (wait == Wait::kUntilKey) throw pc::HostExit{};  // no key can ever come
    return;
  }
  const hosting::KeyWait key_wait(wait, hosting::SteadyNow());
  for (;;) {
    ReadKeys(keyboard);
    ServiceControlEvents(&keyboard);
    // Each time round: what the program drew, then what a new window size changed.
    if (key_wait.presents()) Present();
    if (key_wait.over(hosting::SteadyNow(), keyboard.waiting() > 0)) return;
    const int timeout = hosting::TimeoutMs(key_wait.until(std::nullopt), hosting::SteadyNow());
    const std::array<HANDLE, 2> handles{input_, control_events::wake()};
    WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE,
                           timeout < 0 ? INFINITE : static_cast<DWORD>(timeout));
  }
}

// Whether a read of redirected input may keep the program waiting: a pipe that
// holds nothing, or one that cannot say (a peek that fails), may; a file or a
// device never keeps a reader waiting.
bool WindowsHost::ReadMayWait() const {
  if (GetFileType(stdin_) != FILE_TYPE_PIPE) return false;
  DWORD available = 0;
  return !PeekNamedPipe(stdin_, nullptr, 0, nullptr, &available, nullptr) || available == 0;
}

std::optional<std::uint8_t> WindowsHost::ReadStdinByte() {
  ServiceControlEvents(nullptr);
  // Input that never runs dry never waits: the screen still follows it now and then.
  if (throttle_.Due(hosting::SteadyNow(), ReadMayWait())) Present();
  for (;;) {
    // One byte at a time: the bytes after the program's last key are not its own.
    std::uint8_t byte = 0;
    DWORD read = 0;
    if (ReadFile(stdin_, &byte, 1, &read, nullptr)) {
      if (read == 0) return std::nullopt;  // the end of the input
      return byte;
    }
    if (GetLastError() != ERROR_OPERATION_ABORTED) return std::nullopt;  // a pipe's writer gone, or an error: its end
    ServiceControlEvents(nullptr);
  }
}

bool WindowsHost::WriteStdout(std::span<const std::uint8_t> bytes) {
  if (failed_output_.failed()) {
    failed_output_.Keep(bytes);  // all the program still writes here is its report of the failure
    return false;
  }
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 16));
    if (WriteFile(stdout_, bytes.data(), size, &written, nullptr)) {
      bytes = bytes.subspan(written);
      continue;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_OPERATION_ABORTED) {
      ServiceControlEvents(nullptr);
    } else if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA) {
      throw pc::HostExit{};  // the reader has gone: nobody is left to tell
    } else {
      failed_output_.Failed();
      return false;
    }
  }
  return true;
}

void WindowsHost::Finish() {
  if (finished_) return;
  finished_ = true;
  Present(/*notice=*/false);
  if (screen_usable_ && acquired_) {
    // The shell goes on where the machine's cursor is, inside the window.
    const pc::Position at = hosting::CursorToLeave(screen_source_->video(), window_);
    SetConsoleCursorPosition(output_, {static_cast<SHORT>(origin_.X + at.column), static_cast<SHORT>(origin_.Y + at.row)});
  }
  modes_.GiveBack();
  control_events::GivenBack();
  ShowReport();
}

// On the console in its own glyphs once its modes are the user's, or on standard
// error as the CP437 bytes the program wrote.
void WindowsHost::ShowReport() {
  const std::string& report = failed_output_.report();
  if (report.empty()) return;
  if (output_ != INVALID_HANDLE_VALUE) {
    const std::string utf8 = failed_output_.ForTerminal();
    std::wstring text(utf8.size(), L'\0');
    text.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), static_cast<int>(text.size()))));
    DWORD written = 0;
    if (WriteConsoleW(output_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) return;
  }
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
}

}  // namespace host
