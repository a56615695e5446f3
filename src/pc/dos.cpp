/*
 * Answers interrupt 21h requests from a table of twenty handles, each holding a device and its
 * information word. The constructor fills handles 0 to 4, Open adds reserved devices from 5 up,
 * and Write and Read switch on the device to reach the console driver, the keyboard or the host's
 * standard streams. Open, Close, Write and SetDeviceInformation ask the conditions object for a
 * refusal before they act. Failures that pass through Refuse are also remembered for
 * ExtendedError.
 */
#include "pc/dos.h"

#include <algorithm>
#include <cctype>

#include "pc/console_driver.h"
#include "pc/host.h"
#include "pc/keyboard.h"

namespace pc {

namespace {
constexpr std::uint16_t kConsoleInformation = device_info::kCharacterDevice | 0x0040 | 0x0010 |
                                              device_info::kConsoleOutput | device_info::kConsoleInput;
// Lacks the character-device bit, so SetDeviceInformation refuses a redirected stream.
constexpr std::uint16_t kFileOnDriveC = 0x0002;
constexpr int kFirstFreeHandle = 5;

std::string UpperCased(std::string_view text) {
  std::string upper(text);
  // toupper is undefined for negative values other than EOF, hence the cast through unsigned char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}
}  // namespace

Dos::Dos(Host& host, ConsoleDriver& con, Keyboard& keyboard) : host_(host), con_(con), keyboard_(keyboard) {
  handles_[0] = host.StdinIsConsole() ? OpenFile{Device::kConsole, kConsoleInformation}
                                      : OpenFile{Device::kStdin, kFileOnDriveC};
  handles_[1] = host.StdoutIsConsole() ? OpenFile{Device::kConsole, kConsoleInformation}
                                       : OpenFile{Device::kStdout, kFileOnDriveC};
  // Handle 2 stays on the console even when the host redirects standard output.
  handles_[2] = {Device::kConsole, kConsoleInformation};
  handles_[3] = {Device::kAux, InformationFor(Device::kAux)};
  handles_[4] = {Device::kPrinter, InformationFor(Device::kPrinter)};
}

std::uint16_t Dos::InformationFor(Device device) const {
  switch (device) {
    case Device::kConsole:
      return kConsoleInformation;
    case Device::kNull:
      return device_info::kCharacterDevice | 0x0040 | device_info::kNullDevice;
    case Device::kAux:
    case Device::kPrinter:
      return device_info::kCharacterDevice | 0x0040;
    default:
      return kFileOnDriveC;
  }
}

DosResult<std::string> Dos::CurrentDirectory(std::uint8_t drive) const {
  if (conditions_->CurrentDirectoryFails()) return {{}, DosError::kInvalidDrive};
  // 0 means the current drive and 1 is A:, while directories_ counts from 0: drive 3 reads index
  // 2, which is C:.
  const int index = drive == 0 ? current_drive_ : drive - 1;
  if (index < 0 || index >= static_cast<int>(directories_.size())) return {{}, DosError::kInvalidDrive};
  return {directories_[index]};
}

// Also makes the drive current. Here 0 is A:, unlike in CurrentDirectory, and the drive must be
// below 26. The path is stored as given, so the caller leaves off the outer backslashes.
void Dos::ChangeDirectory(std::uint8_t drive, std::string directory) {
  current_drive_ = drive;
  directories_[drive] = std::move(directory);
}

std::optional<Dos::Device> Dos::ReservedDevice(std::string_view path) {
  // Only the last path component counts: "C:\TEMP\nul.dat" is cut to "nul.dat", then "nul", and
  // matches NUL.
  const auto name_start = path.find_last_of("\\/:");
  std::string_view name = name_start == std::string_view::npos ? path : path.substr(name_start + 1);
  name = name.substr(0, name.find('.'));  // "CON.TXT" is the console too
  const std::string upper = UpperCased(name);
  if (upper == "CON") return Device::kConsole;
  if (upper == "NUL" || upper == "CLOCK$") return Device::kNull;
  if (upper == "AUX" || upper == "COM1" || upper == "COM2" || upper == "COM3" || upper == "COM4")
    return Device::kAux;
  if (upper == "PRN" || upper == "LPT1" || upper == "LPT2" || upper == "LPT3") return Device::kPrinter;
  return std::nullopt;
}

bool Dos::IsOpen(std::uint16_t handle) const {
  return handle < kMaxHandles && handles_[handle].device != Device::kNone;
}

DosResult<std::uint16_t> Dos::Refuse(DosError error) {
  extended_error_ = error;
  return {0, error};
}

DosResult<std::uint16_t> Dos::Open(std::string_view path, std::uint8_t access_mode) {
  if (const auto refused = conditions_->OpenRefusal()) {
    auto refusal = Refuse(*refused);
    // Changes only what ExtendedError reports; the caller still gets the refusal's own code,
    // already copied into `refusal`.
    if (const DosError extended = conditions_->ExtendedErrorAfterOpen(); extended != DosError::kNone)
      extended_error_ = extended;
    return refusal;
  }
  // The low three bits select read, write or both (0 to 2); the higher bits are ignored.
  if ((access_mode & 0x07) > 2) return Refuse(DosError::kInvalidAccessCode);
  const auto device = ReservedDevice(path);
  if (!device) return Refuse(DosError::kFileNotFound);  // this machine has no disk files
  // The lowest free handle from 5 up wins, so a closed standard handle is not given out again.
  for (int h = kFirstFreeHandle; h < kMaxHandles; ++h) {
    if (handles_[h].device == Device::kNone) {
      handles_[h] = {*device, InformationFor(*device)};
      return {static_cast<std::uint16_t>(h)};
    }
  }
  return Refuse(DosError::kTooManyOpenFiles);
}

DosError Dos::Close(std::uint16_t handle) {
  if (!IsOpen(handle)) return Refuse(DosError::kInvalidHandle).error;
  if (const auto refused = conditions_->CloseRefusal()) return Refuse(*refused).error;
  handles_[handle] = {};
  return DosError::kNone;
}

void Dos::ToConsole(std::uint8_t byte, bool raw) {
  if (!raw && byte == '\t') {  // cooked output expands tabs to DOS's own stops
    // Writes at least one space: from column 3 it writes five and stops at 8, and from column 8 it
    // writes eight. The count follows the bytes sent, not the video cursor.
    do {
      con_.Write(' ');
    } while (++cooked_column_ % 8 != 0);
    return;
  }
  con_.Write(byte);
  if (byte == '\r') {
    cooked_column_ = 0;
  } else if (byte == '\b') {
    cooked_column_ = std::max(cooked_column_ - 1, 0);
  } else if (byte >= 0x20) {
    ++cooked_column_;
  }
}

DosResult<std::uint16_t> Dos::Write(std::uint16_t handle, std::span<const std::uint8_t> bytes) {
  ++write_requests_;
  if (!IsOpen(handle)) return Refuse(DosError::kInvalidHandle);
  if (const auto refused = conditions_->WriteRefusal()) return Refuse(*refused);
  if (const auto device_error = conditions_->WriteDeviceError()) {
    // The handler runs before Refuse, so the general failure is the code left for ExtendedError.
    // An empty vector is skipped.
    if (const auto& handler = vectors_[interrupt_vector::kCriticalError]) (*handler)(*device_error);
    return Refuse(DosError::kGeneralFailure);  // the handler answered "fail"
  }
  if (conditions_->WriteTakesNothing()) return {0};
  const OpenFile& file = handles_[handle];
  switch (file.device) {
    case Device::kConsole:
      for (std::uint8_t byte : bytes) ToConsole(byte, (file.information & device_info::kRaw) != 0);
      break;
    case Device::kStdout:
      if (!host_.WriteStdout(bytes)) return Refuse(DosError::kWriteFault);
      break;
    case Device::kStdin:
      return Refuse(DosError::kAccessDenied);
    default:  // nothing is attached to the serial and printer ports
      break;
  }
  return {static_cast<std::uint16_t>(bytes.size())};
}

DosResult<std::uint16_t> Dos::Read(std::uint16_t handle, std::span<std::uint8_t> buffer) {
  if (!IsOpen(handle)) return Refuse(DosError::kInvalidHandle);
  std::uint16_t count = 0;
  switch (handles_[handle].device) {
    case Device::kStdin:
      // Fills the whole buffer unless the host runs out of bytes first; a short count is therefore
      // the end of input.
      while (count < buffer.size()) {
        const auto byte = host_.ReadStdinByte();
        if (!byte) break;
        buffer[count++] = *byte;
      }
      break;
    case Device::kConsole:
      // One keystroke per call, whatever the buffer's size.
      if (!buffer.empty()) buffer[count++] = keyboard_.ReadKeystroke(KeyboardServices::kStandard).character;
      break;
    default:
      break;
  }
  return {count};
}

DosResult<std::uint16_t> Dos::GetDeviceInformation(std::uint16_t handle) const {
  // This const method returns the error without recording it, so ExtendedError keeps its earlier
  // code.
  if (!IsOpen(handle)) return {0, DosError::kInvalidHandle};
  return {handles_[handle].information};
}

DosError Dos::SetDeviceInformation(std::uint16_t handle, std::uint16_t information) {
  if (!IsOpen(handle)) return Refuse(DosError::kInvalidHandle).error;
  if (const auto refused = conditions_->SetDeviceInformationRefusal()) return Refuse(*refused).error;
  std::uint16_t& current = handles_[handle].information;
  if ((current & device_info::kCharacterDevice) == 0 || (information & 0xFF00) != 0)
    return Refuse(DosError::kAccessDenied).error;
  // Replaces the whole low byte, so a caller changing one bit must start from the word it read:
  // the console's 0x00D3 becomes 0x00F3 with kRaw added. The character-device bit cannot be
  // cleared.
  current = (current & 0xFF00) | (information & 0x00FF) | device_info::kCharacterDevice;
  return DosError::kNone;
}

void Dos::DirectConsoleOutput(std::uint8_t byte) {
  if (handles_[kStdout].device == Device::kConsole) {
    ToConsole(byte, /*raw=*/true);
  } else if (handles_[kStdout].device == Device::kStdout) {
    host_.WriteStdout(std::span(&byte, 1));  // 06h reports nothing back
  }
}

std::uint8_t Dos::FlushAndReadWithoutEcho() {
  // Keys the host already holds must reach the buffer before the flush, or they would survive it
  // and answer the read.
  host_.PumpKeys(keyboard_, Host::Wait::kNo);
  keyboard_.Flush();
  return keyboard_.ReadKeystroke(KeyboardServices::kStandard).character;
}

bool Dos::Allocate(std::size_t bytes) {
  // Checked before subtracting because the unsigned count would wrap round to a huge value.
  if (bytes > free_memory_) return false;
  free_memory_ -= bytes;
  return true;
}

// Nothing tracks blocks, so the caller must give back exactly the size it allocated.
void Dos::Free(std::size_t bytes) { free_memory_ += bytes; }

int Dos::open_handles() const {
  return static_cast<int>(std::count_if(handles_.begin(), handles_.end(),
                                        [](const OpenFile& f) { return f.device != Device::kNone; }));
}

}  // namespace pc
