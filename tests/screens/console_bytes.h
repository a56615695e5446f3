// Reading console byte streams in tests: escape sequences and glyphs as tokens, the
// console driver's attribute along a stream, and the cells a stream writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/console_driver.h"
#include "pc/video.h"

namespace screens_test {

struct Token {
  bool sequence = false;  // an escape sequence; else one glyph byte
  std::string text;       // the sequence's bytes after ESC "[", or the glyph
  char final_byte() const { return text.back(); }
  std::string parameters() const { return text.substr(0, text.size() - 1); }
};

// The stream as tokens; nullopt if it holds a byte outside the grammar (a control
// byte other than ESC, an ESC without "[", a sequence without its final letter).
std::optional<std::vector<Token>> Tokens(std::string_view bytes);

// SGR parameter lists ("0;1;30") of the parameters 0, 1, 30-37 and 40-47, shorter
// than `length` characters.
std::vector<std::string> SgrCandidates(std::size_t length);

// The DOS driver's attribute after SGR `parameters`, applied to `attribute`.
std::uint8_t AttributeAfter(std::uint8_t attribute, std::string_view parameters);

// A console driver on a screen whose cells all hold kUntouched, so that the cells a
// stream writes can be told apart; the cursor starts at `start` (0-based).
inline constexpr pc::Cell kUntouched{0xFF, 0xFF};
struct Console {
  explicit Console(pc::Position start = {});
  void Write(std::string_view bytes);
  pc::Video video;
  pc::ConsoleDriver driver{video};
};

// The stream a console stream sends for `entries`: each followed by CR LF except
// the one at `fragment`.
std::string WithLineEnds(const std::vector<std::string_view>& entries, std::optional<std::size_t> fragment = {});

// The SGR sequences of `entries` (written as a console stream writes them) that set
// nothing new or that a shorter sequence of the parameters above would replace, each
// described. Until a sequence that resets, the rendition in force is unknown: a
// sequence there must set the same from every start, and so must a shorter one.
std::vector<std::string> WastefulSgrs(const std::vector<std::string_view>& entries,
                                      std::optional<std::size_t> fragment = {});

}  // namespace screens_test
