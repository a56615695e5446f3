// The cases of model_cases.txt, which the Python model runs too, on the C++ model: the
// two terminals the tests judge frames by show the same for the same bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "terminal_model.h"

namespace {

struct Case {
  std::string bytes;
  int row = 0;
  std::string text;
  int line = 0;  // in the file
};

// A case's BYTES column: \xHH a byte, \\ a backslash, the rest as it is.
std::string Unescaped(const std::string& column) {
  std::string bytes;
  for (std::size_t i = 0; i < column.size(); ++i) {
    if (column.compare(i, 2, "\\x") == 0 && i + 4 <= column.size()) {
      bytes += static_cast<char>(std::stoi(column.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else if (column.compare(i, 2, "\\\\") == 0) {
      bytes += '\\';
      ++i;
    } else {
      bytes += column[i];
    }
  }
  return bytes;
}

std::string Trimmed(std::string text, const char* what) {
  text.erase(0, text.find_first_not_of(what) == std::string::npos ? text.size() : text.find_first_not_of(what));
  return text;
}

std::string TrailingSpacesDropped(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::vector<Case> SharedCases() {
  std::ifstream table(QVXNFO_MODEL_CASES);
  std::vector<Case> cases;
  std::string line;
  for (int number = 1; std::getline(table, line); ++number) {
    if (line.empty() || line.starts_with('#')) continue;
    const std::size_t first = line.find('|');
    const std::size_t second = line.find('|', first + 1);
    if (second == std::string::npos) {
      ADD_FAILURE() << "line " << number << " is not BYTES | ROW | TEXT";
      continue;
    }
    std::string bytes = TrailingSpacesDropped(Trimmed(line.substr(0, first), " "));
    std::string text = line.substr(second + 1);
    if (text.starts_with(' ')) text.erase(0, 1);
    cases.push_back({Unescaped(bytes), std::stoi(line.substr(first + 1, second - first - 1)),
                     TrailingSpacesDropped(text), number});
  }
  return cases;
}

TEST(TerminalModelCases, TheCasesBothModelsRun) {
  const std::vector<Case> cases = SharedCases();
  ASSERT_FALSE(cases.empty()) << "no case read from " << QVXNFO_MODEL_CASES;
  for (const Case& c : cases) {
    vt_test::TerminalModel terminal(80, 25);
    terminal.Feed(c.bytes);
    EXPECT_EQ(TrailingSpacesDropped(terminal.RowText(c.row)), c.text) << "model_cases.txt line " << c.line;
  }
}

}  // namespace
