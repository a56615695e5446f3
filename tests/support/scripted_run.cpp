/*
 * Queues the whole script before the program starts, then runs it until it returns or
 * ScriptExhausted unwinds it.
 */
#include "support/scripted_run.h"

#include "app/program.h"

namespace testing_support {

void RunScripted(TestMachine& test, const std::vector<pc::KeyEvent>& keys) {
  test.host.empty_polls_allowed = 0;
  for (const pc::KeyEvent& key : keys) test.host.Type(key.character, key.scan);
  try {
    app::RunQvxnfo(test.machine);
  } catch (const ScriptExhausted&) {
    // The program waits here.
  }
}

}  // namespace testing_support
