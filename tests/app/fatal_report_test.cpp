#include "app/fatal_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "console/program_exit.h"

namespace {

TEST(FatalReportTest, LinesAreExactlyTheReport) {
  const std::string lines = app::FatalReportLines(52, console::SourcePlace::Here());
  EXPECT_TRUE(std::regex_match(lines, std::regex("\r\nBad file name or number in module QVXNFO   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n")))
      << lines;
}

TEST(FatalReportTest, EveryNumberHasItsMessageAndOthersAreUnprintable) {
  EXPECT_EQ(app::ErrorMessage(5), "Illegal function call");
  EXPECT_EQ(app::ErrorMessage(72), "Disk-media error");
  EXPECT_EQ(app::ErrorMessage(75), "Path/File access error");
  for (int n : {0, 1, 8, 53, 77, 255, -1}) EXPECT_EQ(app::ErrorMessage(n), "Unprintable error") << n;
}

TEST(FatalReportTest, PlaceNamesTheModuleAndLine) {
  const std::string here = app::ErrorPlace(console::SourcePlace::Here());
  EXPECT_EQ(here.substr(0, 5), "0000:");  // a test file is no module of the program
  try {
    console::Fail(console::ErrorNumber::kOverflow);
  } catch (const console::FatalError& e) {
    char expected[10];
    std::snprintf(expected, sizeof expected, "0000:%04X", static_cast<unsigned>(e.where.line));
    EXPECT_EQ(app::ErrorPlace(e.where), expected);
  }
}

}  // namespace
