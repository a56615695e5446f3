// qvxnfo: the program, on its machine, on the Windows console.
#include <optional>
#include <windows.h>

#include "app/program.h"
#include "host/windows/console_display.h"
#include "host/windows/windows_port.h"
#include "hosting/loop.h"
#include "pc/machine.h"

// Builds port, optional display, loop and machine in that order, each resting on those before it,
// so destruction runs in reverse and the port goes last.
int main() {
  host::WindowsPort port(GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE));
  std::optional<host::ConsoleDisplay> console;
  if (port.console_open()) console.emplace(port.console());
  // A null display where the port has no console open.
  hosting::Loop host(port, console ? &*console : nullptr, port.stdin_is_console(), port.stdout_is_console());
  pc::Machine machine(host);
  try {
    const int exit_code = app::RunQvxnfo(machine);
    host.Finish();
    return exit_code;
  } catch (const pc::HostExit& exit) {
    host.Finish();
    // HostExit without a signal, as when the output pipe's reader has gone, gives kExitCode.
    return exit.signal != 0 ? static_cast<int>(host::WindowsPort::kEndedByConsoleEvent) : pc::HostExit::kExitCode;
  }
}
