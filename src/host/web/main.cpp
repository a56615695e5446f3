// qvxnfo in a web page: the program on its machine, run after run, each on a new
// machine, for as long as the page is open.
#include "app/program.h"
#include "host/web/web_host.h"
#include "pc/machine.h"

int main() {
  host::WebHost host;
  for (;;) {
    pc::Machine machine(host);
    app::RunQvxnfo(machine);
    host.FinishRun();
  }
}
