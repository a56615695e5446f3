// The cases of model_cases.txt, which the Python model runs too, on the C++ model: the
// two terminals the tests judge frames by show the same for the same bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "terminal_model.h"

namespace {

struct Case {
  std::string bytes;
  int row = 0;
  std::optional<int> column;  // a case of colour
  std::string kind;           // "", "ascii-repeat" or "own-erase"
  std::string what;           // the row's text, or the cell's colours
  int line = 0;               // in the file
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
    std::string what = line.substr(second + 1);
    if (what.starts_with(' ')) what.erase(0, 1);
    std::istringstream where(line.substr(first + 1, second - first - 1));
    std::string place, kind;
    where >> place >> kind;
    const std::size_t comma = place.find(',');
    const std::optional<int> column =
        comma == std::string::npos ? std::nullopt : std::optional<int>(std::stoi(place.substr(comma + 1)));
    cases.push_back({Unescaped(bytes), std::stoi(place.substr(0, comma)), column, kind, TrailingSpacesDropped(what), number});
  }
  return cases;
}

// A colour as the cases name it: an SGR number, #rrggbb, 256:n, or - for the terminal's own.
std::string ColourName(int colour) {
  char name[16];
  if (colour < 0) return "-";
  if (colour >= 0x2000000) std::snprintf(name, sizeof name, "256:%d", colour & 0xFF);
  else if (colour >= 0x1000000) std::snprintf(name, sizeof name, "#%06x", colour & 0xFFFFFF);
  else std::snprintf(name, sizeof name, "%d", colour);
  return name;
}

std::string Colours(const vt_test::Pen& pen) {
  return ColourName(pen.foreground) + "/" + ColourName(pen.background) + (pen.blink ? " blink" : "");
}

TEST(TerminalModelCases, TheCasesBothModelsRun) {
  const std::vector<Case> cases = SharedCases();
  ASSERT_FALSE(cases.empty()) << "no case read from " << QVXNFO_MODEL_CASES;
  for (const Case& c : cases) {
    ASSERT_TRUE(c.kind.empty() || c.kind == "ascii-repeat" || c.kind == "own-erase") << "line " << c.line;
    vt_test::TerminalModel terminal(80, 25, c.kind != "own-erase",
                                    c.kind == "ascii-repeat" ? vt_test::Repeats::kAsciiOnly : vt_test::Repeats::kEveryGlyph);
    terminal.Feed(c.bytes);
    const std::string shown =
        c.column ? Colours(terminal.at(c.row, *c.column).pen) : TrailingSpacesDropped(terminal.RowText(c.row));
    EXPECT_EQ(shown, c.what) << "model_cases.txt line " << c.line;
  }
}

}  // namespace
