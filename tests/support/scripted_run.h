// The program run on a test machine as far as a script of keys takes it: to its first
// wait for a key the script does not have, or to its end. The screen it leaves is
// what a person sees there.
#pragma once

#include <vector>

#include "pc/keyboard.h"
#include "support/test_host.h"

namespace testing_support {

void RunScripted(TestMachine& test, const std::vector<pc::KeyEvent>& keys);

}  // namespace testing_support
