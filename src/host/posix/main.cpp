// qvxnfo: the program, on its machine, on this computer.
#include <new>
#include <optional>
#include <string_view>
#include <unistd.h>

#include "app/program.h"
#include "host/posix/memory_reserve.h"
#include "host/posix/posix_port.h"
#include "host/posix/signals.h"
#include "host/posix/standard_descriptors.h"
#include "hosting/loop.h"
#include "pc/machine.h"
#include "vt/terminal_display.h"

namespace {

int Run() {
  host::PosixPort port;
  std::optional<vt::TerminalDisplay> terminal;
  if (port.terminal_open()) terminal.emplace(port, port.found(), port.Now());
  hosting::Loop host(port, terminal ? &*terminal : nullptr, port.stdin_is_terminal(), port.stdout_is_terminal());
  pc::Machine machine(host);
  try {
    const int exit_code = app::RunQvxnfo(machine);
    host.Finish();
    return exit_code;
  } catch (const pc::HostExit& exit) {
    host.Finish();
    if (exit.signal != 0) host::signals::TakeDefaultAction(exit.signal);
    return pc::HostExit::kExitCode;
  }
}

// "qvxnfo: why" on standard error, with nothing that needs memory.
void Say(std::string_view why) {
  for (const std::string_view part : {std::string_view("qvxnfo: "), why, std::string_view("\n")}) {
    [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, part.data(), part.size());
  }
}

}  // namespace

int main() {
  host::StandInForClosedStandardDescriptors();
  if (!host::KeepMemoryInReserve()) {
    Say("Out of memory");
    return 1;
  }
  // What ends the run before the program runs on its machine, with the terminal
  // untouched or given back by the host as it goes.
  try {
    return Run();
  } catch (const host::StartRefused& refused) {
    Say(refused.reason);
  } catch (const pc::HostExit& exit) {
    if (exit.signal != 0) host::signals::TakeDefaultAction(exit.signal);
  } catch (const std::bad_alloc&) {
    Say("Out of memory");
  }
  return 1;
}
