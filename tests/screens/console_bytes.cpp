/*
 * Splits console byte streams into tokens and looks for SGR sequences that a stream could do
 * without. Rather than modelling SGR itself, it runs sequences through a real console driver and
 * compares the attributes that result. WastefulSgrs walks the entries, follows the rendition in a
 * Console of its own and asks Waste about each SGR, which tries every shorter candidate through
 * AttributeAfter.
 */
#include "screens/console_bytes.h"

namespace screens_test {

namespace {
constexpr char kEsc = '\x1b';
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Decimal numbers separated by single ";", or nothing.
bool WellFormedParameters(std::string_view p) {
  // True while the last character read was a digit. That rejects ";1" and "1;;2" at the separator
  // with no number before it, and "1;" at the end.
  bool after_digit = false;
  for (char c : p) {
    if (IsDigit(c)) {
      after_digit = true;
    } else if (c == ';' && after_digit) {
      after_digit = false;
    } else {
      return false;
    }
  }
  return p.empty() || after_digit;
}

std::vector<std::string> AllSgrParameters() {
  std::vector<std::string> all = {"0", "1"};
  for (int p = 30; p <= 37; ++p) all.push_back(std::to_string(p));
  for (int p = 40; p <= 47; ++p) all.push_back(std::to_string(p));
  return all;
}
}  // namespace

std::optional<std::vector<Token>> Tokens(std::string_view bytes) {
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < bytes.size();) {
    // As unsigned, the bytes from 0x80 up count as glyphs; a signed char would make them negative
    // and fail them as control bytes.
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte != kEsc) {
      if (byte < 0x20 || byte == 0x7F) return std::nullopt;
      tokens.push_back({false, std::string(1, bytes[i++])});
      continue;
    }
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') return std::nullopt;
    std::size_t end = i + 2;
    if (end < bytes.size() && bytes[end] == '?') ++end;
    const std::size_t parameters = end;
    while (end < bytes.size() && (IsDigit(bytes[end]) || bytes[end] == ';')) ++end;
    if (end >= bytes.size() || !IsLetter(bytes[end])) return std::nullopt;
    if (!WellFormedParameters(bytes.substr(parameters, end - parameters))) return std::nullopt;
    // The text runs from after "[" up to and including the final letter. For ESC [1;31m at 0, end
    // is 6, the text is the five bytes "1;31m", and reading goes on at 7.
    tokens.push_back({true, std::string(bytes.substr(i + 2, end + 1 - (i + 2)))});
    i = end + 1;
  }
  return tokens;
}

// Goes breadth first: each round adds one parameter to every list of the round before, so lists
// with fewer parameters come first. A list that is too long is dropped at once, as adding to it
// could only lengthen it, and so the rounds run out. Length 4 gives the 18 single parameters and
// the four pairs of 0 and 1.
std::vector<std::string> SgrCandidates(std::size_t length) {
  std::vector<std::string> found;
  std::vector<std::string> frontier = {""};
  while (!frontier.empty()) {
    std::vector<std::string> next;
    for (const std::string& list : frontier) {
      for (const std::string& p : AllSgrParameters()) {
        std::string longer = list.empty() ? p : list + ";" + p;
        if (longer.size() >= length) continue;
        found.push_back(longer);
        next.push_back(longer);
      }
    }
    frontier = std::move(next);
  }
  return found;
}

std::uint8_t AttributeAfter(std::uint8_t attribute, std::string_view parameters) {
  static Console console;  // SGR changes no cell: one driver serves every call
  // Build the attribute in the driver: reset, bright, then both colours.
  constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // The leading 0 wipes what the previous call left in the shared driver. The table turns PC
  // colour numbers into ANSI ones, so 0x1E becomes 0;1;33;44. Bit 7 is not carried over, so starts
  // are meant to be without blink.
  std::string set = "\x1b[0";
  if (attribute & 0x08) set += ";1";
  set += ";";
  set += std::to_string(30 + kPcToAnsi[attribute & 7]);
  set += ";";
  set += std::to_string(40 + kPcToAnsi[(attribute >> 4) & 7]);
  set += "m\x1b[";
  set += parameters;
  set += "m";
  console.Write(set);
  return console.driver.attribute();
}

Console::Console(pc::Position start) {
  for (int row = 0; row < pc::Video::kRows; ++row)
    for (int column = 0; column < pc::Video::kColumns; ++column) video.at(row, column) = kUntouched;
  video.SetCursorPosition(start);
}

void Console::Write(std::string_view bytes) {
  for (char c : bytes) driver.Write(static_cast<std::uint8_t>(c));
}

std::string WithLineEnds(const std::vector<std::string_view>& entries, std::optional<std::size_t> fragment) {
  std::string stream;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    stream += entries[i];
    if (!fragment || i != *fragment) stream += "\r\n";
  }
  return stream;
}

namespace {
// Every attribute an SGR of those parameters can leave: any foreground, no blink.
std::vector<std::uint8_t> AllStarts() {
  std::vector<std::uint8_t> starts;
  for (int attribute = 0; attribute < 0x80; ++attribute) starts.push_back(static_cast<std::uint8_t>(attribute));
  return starts;
}

bool SameFromEveryStart(std::string_view a, std::string_view b) {
  for (std::uint8_t start : AllStarts())
    if (AttributeAfter(start, a) != AttributeAfter(start, b)) return false;
  return true;
}

// True if the result does not depend on the start. "0;31" gives 0x04 from everywhere, but "31"
// keeps the background: 0x04 from 0x00 and 0x14 from 0x10.
bool SetsOneAttribute(std::string_view parameters) {
  const std::uint8_t first = AttributeAfter(0, parameters);
  for (std::uint8_t start : AllStarts())
    if (AttributeAfter(start, parameters) != first) return false;
  return true;
}

// With a known rendition, one start decides: from 0x04, "0;1;31" gives 0x0C and so does "1", which
// is reported. With an unknown one, a shorter list has to agree from all 128 starts, as "0;31"
// does with "1;0;31".
std::optional<std::string> Waste(const Token& sgr, std::uint8_t before, bool known) {
  const std::string parameters = sgr.parameters();
  const std::uint8_t after = AttributeAfter(before, parameters);
  if (known && after == before) return "ESC[" + sgr.text + " changes nothing";
  for (const std::string& shorter : SgrCandidates(parameters.size())) {
    const bool same = known ? AttributeAfter(before, shorter) == after : SameFromEveryStart(shorter, parameters);
    if (same) return "ESC[" + sgr.text + " could be ESC[" + shorter + "m";
  }
  return std::nullopt;
}
}  // namespace

std::vector<std::string> WastefulSgrs(const std::vector<std::string_view>& entries, std::optional<std::size_t> fragment) {
  std::vector<std::string> found;
  Console console;
  bool known = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto tokens = Tokens(entries[i]);
    if (!tokens) {
      found.push_back("entry " + std::to_string(i + 1) + " is not glyphs and sequences");
      // Nothing of such an entry reaches the driver, neither its bytes nor its line end.
      continue;
    }
    for (const Token& token : *tokens) {
      if (token.sequence && token.final_byte() == 'm') {
        // Waste has to be asked before the token is written below, as it needs the attribute in
        // force ahead of the sequence.
        if (const auto waste = Waste(token, console.driver.attribute(), known))
          found.push_back("entry " + std::to_string(i + 1) + ": " + *waste);
        // Once known, the rendition stays known, because each later sequence starts from a
        // definite attribute.
        known = known || SetsOneAttribute(token.parameters());
      }
      console.Write(token.sequence ? "\x1b[" + token.text : token.text);
    }
    if (!fragment || i != *fragment) console.Write("\r\n");
  }
  return found;
}

}  // namespace screens_test
