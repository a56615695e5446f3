// MS-DOS as the program sees it through interrupt 21h: a handle table with the
// standard devices, open by name (reserved device names resolve in any directory),
// device information, write, read, close, the current drive and directory, the
// version, the break flag, extended errors, direct console I/O, memory and the
// interrupt vectors. Tests make any service refuse through its DosConditions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class ConsoleDriver;
class Host;
class Keyboard;

// DOS error codes, as AX returns them with the carry flag set.
enum class DosError : std::uint16_t {
  kNone = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInsufficientMemory = 8,
  kInvalidAccessCode = 12,
  kInvalidDrive = 15,
  kWriteFault = 29,
  kReadFault = 30,
  kGeneralFailure = 31,
  kSharingViolation = 32,
  kLockViolation = 33,
};

// A service's answer: a value, or the error it refused with.
template <typename T>
struct DosResult {
  T value{};
  DosError error = DosError::kNone;
  bool ok() const { return error == DosError::kNone; }
};

struct DosVersion {
  int major = 5;
  int minor = 0;
};

// Device information word (IOCTL 4400h) bits.
namespace device_info {
inline constexpr std::uint16_t kConsoleInput = 0x0001;
inline constexpr std::uint16_t kConsoleOutput = 0x0002;
inline constexpr std::uint16_t kNullDevice = 0x0004;
inline constexpr std::uint16_t kRaw = 0x0020;
inline constexpr std::uint16_t kCharacterDevice = 0x0080;
}  // namespace device_info

// Interrupt vectors (35h / 25h) that a program takes over: the processor's divide
// error and overflow traps, and the one DOS calls when a device fails.
namespace interrupt_vector {
inline constexpr std::uint8_t kDivideError = 0x00;
inline constexpr std::uint8_t kOverflow = 0x04;
inline constexpr std::uint8_t kCriticalError = 0x24;
}  // namespace interrupt_vector

// What a critical-error handler (interrupt 24h) is told: AH bit 7 set for a
// character device, and the driver's error code from DI.
struct CriticalError {
  bool character_device = false;
  std::uint8_t code = 0;
};

// An interrupt handler. Vectors compare by identity, so a test can tell that the
// handlers found at start are the ones in place at the end.
using InterruptHandler = std::shared_ptr<const std::function<void(const CriticalError&)>>;

// What the DOS below the program is like: its version, and what its drives and
// devices refuse. Each service that can fail asks before it does its work. The
// machine's own DOS is version 5.0 and meets no refusal; a test puts a stand-in in
// its place that refuses what the test asks for (tests/support/dos_faults.h), so
// that the faults are the test's state and not the machine's.
class DosConditions {
 public:
  virtual ~DosConditions() = default;
  virtual DosVersion Version() const { return {}; }
  virtual bool CurrentDirectoryFails() const { return false; }
  // 3Dh refuses with this code.
  virtual std::optional<DosError> OpenRefusal() const { return std::nullopt; }
  // What 59h reports after a refused open; kNone: the refusal's own code.
  virtual DosError ExtendedErrorAfterOpen() const { return DosError::kNone; }
  virtual std::optional<DosError> SetDeviceInformationRefusal() const { return std::nullopt; }
  // 40h refuses with this code.
  virtual std::optional<DosError> WriteRefusal() const { return std::nullopt; }
  // 40h meets a device error, which DOS hands to interrupt 24h.
  virtual std::optional<CriticalError> WriteDeviceError() const { return std::nullopt; }
  // 40h succeeds but takes no byte.
  virtual bool WriteTakesNothing() const { return false; }
  virtual std::optional<DosError> CloseRefusal() const { return std::nullopt; }
};

class Dos {
 public:
  static constexpr int kMaxHandles = 20;
  static constexpr std::uint16_t kStdin = 0;
  static constexpr std::uint16_t kStdout = 1;

  Dos(Host& host, ConsoleDriver& con, Keyboard& keyboard);

  // The DOS below takes these conditions from now on; `conditions` must outlive it.
  void SetConditions(const DosConditions& conditions) { conditions_ = &conditions; }

  // 30h get version.
  DosVersion Version() const { return conditions_->Version(); }
  // 33h get / set extended break checking.
  bool BreakChecking() const { return break_checking_; }
  void SetBreakChecking(bool on) { break_checking_ = on; }

  // 19h current drive (0 = A:); 47h current directory of a drive (1 = A:), as DOS
  // gives it: from the root, without leading or trailing backslash.
  std::uint8_t CurrentDrive() const { return current_drive_; }
  DosResult<std::string> CurrentDirectory(std::uint8_t drive) const;
  void ChangeDirectory(std::uint8_t drive, std::string directory);

  // 3Dh open an existing file; only devices exist on this machine.
  DosResult<std::uint16_t> Open(std::string_view path, std::uint8_t access_mode);
  // 3Eh close handle.
  DosError Close(std::uint16_t handle);
  // 40h write to handle; the count taken.
  DosResult<std::uint16_t> Write(std::uint16_t handle, std::span<const std::uint8_t> bytes);
  // 3Fh read from handle; 0 bytes read is the end of input.
  DosResult<std::uint16_t> Read(std::uint16_t handle, std::span<std::uint8_t> buffer);
  // IOCTL 4400h / 4401h.
  DosResult<std::uint16_t> GetDeviceInformation(std::uint16_t handle) const;
  DosError SetDeviceInformation(std::uint16_t handle, std::uint16_t information);
  // 59h get extended error: the code behind the last refusal.
  DosError ExtendedError() const { return extended_error_; }

  // 06h direct console output: one byte to standard output, no checks.
  void DirectConsoleOutput(std::uint8_t byte);
  // 0Ch with 07h: flush the keyboard buffer, then read a character without echo.
  std::uint8_t FlushAndReadWithoutEcho();

  // 48h / 49h memory, counted in bytes; what is free is what the program may still
  // allocate.
  bool Allocate(std::size_t bytes);
  void Free(std::size_t bytes);
  std::size_t free_memory() const { return free_memory_; }

  // 35h get / 25h set interrupt vector.
  InterruptHandler GetVector(std::uint8_t number) const { return vectors_[number]; }
  void SetVector(std::uint8_t number, InterruptHandler handler) { vectors_[number] = std::move(handler); }

  int open_handles() const;
  int write_requests() const { return write_requests_; }  // 40h calls served so far

 private:
  enum class Device { kNone, kConsole, kStdin, kStdout, kNull, kAux, kPrinter };
  struct OpenFile {
    Device device = Device::kNone;
    std::uint16_t information = 0;
  };

  static std::optional<Device> ReservedDevice(std::string_view path);
  std::uint16_t InformationFor(Device device) const;
  bool IsOpen(std::uint16_t handle) const;
  DosResult<std::uint16_t> Refuse(DosError error);
  void ToConsole(std::uint8_t byte, bool raw);

  static inline const DosConditions kOwnConditions{};

  const DosConditions* conditions_ = &kOwnConditions;
  Host& host_;
  ConsoleDriver& con_;
  Keyboard& keyboard_;
  std::array<OpenFile, kMaxHandles> handles_{};
  std::array<InterruptHandler, 256> vectors_{};
  std::uint8_t current_drive_ = 2;  // C:
  std::array<std::string, 26> directories_{};
  bool break_checking_ = false;
  DosError extended_error_ = DosError::kNone;
  int cooked_column_ = 0;  // DOS's own column count, for tab stops in cooked output
  int write_requests_ = 0;
  std::size_t free_memory_ = 560 * 1024;
};

}  // namespace pc
