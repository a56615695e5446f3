// Time as the portable core takes it: milliseconds since a moment the host chooses
// and keeps for the run. The core never reads a clock; every rule about time is a
// rule about these values, so a test moves them as it likes.
#pragma once

#include <chrono>

namespace vt {

using Time = std::chrono::milliseconds;

// The clock every host reads: steady, so that a change of the wall clock moves no
// bound. The core itself never calls it.
inline Time SteadyNow() {
  return std::chrono::duration_cast<Time>(std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace vt
