// A host for tests: scripted keys and standard input, captured standard output, no
// terminal. The program runs on a real machine on top of it.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>

#include "pc/dos.h"
#include "support/dos_faults.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace testing_support {

// Thrown when the program waits for a key the script does not have: a test that
// forgot its Escape fails instead of hanging.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the key script ran out while the program waited") {}
};

class TestHost : public pc::Host {
 public:
  bool stdin_is_console = true;
  bool stdout_is_console = true;
  bool enhanced_keyboard = true;
  std::deque<pc::KeyEvent> keys;     // typed one at a time, each when the program looks
  std::deque<std::uint8_t> stdin_bytes;  // redirected input; its end follows the last byte
  std::string stdout_bytes;          // what reached redirected standard output
  bool stdout_fails = false;         // every write to redirected standard output fails
  std::string refused_stdout_bytes;  // what such writes carried
  int out_of_memory_at_pump = -1;    // this pump (counted from 1) runs out of the computer's memory
  int empty_polls_allowed = 10000;   // polls that find nothing before the script counts as exhausted
  int pumps = 0;

  void Attach(const pc::HostView&) override {}
  bool StdinIsConsole() const override { return stdin_is_console; }
  bool StdoutIsConsole() const override { return stdout_is_console; }
  bool HasEnhancedKeyboard() const override { return enhanced_keyboard; }
  std::optional<std::uint8_t> ReadStdinByte() override;
  bool WriteStdout(std::span<const std::uint8_t> bytes) override;
  void PumpKeys(pc::Keyboard& keyboard, Wait wait) override;
  void Finish() override {}  // nothing to present, nothing to give back

  void Type(std::uint8_t character, std::uint8_t scan) { keys.push_back({character, scan}); }
  void Input(std::string_view bytes) { stdin_bytes.insert(stdin_bytes.end(), bytes.begin(), bytes.end()); }

 private:
  int empty_polls_ = 0;
};

// Takes all but `bytes` of the machine's free memory, as a program resident before
// this one would: the next allocations meet the memory that is left.
inline void LeaveFreeMemory(pc::Dos& dos, std::size_t bytes) {
  if (dos.free_memory() > bytes) dos.Allocate(dos.free_memory() - bytes);
}

// A machine on a test host, ready for a test to build the program on; its DOS
// refuses what `faults` says.
struct TestMachine {
  TestMachine() { machine.dos.SetConditions(faults); }
  TestMachine(const TestMachine&) = delete;
  TestMachine& operator=(const TestMachine&) = delete;

  TestHost host;
  DosFaults faults;
  pc::Machine machine{host};
};

}  // namespace testing_support
