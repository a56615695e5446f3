// qvxnfo: the program, on its machine, on the Windows console.
#include "app/program.h"
#include "host/windows/windows_host.h"
#include "pc/machine.h"

int main() {
  host::WindowsHost host;
  pc::Machine machine(host);
  try {
    const int exit_code = app::RunQvxnfo(machine);
    host.Finish();
    return exit_code;
  } catch (const pc::HostExit& exit) {
    host.Finish();
    return exit.signal != 0 ? static_cast<int>(host::WindowsHost::kEndedByConsoleEvent) : pc::HostExit::kExitCode;
  }
}
