// Time as every host and the core take it: instants on the steady clock and the
// spans between them, to the millisecond. They are two types, so that adding two
// instants does not compile. The core never reads a clock; every rule about time is
// a rule about these values, so a test moves them as it likes.
#pragma once

#include <chrono>
#include <optional>

namespace hosting {

using Duration = std::chrono::milliseconds;
using Instant = std::chrono::time_point<std::chrono::steady_clock, Duration>;

// The clock every host reads: steady, so that a change of the wall clock moves no
// bound. The core itself never calls it.
inline Instant SteadyNow() { return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now()); }

// Milliseconds from `now` to `until`, rounded up, for a system call's timeout; 0
// once it has passed, -1 for no limit.
inline int TimeoutMs(std::optional<Instant> until, Instant now) {
  if (!until) return -1;
  return static_cast<int>(std::max<Duration::rep>((*until - now).count(), 0));
}

}  // namespace hosting
