// The DOS a test makes refuse: the machine's DOS takes its conditions from this
// stand-in, whose fields the test sets. Unset means "works", as on the machine's own.
#pragma once

#include <optional>

#include "pc/dos.h"

namespace testing_support {

struct DosFaults : pc::DosConditions {
  pc::DosVersion version{};
  bool current_directory_fails = false;
  std::optional<pc::DosError> open;                 // 3Dh refuses with this code
  pc::DosError extended_error = pc::DosError::kNone;  // what 59h reports after a refused open
  std::optional<pc::DosError> set_device_information;
  std::optional<pc::DosError> write;                // 40h refuses
  bool write_takes_nothing = false;                 // 40h succeeds but takes no byte
  std::optional<pc::CriticalError> write_critical;  // 40h meets a device error (interrupt 24h)
  std::optional<pc::DosError> close;

  pc::DosVersion Version() const override { return version; }
  bool CurrentDirectoryFails() const override { return current_directory_fails; }
  std::optional<pc::DosError> OpenRefusal() const override { return open; }
  pc::DosError ExtendedErrorAfterOpen() const override { return extended_error; }
  std::optional<pc::DosError> SetDeviceInformationRefusal() const override { return set_device_information; }
  std::optional<pc::DosError> WriteRefusal() const override { return write; }
  std::optional<pc::CriticalError> WriteDeviceError() const override { return write_critical; }
  bool WriteTakesNothing() const override { return write_takes_nothing; }
  std::optional<pc::DosError> CloseRefusal() const override { return close; }
};

}  // namespace testing_support
