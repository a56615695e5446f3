/*
 * Opens the console device under a channel number, writes text to it one byte at a time and closes
 * what is open at the end. A table keyed by channel holds the handle, the device flags and at most
 * one held-back byte of each stream, and writing and closing both work from it. A channel must be
 * opened before it is written to; failures leave as numbered errors through Fail.
 */
#include "console/console_stream.h"

#include <cctype>
#include <utility>

#include "console/program_exit.h"

namespace console {

namespace {
constexpr Module kModule = module::kConsoleStream;
constexpr std::string_view kDeviceName = "CON";
constexpr std::uint8_t kWriteOnlyCompatibility = 0x01;
constexpr std::uint8_t kEndOfFile = 0x1A;  // never sent: it would end the output
// These 144 bytes are allocated at each open and freed at each close, so both must use the same
// figure.
constexpr std::size_t kStreamRecordBytes = sizeof(std::uint16_t) * 8 + 128;
}  // namespace

// Drive 2 with directory DOS gives C:\DOS\CON; an empty directory gives C:\CON, without a doubled
// backslash.
std::string ConsoleStreams::CompletedName(std::string_view name) const {
  const pc::Dos& dos = machine_.dos;
  const std::uint8_t drive = dos.CurrentDrive();
  const auto directory = dos.CurrentDirectory(0);
  if (!directory.ok()) Fail(ErrorNumber::kDeviceUnavailable, kModule);
  std::string path;
  path += static_cast<char>('A' + drive);
  path += ":\\";
  if (!directory.value.empty()) path += directory.value + "\\";
  for (char c : name) path += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return path;
}

std::uint16_t ConsoleStreams::OpenHandle(const std::string& path) {
  pc::Dos& dos = machine_.dos;
  const auto opened = dos.Open(path, kWriteOnlyCompatibility);
  switch (opened.error) {
    case pc::DosError::kNone:
      return opened.value;
    case pc::DosError::kPathNotFound:
      Fail(ErrorNumber::kPathNotFound, kModule);
    case pc::DosError::kAccessDenied: {
      // The extended error is asked for only from DOS 3 on; under an older version a denied access
      // becomes kPathFileAccessError.
      const bool lock_or_share = dos.Version().major >= 3 && (dos.ExtendedError() == pc::DosError::kSharingViolation ||
                                                              dos.ExtendedError() == pc::DosError::kLockViolation);
      Fail(lock_or_share ? ErrorNumber::kPermissionDenied : ErrorNumber::kPathFileAccessError, kModule);
    }
    default:
      Fail(ErrorNumber::kTooManyFiles, kModule);
  }
}

void ConsoleStreams::OpenConsoleStream(int channel) {
  // The path is built before the channel is checked, so an unreadable directory is reported ahead
  // of a bad channel number.
  const std::string path = CompletedName(kDeviceName);
  if (channel < 1 || channel > 255) Fail(ErrorNumber::kBadFileNameOrNumber, kModule);
  if (is_open(channel)) Fail(ErrorNumber::kFileAlreadyOpen, kModule);
  const std::uint16_t handle = OpenHandle(path);
  if (!machine_.dos.Allocate(kStreamRecordBytes)) Fail(ErrorNumber::kOutOfMemory, kModule);
  // The entry is made only once handle and memory are obtained; from here CloseAllStreams finds
  // the stream even if a device call below fails.
  ConsoleStream& stream = streams_[channel];
  stream.handle = handle;

  const auto info = machine_.dos.GetDeviceInformation(handle);
  if (!info.ok()) Fail(ErrorNumber::kDeviceIoError, kModule);
  stream.character_device = (info.value & pc::device_info::kCharacterDevice) != 0;
  stream.console_output = (info.value & pc::device_info::kConsoleOutput) != 0;
  if (stream.character_device) {
    // Raw mode: DOS hands every byte to the driver unchanged and looks at no keys.
    const std::uint16_t raw = (info.value & 0x00FF) | pc::device_info::kRaw;
    if (machine_.dos.SetDeviceInformation(handle, raw) != pc::DosError::kNone)
      Fail(ErrorNumber::kDeviceIoError, kModule);
  }
}

ConsoleStreams::ConsoleStream& ConsoleStreams::Stream(int channel) {
  const auto found = streams_.find(channel);
  if (found == streams_.end()) Fail(ErrorNumber::kBadFileNameOrNumber, kModule);
  return found->second;
}

void ConsoleStreams::StreamWriteLine(int channel, std::string_view text) {
  ConsoleStream& stream = Stream(channel);
  WriteHoldingLastBack(stream, text);
  WriteHoldingLastBack(stream, "\r\n");
  // The held byte is taken out before it is written, so a failed write does not leave it to be
  // sent again.
  if (stream.pending) WriteByte(stream, *std::exchange(stream.pending, std::nullopt));
}

void ConsoleStreams::StreamWrite(int channel, std::string_view text) {
  ConsoleStream& stream = Stream(channel);
  WriteHoldingLastBack(stream, text);
  if (stream.pending) WriteByte(stream, *std::exchange(stream.pending, std::nullopt));
}

// Each byte goes out only when the next one arrives, and the caller sends the last. A line "AB"
// holds A, writes A and holds B; the line end then pushes out B and CR, and StreamWriteLine sends
// LF.
void ConsoleStreams::WriteHoldingLastBack(ConsoleStream& stream, std::string_view bytes) {
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == kEndOfFile) continue;
    if (stream.pending) WriteByte(stream, *stream.pending);
    stream.pending = byte;
  }
}

void ConsoleStreams::WriteByte(ConsoleStream& stream, std::uint8_t byte) {
  const auto written = machine_.dos.Write(stream.handle, std::span(&byte, 1));
  if (!written.ok()) Fail(ErrorNumber::kDeviceIoError, kModule);
  // The console may report one byte short; that byte is simply not shown.
  if (written.value < 1 && !stream.console_output) Fail(ErrorNumber::kDeviceIoError, kModule);
}

void ConsoleStreams::CloseAllStreams() {
  // A failed close leaves the remaining streams in the table, and another call carries on with
  // them.
  while (!streams_.empty()) {
    // The stream leaves the table first, so a refused close is reported only once.
    const auto node = streams_.extract(streams_.begin());
    machine_.dos.Free(kStreamRecordBytes);
    if (machine_.dos.Close(node.mapped().handle) != pc::DosError::kNone) Fail(ErrorNumber::kDeviceIoError, kModule);
  }
}

}  // namespace console
