#include "app/fatal_report.h"

#include <array>
#include <cstdio>
#include <utility>

namespace app {

namespace {
constexpr std::array<std::pair<int, std::string_view>, 18> kMessages = {{
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {11, "Division by zero"},
    {14, "Out of string space"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {27, "Out of paper"},
    {52, "Bad file name or number"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {75, "Path/File access error"},
    {76, "Path not found"},
}};

constexpr std::string_view kModuleName = "QVXNFO";
}  // namespace

std::string_view ErrorMessage(int number) {
  for (const auto& [n, message] : kMessages)
    if (n == number) return message;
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
