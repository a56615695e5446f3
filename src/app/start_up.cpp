#include "app/start_up.h"

#include <array>
#include <string_view>

#include "console/program_exit.h"

namespace app {

namespace {
using console::ErrorNumber;
namespace vectors = pc::interrupt_vector;

constexpr console::Module kModule = console::module::kStartUp;

// What a device error reported through interrupt 24h becomes, by the driver's code.
ErrorNumber FromCriticalError(const pc::CriticalError& error) {
  switch (error.code) {
    case 0x00:  // write-protected
      return ErrorNumber::kPermissionDenied;
    case 0x01:  // unknown unit
      return ErrorNumber::kDeviceUnavailable;
    case 0x02:  // not ready: a printer or port timing out, or a drive without a disk
      return error.character_device ? ErrorNumber::kDeviceTimeout : ErrorNumber::kDiskNotReady;
    case 0x04:  // data error
    case 0x06:  // seek error
    case 0x07:  // unknown media
    case 0x08:  // sector not found
      return ErrorNumber::kDiskMediaError;
    case 0x09:  // printer out of paper
      return ErrorNumber::kOutOfPaper;
    case 0x0B:  // read fault
      return ErrorNumber::kDeviceIoError;
    default:  // unknown command, bad request, write fault, general failure
      return ErrorNumber::kDeviceFault;
  }
}

pc::InterruptHandler Handler(std::function<void(const pc::CriticalError&)> body) {
  return std::make_shared<const std::function<void(const pc::CriticalError&)>>(std::move(body));
}
}  // namespace

void WriteDirect(pc::Dos& dos, std::string_view text) {
  for (char c : text) dos.DirectConsoleOutput(static_cast<std::uint8_t>(c));
}

std::optional<int> CheckVersion(pc::Machine& machine) {
  const pc::DosVersion version = machine.dos.Version();
  if (version.major < 2) return 1;
  if (version.major == 2 && version.minor < 10) {
    WriteDirect(machine.dos, "\r\nRequires DOS 2.10 or later\r\n");
    return 1;
  }
  return std::nullopt;
}

StartUp::StartUp(pc::Machine& machine)
    : machine_(machine),
      standard_handles_(console::StandardHandles::Of(machine.dos)),
      break_checking_(machine.dos.BreakChecking()),
      divide_error_(machine.dos.GetVector(vectors::kDivideError)),
      overflow_(machine.dos.GetVector(vectors::kOverflow)),
      critical_error_(machine.dos.GetVector(vectors::kCriticalError)) {
  machine.dos.SetBreakChecking(false);
  machine.dos.SetVector(vectors::kDivideError, Handler([](const pc::CriticalError&) {
                          console::Fail(ErrorNumber::kDivisionByZero, kModule);
                        }));
  machine.dos.SetVector(vectors::kOverflow,
                        Handler([](const pc::CriticalError&) { console::Fail(ErrorNumber::kOverflow, kModule); }));
  machine.dos.SetVector(vectors::kCriticalError,
                        Handler([](const pc::CriticalError& e) { console::Fail(FromCriticalError(e), kModule); }));
}

void StartUp::GiveBack() {
  machine_.dos.SetVector(vectors::kDivideError, divide_error_);
  machine_.dos.SetVector(vectors::kOverflow, overflow_);
  machine_.dos.SetVector(vectors::kCriticalError, critical_error_);
  machine_.dos.SetBreakChecking(break_checking_);
}

}  // namespace app
