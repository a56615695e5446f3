// Whether a DOS handle is the console: a character device with the console-input or
// console-output attribute. Everything else counts as redirected.
#pragma once

#include <cstdint>

#include "pc/dos.h"

namespace console {

inline bool IsConsole(const pc::Dos& dos, std::uint16_t handle) {
  const auto info = dos.GetDeviceInformation(handle);
  if (!info.ok() || (info.value & pc::device_info::kCharacterDevice) == 0) return false;
  return (info.value & (pc::device_info::kConsoleInput | pc::device_info::kConsoleOutput)) != 0;
}

}  // namespace console
