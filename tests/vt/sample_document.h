// A made-up document for the tests of what a text viewer's screen costs to draw:
// each line has words of its own and fills most of a row, so that no two rows look
// alike and a row drawn over another differs in most of its cells.
#pragma once

#include <random>
#include <string>

namespace vt_test {

inline std::string DocumentLine(int line) {
  std::minstd_rand random(static_cast<unsigned>(line) + 1);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  std::string text(static_cast<std::size_t>(pick(0, 4)), ' ');
  for (const int length = pick(40, 76); static_cast<int>(text.size()) < length;) {
    for (int letters = pick(1, 9); letters > 0; --letters) text += static_cast<char>(pick('a', 'z'));
    text += ' ';
  }
  return text.substr(0, 78);
}

}  // namespace vt_test
