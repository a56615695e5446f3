#include "support/test_host.h"

namespace testing_support {

std::optional<std::uint8_t> TestHost::ReadStdinByte() {
  if (stdin_bytes.empty()) return std::nullopt;
  const std::uint8_t byte = stdin_bytes.front();
  stdin_bytes.pop_front();
  return byte;
}

void TestHost::WriteStdout(std::span<const std::uint8_t> bytes) { stdout_bytes.append(bytes.begin(), bytes.end()); }

void TestHost::PumpKeys(pc::Keyboard& keyboard, Wait wait) {
  ++pumps;
  if (keys.empty()) {
    if (wait == Wait::kUntilKey || ++empty_polls_ > empty_polls_allowed) throw ScriptExhausted();
    return;
  }
  if (wait == Wait::kNo) return;  // keys in the script are typed when the program looks
  keyboard.Push(keys.front());
  keys.pop_front();
}

}  // namespace testing_support
