// What the program does before its first screen and gives back at its end: the
// version check, the state recorded at start (whether handles 0 and 1 are the
// console, the break setting, the vectors), break checking switched off, and the
// divide-error, overflow and critical-error interrupts taken over.
#pragma once

#include <optional>
#include <string_view>

#include "console/standard_handles.h"
#include "pc/machine.h"

namespace app {

// Writes text with DOS's direct console output, that is to standard output.
void WriteDirect(pc::Dos& dos, std::string_view text);

// The exit code to return at once when DOS is too old to run on; nothing otherwise.
std::optional<int> CheckVersion(pc::Machine& machine);

class StartUp {
 public:
  // Records the start state, switches break checking off, takes over the vectors.
  explicit StartUp(pc::Machine& machine);
  // Gives back the vectors and the break setting found at start.
  void GiveBack();

  const console::StandardHandles& standard_handles() const { return standard_handles_; }

 private:
  pc::Machine& machine_;
  const console::StandardHandles standard_handles_;  // asked here once for the whole run
  const bool break_checking_;                // the setting found at start
  pc::InterruptHandler divide_error_;        // the handlers found at start
  pc::InterruptHandler overflow_;
  pc::InterruptHandler critical_error_;
};

}  // namespace app
