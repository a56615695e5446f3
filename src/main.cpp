// qvxnfo: the program, on its machine, on this computer.
#include "app/program.h"
#include "host/posix_host.h"
#include "pc/machine.h"

int main() {
  host::PosixHost host;
  pc::Machine machine(host);
  const int exit_code = app::RunQvxnfo(machine);
  host.Finish();
  return exit_code;
}
