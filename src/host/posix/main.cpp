// qvxnfo: the program, on its machine, on this computer.
#include "app/program.h"
#include "host/posix/posix_host.h"
#include "host/posix/signals.h"
#include "pc/machine.h"

int main() {
  host::PosixHost host;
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
