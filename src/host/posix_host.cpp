#include "host/posix_host.h"

#include <cerrno>
#include <unistd.h>

namespace host {

PosixHost::PosixHost() : stdin_is_terminal_(isatty(STDIN_FILENO) == 1), stdout_is_terminal_(isatty(STDOUT_FILENO) == 1) {}

void PosixHost::Attach(const pc::Machine& machine) { machine_ = &machine; }

std::optional<std::uint8_t> PosixHost::ReadStdinByte() {
  std::uint8_t byte = 0;
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    return std::nullopt;  // end of input, or an error treated as one
  }
}

void PosixHost::WriteStdout(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a closed output takes nothing more
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
}

void PosixHost::PumpKeys(pc::Keyboard&, Wait) {
  // No terminal is attached yet: no key is ever typed.
}

void PosixHost::Finish() {}

}  // namespace host
