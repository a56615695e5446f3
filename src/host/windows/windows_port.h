// What the loop (hosting/loop.h) asks of Windows: the console opened apart from
// handles 0 and 1, its keys read as records where they are the program's, handles 0
// and 1 read and written as the real standard input and output, the control events,
// waits with WaitForMultipleObjects, and the console given back on every way out.
// It decides nothing of its own.
//
// What the loop's calls cannot be here, and what the port does instead:
//   - Windows has no wait for a pipe to be ready. A read of handle 0 that may wait,
//     or a write of handle 1 to a pipe, is made on a thread of its own
//     (host/windows/transfer.h), and the wait is for it to be over; so a write to a
//     pipe nobody reads leaves the loop free to read the keys, and Ctrl+C or
//     Ctrl+Break ends the run as on POSIX. A look at input asks the pipe what it
//     holds (PeekNamedPipe; wine cannot say for a Unix pipe, so there every byte is
//     read on that thread). WriteOutput returns 0 while its write is under way, and
//     the bytes it is handed next must begin with those, as the loop hands them
//     again until they are taken.
//   - The console has no job control: no stop or continue comes, and Stop and Resume
//     are never asked for.
//   - A window's new size comes among the console's input records: the display reads
//     it there, not as an event of the port's.
//   - Ctrl+C, where keys are the program's, may come as a control event rather than
//     a key record (wine sends only that), and Ctrl+Break always does: the display
//     takes them as the keys they are. Where the program reads no keys of the
//     console's, both are an event that ends the run.
//   - A wait with no limit for the console's keys where it gives none (standard input
//     is not the console) ends the run, as a read of a keyboard that is not there:
//     nothing but an event could end that wait.
//   - Text for standard error ends its lines with CR LF, as Windows text does.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <windows.h>

#include "host/windows/console_modes.h"
#include "host/windows/transfer.h"
#include "hosting/port.h"

namespace host {

// What the console's display is given to draw on and read from.
struct Console {
  HANDLE keys = INVALID_HANDLE_VALUE;    // its input, where its keys are the program's
  HANDLE screen = INVALID_HANDLE_VALUE;  // its output
  ConsoleModes* modes = nullptr;         // for the palette
};

class WindowsPort : public hosting::Port {
 public:
  // What Windows' own handler of a console event ends a process with; the entry
  // ends with it when a HostExit names a signal.
  static constexpr unsigned kEndedByConsoleEvent = 0xC000013Au;  // STATUS_CONTROL_C_EXIT

  // `standard_input` and `standard_output`: handles 0 and 1.
  WindowsPort(HANDLE standard_input, HANDLE standard_output);
  WindowsPort(const WindowsPort&) = delete;
  WindowsPort& operator=(const WindowsPort&) = delete;
  // Where GiveBack never ran, gives back what needs no frame: modes, cursor, pen, palette.
  ~WindowsPort() override;

  // Whether there is a console to draw on.
  bool console_open() const { return output_ != INVALID_HANDLE_VALUE; }
  Console console() { return {keys_ ? input_ : INVALID_HANDLE_VALUE, output_, &modes_}; }
  bool stdin_is_console() const { return stdin_is_console_; }
  bool stdout_is_console() const { return stdout_is_console_; }

  // hosting::Port
  hosting::Instant Now() const override;
  // Throws pc::HostExit where it waits for keys that cannot come (see above).
  Ready Wait(Ready wanted, std::optional<hosting::Instant> until) override;
  Events TakeEvents() override;
  void Stop(int) override {}
  void Resume() override {}
  Read ReadInput(std::uint8_t& byte) override;
  // Throws pc::HostExit (no signal) where the pipe's reader has gone.
  std::optional<std::size_t> WriteOutput(std::span<const std::uint8_t> bytes) override;
  void WriteStandardError(std::string_view text) override;
  void GiveBack() override;

 private:
  bool InputReady();
  bool InputHoldsBytes();
  void StartInputRead();
  bool OutputReady() const { return !output_transfer_.busy() || output_transfer_.over(); }

  HANDLE stdin_;
  HANDLE stdout_;
  // What may keep the program waiting: a read of a pipe or a device (a serial line)
  // until bytes come, a write to a pipe until its reader takes them. A disk file
  // never does, nor a write to a device, which takes what it is given.
  DWORD stdin_type_;
  DWORD stdout_type_;
  bool stdin_is_console_ = false;
  bool stdout_is_console_ = false;
  HANDLE input_ = INVALID_HANDLE_VALUE;   // CONIN$: the console's keys, whatever handle 0 is
  HANDLE output_ = INVALID_HANDLE_VALUE;  // CONOUT$: the console's screen, whatever handle 1 is
  bool keys_ = false;                     // keys come from the console in the key reading mode
  ConsoleModes modes_;
  DWORD input_seen_ = 0;  // of a pipe's bytes, how many the last peek saw that are not read yet
  Transfer input_transfer_;
  Transfer output_transfer_;
  bool given_back_ = false;
};

}  // namespace host
