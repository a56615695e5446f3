/*
 * Checks the rules by which a wait for a key ends. A KeyWait is built from the kind of wait and
 * the moment it began, then asked whether it is over, until when to sleep, and whether it presents
 * the screen. The test passes in the times, so the rows need no real waiting.
 */
#include "hosting/key_wait.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/simulated_link.h"

namespace hosting {
namespace {

using namespace std::chrono_literals;
using pc::Host;

TEST(KeyWaitTest, EachKindEndsAtItsBoundOrWithAKeyAndWakesForTheCore) {
  struct Case {
    const char* name;
    Host::Wait wait;
    Duration at;                    // since the check began
    bool key_in;                    // a key is in the buffer then
    std::optional<Duration> wake;   // when the core next needs waking
    bool over;
    std::optional<Duration> until;  // the wait's end; nullopt: until input comes
  };
  // The earlier of the bound and the core's wake ends the sleep: with a wake at 30 ms the sleep
  // ends there though the check is not over, and with one 100 ms after kIdle it ends at kIdle. A
  // kUntilKey wait has no bound, so without a wake it has no end.
  const Case cases[] = {
      {"a look returns at once", Host::Wait::kNo, 0ms, false, std::nullopt, true, std::nullopt},
      {"a look's wait is the core's own", Host::Wait::kNo, 0ms, false, 30ms, true, 30ms},
      {"a check before its bound", Host::Wait::kBriefly, KeyWait::kIdle - 1ms, false, std::nullopt, false, KeyWait::kIdle},
      {"a check at its bound", Host::Wait::kBriefly, KeyWait::kIdle, false, std::nullopt, true, KeyWait::kIdle},
      {"a check after its bound", Host::Wait::kBriefly, KeyWait::kIdle + 1ms, false, std::nullopt, true, KeyWait::kIdle},
      {"a check with a key in", Host::Wait::kBriefly, 0ms, true, std::nullopt, true, KeyWait::kIdle},
      {"a check wakes for the core first", Host::Wait::kBriefly, 0ms, false, 30ms, false, 30ms},
      {"the core later than the bound", Host::Wait::kBriefly, 0ms, false, KeyWait::kIdle + 100ms, false, KeyWait::kIdle},
      {"a read long after any bound", Host::Wait::kUntilKey, 10s, false, std::nullopt, false, std::nullopt},
      {"a read with a key in", Host::Wait::kUntilKey, 0ms, true, std::nullopt, true, std::nullopt},
      {"a read wakes for the core", Host::Wait::kUntilKey, 0ms, false, 30ms, false, 30ms},
  };
  // Later than the run's own start, so a bound counted from the wrong moment would show.
  const Instant began = testing_support::kRunStart + 1000ms;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KeyWait key_wait(c.wait, began);
    EXPECT_EQ(key_wait.over(began + c.at, c.key_in), c.over);
    // An empty offset stays empty, for no wake or no end, and must not become `began` itself.
    const std::optional<Instant> wake = c.wake ? std::optional(began + *c.wake) : std::nullopt;
    const std::optional<Instant> until = c.until ? std::optional(began + *c.until) : std::nullopt;
    EXPECT_EQ(key_wait.until(wake), until);
    EXPECT_EQ(key_wait.presents(), c.wait != Host::Wait::kNo);  // a look presents nothing
  }
}

}  // namespace
}  // namespace hosting
