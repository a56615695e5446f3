/*
 * Asks MeaningOf about a table of console control events, with the keys belonging to the program
 * and without: close, logoff and shutdown end the run either way, and a number outside the known
 * ones is kNotOurs in both.
 */
#include "host/windows/control_events.h"

#include <gtest/gtest.h>

namespace host::control_events {
namespace {

TEST(ControlEventsTest, CtrlCAndCtrlBreakAreKeysWhereKeysAreTheProgramsAndEndTheRunElsewhere) {
  struct Case {
    DWORD event;
    Meaning with_keys, without_keys;
  };
  const Case cases[] = {
      {CTRL_C_EVENT, Meaning::kCtrlCKey, Meaning::kEnd},
      {CTRL_BREAK_EVENT, Meaning::kBreakKey, Meaning::kEnd},
      {CTRL_CLOSE_EVENT, Meaning::kEnd, Meaning::kEnd},
      {CTRL_LOGOFF_EVENT, Meaning::kEnd, Meaning::kEnd},
      {CTRL_SHUTDOWN_EVENT, Meaning::kEnd, Meaning::kEnd},
      {7, Meaning::kNotOurs, Meaning::kNotOurs},  // none Windows sends today
  };
  for (const Case& c : cases) {
    // The event number names the failing row, since the whole table shares the two checks below.
    SCOPED_TRACE(c.event);
    EXPECT_EQ(MeaningOf(c.event, true), c.with_keys);
    EXPECT_EQ(MeaningOf(c.event, false), c.without_keys);
  }
}

}  // namespace
}  // namespace host::control_events
