// The console as the program found it — the input and output modes, the cursor, the
// attribute text is written in, and the palette — and the input mode keys are read in. Given back exactly, once, by
// whichever thread ends the run: main, the console's control handler, the crash
// filter.
#pragma once

#include <array>
#include <atomic>
#include <windows.h>

namespace host {

using Palette = std::array<COLORREF, 16>;

// The found input mode with keys read as records: no processed input (Ctrl+C is a
// key), no line editing or echo, no VT sequences, no mouse; size changes reported.
DWORD KeyReadingMode(DWORD found);

class ConsoleModes {
 public:
  ConsoleModes() = default;
  ConsoleModes(const ConsoleModes&) = delete;
  ConsoleModes& operator=(const ConsoleModes&) = delete;

  // Records what the console's `input` and `output` (either may be
  // INVALID_HANDLE_VALUE) are set to now.
  void Record(HANDLE input, HANDLE output);
  // Keys as records on the input, for the rest of the run.
  bool ReadKeys();
  // `palette` in place of the user's for the rest of the run.
  void LoadPalette(const Palette& palette);

  // The modes, the cursor, the text attribute and the palette as found. Any thread; only the first call
  // does anything.
  void GiveBack();

  const CONSOLE_CURSOR_INFO& cursor() const { return cursor_; }

 private:
  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE output_ = INVALID_HANDLE_VALUE;
  bool has_input_mode_ = false;
  bool has_output_ = false;
  bool has_palette_ = false;     // the user's palette was read
  DWORD input_mode_ = 0;
  DWORD output_mode_ = 0;
  CONSOLE_CURSOR_INFO cursor_{25, TRUE};
  bool has_attribute_ = false;
  WORD attribute_ = 0;           // what the shell writes in: its pen
  Palette palette_{};
  std::atomic<bool> palette_loaded_{false};
  std::atomic<bool> given_back_{false};
};

}  // namespace host
