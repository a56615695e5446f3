// The host on a POSIX system: handles 0 and 1 are the real standard input and output.
#pragma once

#include "pc/host.h"

namespace host {

class PosixHost : public pc::Host {
 public:
  PosixHost();

  void Attach(const pc::Machine& machine) override;
  bool StdinIsConsole() const override { return stdin_is_terminal_; }
  bool StdoutIsConsole() const override { return stdout_is_terminal_; }
  bool HasEnhancedKeyboard() const override { return true; }
  std::optional<std::uint8_t> ReadStdinByte() override;
  void WriteStdout(std::span<const std::uint8_t> bytes) override;
  void PumpKeys(pc::Keyboard& keyboard, Wait wait) override;

  // The end of the run: whatever the terminal needs to be the user's again.
  void Finish();

 private:
  const pc::Machine* machine_ = nullptr;
  bool stdin_is_terminal_;
  bool stdout_is_terminal_;
};

}  // namespace host
