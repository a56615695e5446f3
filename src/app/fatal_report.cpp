/*
 * Builds the text of a fatal error report: a table search turns the number into its message, and
 * the failing place is added in hexadecimal.
 */
#include "app/fatal_report.h"

#include <cstdio>

namespace app {

namespace {
constexpr std::string_view kModuleName = "QVXNFO";
}  // namespace

std::string_view ErrorMessage(int number) {
  for (const auto& [n, message] : console::kErrorTable)
    if (static_cast<int>(n) == number) return message;
  return "Unprintable error";
}

std::string ErrorPlace(const console::SourcePlace& where) {
  char place[10];
  std::snprintf(place, sizeof place, "%04X:%04X", static_cast<unsigned>(where.module.number),
                static_cast<unsigned>(where.line) & 0xFFFF);
  return place;
}

std::string FatalReportLines(int number, const console::SourcePlace& where) {
  std::string module(kModuleName);
  module.resize(8, ' ');
  return "\r\n" + std::string(ErrorMessage(number)) + " in " + "module " + module + " at address " +
         ErrorPlace(where) + "\r\n";
}

}  // namespace app
