#include "host/windows/windows_port.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <string>

#include "host/windows/control_events.h"
#include "pc/host.h"

namespace host {

namespace {
// Of a write, what one WriteFile is handed at most.
constexpr std::size_t kWriteChunk = 1 << 16;

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetFileType(handle) == FILE_TYPE_CHAR &&
         GetConsoleMode(handle, &mode);
}

HANDLE OpenConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                     nullptr);
}

bool Signalled(HANDLE handle) { return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0; }
}  // namespace

WindowsPort::WindowsPort(HANDLE standard_input, HANDLE standard_output)
    : stdin_(standard_input),
      stdout_(standard_output),
      stdin_type_(GetFileType(standard_input)),
      stdout_type_(GetFileType(standard_output)),
      input_transfer_(standard_input, Transfer::Direction::kRead),
      output_transfer_(standard_output, Transfer::Direction::kWrite) {
  stdin_is_console_ = IsConsole(stdin_);
  stdout_is_console_ = IsConsole(stdout_);
  input_ = OpenConsole(L"CONIN$");
  output_ = OpenConsole(L"CONOUT$");
  modes_.Record(input_, output_);
  // Keys are read from the console only where they are the program's input.
  keys_ = stdin_is_console_ && input_ != INVALID_HANDLE_VALUE && modes_.ReadKeys();
  control_events::Install(modes_, keys_);
}

WindowsPort::~WindowsPort() {
  if (!given_back_) GiveBack();
  if (input_ != INVALID_HANDLE_VALUE) CloseHandle(input_);
  if (output_ != INVALID_HANDLE_VALUE) CloseHandle(output_);
}

hosting::Instant WindowsPort::Now() const { return hosting::SteadyNow(); }

hosting::Port::Ready WindowsPort::Wait(Ready wanted, std::optional<hosting::Instant> until) {
  // An event is taken before what is ready, as the POSIX port does.
  if (control_events::pending()) return {};
  // What needs no wait, nor a system call: a transfer that is over or can be made at once.
  const Ready now{.display = false, .input = wanted.input && InputReady(), .output = wanted.output && OutputReady()};
  if (now.any() && !wanted.display) return now;
  const bool look = now.any() || (until && *until <= Now());
  const bool keys = wanted.display && keys_;
  // The wake first: what it says comes before the rest.
  std::array<HANDLE, 4> handles{control_events::wake()};
  DWORD count = 1;
  if (keys) handles[count++] = input_;
  if (wanted.input && !now.input && !look) {
    StartInputRead();
    if (input_transfer_.over()) return {.input = true};  // the bytes came meanwhile: read at once
    handles[count++] = input_transfer_.done_event();
  }
  if (wanted.output && !now.output) handles[count++] = output_transfer_.done_event();
  if (count == 1 && wanted.display && !until && !look) throw pc::HostExit{};  // no key can ever come
  const int timeout = look ? 0 : hosting::TimeoutMs(until, Now());
  const DWORD woke = WaitForMultipleObjects(count, handles.data(), FALSE, timeout < 0 ? INFINITE : static_cast<DWORD>(timeout));
  if (woke == WAIT_OBJECT_0) return {};  // an event: TakeEvents has it
  return {.display = keys && Signalled(input_),
          .input = wanted.input && InputReady(),
          .output = wanted.output && OutputReady()};
}

hosting::Port::Events WindowsPort::TakeEvents() {
  return {.end_signal = control_events::EndRequested() ? SIGINT : 0};
}

// A read that is over, or one that would not wait: a disk file, a pipe that holds
// bytes or whose writer has gone (the read says so at once).
bool WindowsPort::InputReady() {
  if (input_transfer_.busy()) return input_transfer_.over();
  return InputHoldsBytes();
}

// What a peek saw is there until read: only this process reads the pipe's bytes.
bool WindowsPort::InputHoldsBytes() {
  if (stdin_type_ != FILE_TYPE_PIPE) return stdin_type_ == FILE_TYPE_DISK;
  if (input_seen_ > 0) return true;
  if (!PeekNamedPipe(stdin_, nullptr, 0, nullptr, &input_seen_, nullptr)) return GetLastError() == ERROR_BROKEN_PIPE;
  return input_seen_ > 0;
}

// One byte at a time: the bytes after the program's last key are not its own.
void WindowsPort::StartInputRead() {
  if (!input_transfer_.busy()) input_transfer_.StartRead(1, !InputHoldsBytes());
}

hosting::Port::Read WindowsPort::ReadInput(std::uint8_t& byte) {
  StartInputRead();
  if (!input_transfer_.over()) return Read::kNothingYet;
  const Transfer::Outcome outcome = input_transfer_.Take();
  if (outcome.ok && outcome.count == 1) {
    if (input_seen_ > 0) --input_seen_;
    byte = input_transfer_.bytes()[0];
    return Read::kByte;
  }
  return Read::kEnd;  // the end of the input, a pipe's writer gone, or an error taken as it
}

std::optional<std::size_t> WindowsPort::WriteOutput(std::span<const std::uint8_t> bytes) {
  if (!output_transfer_.busy())
    output_transfer_.StartWrite(bytes.first(std::min(bytes.size(), kWriteChunk)), stdout_type_ == FILE_TYPE_PIPE);
  if (!output_transfer_.over()) return 0;  // under way: the loop waits for it
  const Transfer::Outcome outcome = output_transfer_.Take();
  if (outcome.ok) return outcome.count;
  if (outcome.error == ERROR_BROKEN_PIPE || outcome.error == ERROR_NO_DATA)
    throw pc::HostExit{};  // the reader has gone: nobody is left to tell
  return std::nullopt;
}

void WindowsPort::WriteStandardError(std::string_view text) {
  std::string lines;
  for (const char c : text) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
}

void WindowsPort::GiveBack() {
  given_back_ = true;
  modes_.GiveBack();
  control_events::GivenBack();
}

}  // namespace host
