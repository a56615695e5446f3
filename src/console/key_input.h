// The program's only input: one look at the keyboard per call, never waiting, the key
// returned as a key string — empty, one character byte, or NUL and a scan code. With
// standard input redirected, one byte of it per call instead.
#pragma once

#include <string>
#include <string_view>

#include "console/standard_handles.h"
#include "pc/machine.h"

namespace console {

// 0, 1 or 2 bytes; compared by exact equality (std::string's ==).
using KeyString = std::string;

// "a" to "z" become "A" to "Z"; every other byte, scan codes included, stays.
KeyString UpperCase(std::string_view s);

class KeyInput {
 public:
  // Keys come from the keyboard or from redirected input as the start-up found
  // handle 0; the keyboard services are settled here, once.
  KeyInput(pc::Machine& machine, const StandardHandles& handles);

  KeyString PollKey();

  bool redirected() const { return redirected_; }

 private:
  KeyString PollKeyboard();
  KeyString ReadRedirectedByte();

  pc::Machine& machine_;
  const bool redirected_;                  // standard input is not the console
  const pc::KeyboardServices services_;    // standard or enhanced interrupt 16h services
};

}  // namespace console
