// Time as the portable core takes it: milliseconds since a moment the host chooses
// and keeps for the run. The core never reads a clock; every rule about time is a
// rule about these values, so a test moves them as it likes.
#pragma once

#include <chrono>

namespace vt {

using Time = std::chrono::milliseconds;

}  // namespace vt
