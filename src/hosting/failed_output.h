// Redirected output that failed takes nothing more, yet what the program writes
// there afterwards is its report of the failure: the report is kept, and shown at
// the end where a person sees it, on the terminal or on standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace hosting {

class FailedOutput {
 public:
  // Of what a failed output still gets, what is kept: a report is a few lines.
  static constexpr std::size_t kKeptMax = 4096;

  void Failed() { failed_ = true; }
  bool failed() const { return failed_; }
  void Keep(std::span<const std::uint8_t> bytes);

  // The report as the program wrote it: CP437 bytes with CR LF.
  const std::string& report() const { return report_; }
  // As UTF-8 for a terminal whose modes are the shell's again: CR LF kept.
  std::string ForTerminal() const;
  // As UTF-8 lines for standard error: LF alone ends a line there.
  std::string ForStandardError() const;

 private:
  std::string Utf8(bool keep_carriage_returns) const;

  bool failed_ = false;
  std::string report_;
};

}  // namespace hosting
