// Redirected input that never runs dry never makes the program wait, so the screen
// would never be brought up to date: a host presents before such a read now and
// then, and always where the read may wait.
#pragma once

#include "hosting/clock.h"

namespace hosting {

class FrameThrottle {
 public:
  // A person watching sees a screen at most this old; more often would cost a
  // frame's bytes for every few keys of a fast pipe.
  static constexpr Duration kInterval{50};

  // Whether to present before the next read; `read_may_wait`: the read may block
  // (or the host cannot tell), so what stands now is what a person sees meanwhile.
  bool Due(Instant now, bool read_may_wait) {
    if (!read_may_wait && now < next_) return false;
    next_ = now + kInterval;
    return true;
  }

 private:
  Instant next_{Instant::min()};
};

}  // namespace hosting
