/*
 * Checks the place a fatal report names, first formatted from given numbers, then taken from the
 * FatalError that real failures in several modules throw, each on a fresh machine.
 */
#include "app/fatal_report.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "app/start_up.h"
#include "console/console_stream.h"
#include "console/program_exit.h"
#include "console/text_screen.h"
#include "support/test_host.h"
#include "viewer/info_text.h"

namespace {

TEST(FatalReportTest, LinesAreExactlyTheReport) {
  EXPECT_EQ(app::FatalReportLines(52, {{3}, 57}),
            "\r\nBad file name or number in module QVXNFO   at address 0003:0039\r\n");
}

TEST(FatalReportTest, PlaceIsTheModuleNumberAndTheLineInHexadecimal) {
  EXPECT_EQ(app::ErrorPlace({{0x0003}, 0x2A}), "0003:002A");
  EXPECT_EQ(app::ErrorPlace({{0x00AB}, 0x1FFFF}), "00AB:FFFF");  // the offset keeps its four digits
}

// Every module that can fail, made to fail: the segment is the number it has always
// had, wherever the file lies and whatever the compiler calls its path.
TEST(FatalReportTest, EveryModuleReportsItsOwnNumber) {
  struct Case {
    const char* module;
    std::function<void(pc::Machine&)> fail;
    const char* segment;
  };
  const Case cases[] = {
      {"start-up",
       [](pc::Machine& machine) {
         // Named, so that it lives until the handler is called; a temporary would be gone by the
         // next statement.
         app::StartUp start_up(machine);
         (*machine.dos.GetVector(pc::interrupt_vector::kOverflow))({});
       },
       "0002"},
      {"console stream", [](pc::Machine& machine) { console::ConsoleStreams(machine).StreamWrite(9, "x"); }, "0003"},
      {"text screen", [](pc::Machine& machine) { console::TextScreen(machine, {}).Locate(26, 1); }, "0004"},
      {"info text",
       [](pc::Machine& machine) {
         testing_support::LeaveFreeMemory(machine.dos, 0);
         viewer::InfoText store(machine.dos, {});
       },
       "0006"},
  };
  std::set<std::string> segments;
  for (const Case& c : cases) {
    testing_support::TestMachine m;
    // Only a FatalError is caught here; another exception would leave the loop and skip the
    // remaining cases.
    try {
      c.fail(m.machine);
      ADD_FAILURE() << c.module << " did not fail";
    } catch (const console::FatalError& e) {
      const std::string place = app::ErrorPlace(e.where);
      EXPECT_EQ(place.substr(0, 4), c.segment) << c.module;
      // The line moves with edits to the module, so it need only be nonzero.
      EXPECT_NE(e.where.line, 0u) << c.module;
      // Catches a number entered twice in the table above, which the comparison with c.segment
      // would let through.
      EXPECT_TRUE(segments.insert(place.substr(0, 4)).second) << c.module << " shares its number";
    }
  }
}

}  // namespace
