/*
 * Checks what becomes of text a program writes after its output has failed: once Failed is called,
 * FailedOutput keeps it piece by piece, then gives it back in one form for a terminal and another
 * for standard error.
 */
#include "hosting/failed_output.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hosting {
namespace {

// A view, not a copy, so the text must outlive the span.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(FailedOutputTest, TheReportIsKeptWithinItsBoundAndShownAsEachPlaceTakesIt) {
  struct Case {
    const char* name;
    std::vector<std::string> written;  // what the program wrote after the failure, write by write
    std::string terminal;              // the report as a terminal is given it
    std::string standard_error;        // and as standard error is
  };
  const std::string kept_max(FailedOutput::kKeptMax, 'a');
  // Both forms turn code page 437 into UTF-8, as 82h into C3h A9h, but standard error gets LF
  // where the terminal gets CR LF, even when the pair came in two writes. In the last row kKeptMax
  // - 1 bytes leave room for one more, so b is kept and c and d are dropped.
  const Case cases[] = {
      {"nothing written", {}, "", ""},
      {"a report's lines", {"\r\nDevice I/O error in module QVXNFO\r\n"}, "\r\nDevice I/O error in module QVXNFO\r\n",
       "\nDevice I/O error in module QVXNFO\n"},
      {"in pieces", {"\r\nDevice", " I/O error\r", "\n"}, "\r\nDevice I/O error\r\n", "\nDevice I/O error\n"},
      {"the PC's own characters", {"\x82t\xE9 \xDB\r\n"}, "\xC3\xA9t\xCE\x98 \xE2\x96\x88\r\n", "\xC3\xA9t\xCE\x98 \xE2\x96\x88\n"},
      {"no more than a report's worth", {std::string(FailedOutput::kKeptMax - 1, 'a'), "bc", "d"}, kept_max.substr(1) + "b",
       kept_max.substr(1) + "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FailedOutput output;
    EXPECT_FALSE(output.failed());
    output.Failed();
    EXPECT_TRUE(output.failed());
    for (const std::string& write : c.written) output.Keep(Bytes(write));
    EXPECT_EQ(output.ForTerminal(), c.terminal);
    EXPECT_EQ(output.ForStandardError(), c.standard_error);
  }
}

}  // namespace
}  // namespace hosting
