#include "hosting/frame_throttle.h"

#include <gtest/gtest.h>

#include "support/simulated_link.h"

namespace hosting {
namespace {

using namespace std::chrono_literals;

TEST(FrameThrottleTest, AFrameAtMostEachIntervalAndBeforeEveryReadThatMayWait) {
  // One throttle asked before each read, in this order.
  struct Step {
    Duration at;
    bool read_may_wait;
    bool due;
  };
  const Step steps[] = {
      {0ms, false, true},                                          // the first read: nothing presented yet
      {10ms, false, false},                                        // input that keeps coming
      {FrameThrottle::kInterval - 1ms, false, false},
      {FrameThrottle::kInterval, false, true},                     // the interval since the last frame
      {FrameThrottle::kInterval + 10ms, true, true},               // a read that may wait: always
      {2 * FrameThrottle::kInterval + 9ms, false, false},          // counted from that frame
      {2 * FrameThrottle::kInterval + 10ms, false, true},
  };
  FrameThrottle throttle;
  for (const Step& step : steps)
    EXPECT_EQ(throttle.Due(testing_support::kRunStart + step.at, step.read_may_wait), step.due)
        << "at " << step.at.count() << " ms" << (step.read_may_wait ? ", the read may wait" : "");
}

}  // namespace
}  // namespace hosting
