// Runs a program in this same console and records, in files of a folder, the
// console's input and output modes, its cursor's look and its palette before and
// after it (before.txt, after.txt) and the program's exit code (rc.txt). The same
// lines before and after mean the program gave the console back. While it runs, a
// file named ctrl-break put in the folder is taken away and Ctrl+Break typed, as the
// key record a console gives for it: wine's console on a terminal has no such key.
// Usage: console_run FOLDER PROGRAM. Not a test; the run under wine uses it.
#include <cstdio>
#include <string>
#include <windows.h>

namespace {

HANDLE OpenConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                     nullptr);
}

std::string ConsoleState() {
  const HANDLE input = OpenConsole(L"CONIN$");
  const HANDLE output = OpenConsole(L"CONOUT$");
  DWORD input_mode = 0, output_mode = 0;
  if (!GetConsoleMode(input, &input_mode) || !GetConsoleMode(output, &output_mode)) return "no console\n";
  CONSOLE_CURSOR_INFO cursor{};
  GetConsoleCursorInfo(output, &cursor);
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  GetConsoleScreenBufferInfoEx(output, &info);
  char line[64];
  std::snprintf(line, sizeof line, "input mode %04lx\noutput mode %04lx\n", input_mode, output_mode);
  std::string state = line;
  std::snprintf(line, sizeof line, "cursor %lu %s\nattributes %04x\npalette", cursor.dwSize,
                cursor.bVisible ? "shown" : "hidden", info.wAttributes);
  state += line;
  for (COLORREF colour : info.ColorTable) {
    std::snprintf(line, sizeof line, " %06lx", colour);
    state += line;
  }
  CloseHandle(input);
  CloseHandle(output);
  return state + "\n";
}

void WriteFileText(const std::wstring& path, const std::string& text) {
  if (FILE* file = _wfopen(path.c_str(), L"wb")) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
}

void TypeCtrlBreak() {
  const HANDLE input = OpenConsole(L"CONIN$");
  INPUT_RECORD records[2]{};
  for (int i = 0; i < 2; ++i) {
    records[i].EventType = KEY_EVENT;
    KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
    key.bKeyDown = i == 0;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = VK_CANCEL;
    key.wVirtualScanCode = 0x46;
    key.uChar.UnicodeChar = 0x03;
    key.dwControlKeyState = LEFT_CTRL_PRESSED | ENHANCED_KEY;
  }
  DWORD written = 0;
  WriteConsoleInputW(input, records, 2, &written);
  CloseHandle(input);
}

// Ctrl+C is the program's key; wine sends it as a control event to every process in
// the console, and this one is to outlive it.
BOOL WINAPI KeepRunning(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: console_run FOLDER PROGRAM\n", stderr);
    return 2;
  }
  const std::wstring folder = argv[1];
  SetConsoleCtrlHandler(KeepRunning, TRUE);
  WriteFileText(folder + L"\\before.txt", ConsoleState());
  std::wstring command = L"\"" + std::wstring(argv[2]) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "cannot run the program: error %lu\n", GetLastError());
    return 2;
  }
  const std::wstring ctrl_break = folder + L"\\ctrl-break";
  while (WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) {
    if (DeleteFileW(ctrl_break.c_str())) TypeCtrlBreak();
  }
  DWORD exit_code = 0;
  GetExitCodeProcess(process.hProcess, &exit_code);
  WriteFileText(folder + L"\\after.txt", ConsoleState());
  WriteFileText(folder + L"\\rc.txt", "rc=" + std::to_string(exit_code) + "\n");
  return 0;
}
