// qvxnfo: the program, on its machine, on the Windows console.
#include "app/program.h"
#include "host/windows/host_exit.h"
#include "host/windows/windows_host.h"
#include "pc/machine.h"

int main() {
  host::WindowsHost host;
  pc::Machine machine(host);
  try {
    const int exit_code = app::RunQvxnfo(machine);
    host.Finish();
    return exit_code;
  } catch (const host::HostExit& exit) {
    host.Finish();
    return static_cast<int>(exit.exit_code);
  }
}
