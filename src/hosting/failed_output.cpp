/*
 * Collects bytes up to a fixed cap and converts them to UTF-8 only when asked, so the stored
 * report stays raw.
 */
#include "hosting/failed_output.h"

#include <algorithm>

#include "hosting/glyphs.h"

namespace hosting {

void FailedOutput::Keep(std::span<const std::uint8_t> bytes) {
  // Cannot wrap below zero: only this append grows the report, and it stops at kKeptMax, dropping
  // the rest.
  const std::size_t room = kKeptMax - report_.size();
  report_.append(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), room)));
}

std::string FailedOutput::ForTerminal() const { return Utf8(true); }
std::string FailedOutput::ForStandardError() const { return Utf8(false); }

std::string FailedOutput::Utf8(bool keep_carriage_returns) const {
  std::string text;
  for (const char byte : report_) {
    const auto code = static_cast<std::uint8_t>(byte);
    if (code == '\r' && !keep_carriage_returns) continue;
    if (code < 0x80) {
      text += byte;
    } else {
      text += kUtf8Glyphs[code].view();
    }
  }
  return text;
}

}  // namespace hosting
