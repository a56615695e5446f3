// How long one key check may wait, for every host: a check that found the buffer
// empty (the program polls in a loop) waits a bounded time and returns as soon as a
// key is in; a read waits until one is. The bound sets only how often an idle
// process wakes: input ends any wait at once.
#pragma once

#include <algorithm>
#include <optional>

#include "pc/host.h"
#include "hosting/clock.h"

namespace hosting {

class KeyWait {
 public:
  // Long enough that an idle run wakes twice a second at most, short enough that
  // the program's own loop still comes round now and then.
  static constexpr Duration kIdle{500};

  KeyWait(pc::Host::Wait wait, Instant now) : wait_(wait), deadline_(now + kIdle) {}

  // Whether the host returns to the program: a key is in the buffer, the check
  // takes only what has arrived, or its bounded wait is over.
  bool over(Instant now, bool key_in_buffer) const {
    if (key_in_buffer || wait_ == pc::Host::Wait::kNo) return true;
    return wait_ == pc::Host::Wait::kBriefly && now >= deadline_;
  }
  // Until when the host may wait for input, given the time the core next needs
  // waking (nullopt: no time of its own); nullopt: until input comes.
  std::optional<Instant> until(std::optional<Instant> wake) const {
    if (wait_ != pc::Host::Wait::kBriefly) return wake;
    return wake ? std::min(*wake, deadline_) : deadline_;
  }
  // Whether the host presents before waiting: not for a check that takes only what
  // has arrived.
  bool presents() const { return wait_ != pc::Host::Wait::kNo; }

 private:
  pc::Host::Wait wait_;
  Instant deadline_;
};

}  // namespace hosting
