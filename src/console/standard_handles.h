// Whether handles 0 and 1 are the console, asked once at start and handed to the
// operations that depend on it. A handle is the console when it is a character
// device with the console-input or console-output attribute; everything else counts
// as redirected.
#pragma once

#include <cstdint>

#include "pc/dos.h"

namespace console {

struct StandardHandles {
  bool input_is_console = true;   // else PollKey reads handle 0 byte by byte
  bool output_is_console = true;  // else PrintLine goes to handle 1

  static StandardHandles Of(const pc::Dos& dos) {
    return {IsConsole(dos, pc::Dos::kStdin), IsConsole(dos, pc::Dos::kStdout)};
  }

 private:
  static bool IsConsole(const pc::Dos& dos, std::uint16_t handle) {
    const auto info = dos.GetDeviceInformation(handle);
    if (!info.ok() || (info.value & pc::device_info::kCharacterDevice) == 0) return false;
    return (info.value & (pc::device_info::kConsoleInput | pc::device_info::kConsoleOutput)) != 0;
  }
};

}  // namespace console
