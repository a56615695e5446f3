// qvxnfo in a web page: the program on its machine, run after run, each on a new
// machine, for as long as the page is open.
#include "app/program.h"
#include "host/web/web_host.h"
#include "pc/machine.h"

int main() {
  host::WebHost host;
  for (;;) {
    {
      // A page never throws HostExit: its keys can always come, and it has no
      // signals or terminal to lose.
      pc::Machine machine(host);
      app::RunQvxnfo(machine);
      host.Finish();
    }
    host.AwaitRunAgain();
  }
}
