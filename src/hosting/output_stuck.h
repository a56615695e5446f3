// A person's way out while the program cannot read their keys: once a write to
// redirected output has taken nothing for kAfter, the keys typed meanwhile are read,
// and a Ctrl+C among them ends the run. A pipe that a reader empties now and then
// never keeps a write waiting this long.
#pragma once

#include "hosting/clock.h"

namespace hosting {

class OutputStuck {
 public:
  static constexpr Duration kAfter{1000};

  // A write began to wait at `since`.
  explicit OutputStuck(Instant since) : stuck_at_(since + kAfter) {}

  bool stuck(Instant now) const { return now >= stuck_at_; }
  // When it will be stuck, for the wait until then.
  Instant stuck_at() const { return stuck_at_; }

 private:
  Instant stuck_at_;
};

}  // namespace hosting
