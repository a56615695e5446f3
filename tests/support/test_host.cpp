/*
 * Feeds the program from scripted queues and captures its output, with switches that make writes
 * or memory fail.
 */
#include "support/test_host.h"

#include <new>

namespace testing_support {

std::optional<std::uint8_t> TestHost::ReadStdinByte() {
  if (stdin_bytes.empty()) return std::nullopt;
  const std::uint8_t byte = stdin_bytes.front();
  stdin_bytes.pop_front();
  return byte;
}

bool TestHost::WriteStdout(std::span<const std::uint8_t> bytes) {
  if (stdout_fails) {
    refused_stdout_bytes.append(bytes.begin(), bytes.end());
    return false;
  }
  stdout_bytes.append(bytes.begin(), bytes.end());
  return true;
}

void TestHost::PumpKeys(pc::Keyboard& keyboard, Wait wait) {
  // The count is raised before the test, so the first pump is 1 and the default of -1 does not
  // match.
  if (++pumps == out_of_memory_at_pump) throw std::bad_alloc();
  if (keys.empty()) {
    // Empty polls add up over the whole run; a key in between does not reset them.
    if (wait == Wait::kUntilKey || ++empty_polls_ > empty_polls_allowed) throw ScriptExhausted();
    return;
  }
  if (wait == Wait::kNo) return;  // keys in the script are typed when the program looks
  keyboard.Push(keys.front());
  keys.pop_front();
}

}  // namespace testing_support
