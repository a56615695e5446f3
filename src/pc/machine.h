// The PC the program runs on: display, console driver, keyboard and DOS, wired to
// a host that stands for the real world. Deterministic; it does no I/O of its own.
#pragma once

#include <cstdint>

#include "pc/console_driver.h"
#include "pc/dos.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/video.h"

namespace pc {

// Model bytes at F000:FFFE, as the BIOS says which PC it is.
inline constexpr std::uint8_t kModelXt = 0xFE;
inline constexpr std::uint8_t kModelAt = 0xFC;  // the models after it count down from here

struct Machine {
  explicit Machine(Host& host)
      : host(host), keyboard(host, host.HasEnhancedKeyboard()), dos(host, con, keyboard) {
    host.Attach(HostView(video, con));
  }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Host& host;
  Video video;
  ConsoleDriver con{video};
  Keyboard keyboard;
  Dos dos;
  std::uint8_t model_byte = kModelAt;  // read once at start; tests set others
};

}  // namespace pc
