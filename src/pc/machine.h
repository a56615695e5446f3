// The PC the program runs on: display, console driver, keyboard and DOS, wired to
// a host that stands for the real world. Deterministic; it does no I/O of its own.
#pragma once

#include "pc/console_driver.h"
#include "pc/dos.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/video.h"

namespace pc {

struct Machine {
  explicit Machine(Host& host)
      : host(host), keyboard(host, host.HasEnhancedKeyboard()), dos(host, con, keyboard) {
    host.Attach(*this);
  }
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Host& host;
  Video video;
  ConsoleDriver con{video};
  Keyboard keyboard;
  Dos dos;
};

}  // namespace pc
