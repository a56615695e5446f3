// Prints the fewest bytes found that take a terminal from one screen to another, for
// the benchmark and for a person comparing frames, and checks them in the terminal
// model. Screens are files as `screen_dump --cells` prints them.
//
//   least_bytes [--colours 16|256|24] [--repeat] [--no-background-erase]
//               [--before FILE [--pen FG,BG,BLINK] [--cursor ROW,COLUMN]] [--quick]
//               [--presenter] [--show] AFTER
//
// Without --before the terminal's screen, pen and cursor are not known. --pen gives
// the CGA colours the pen draws in (-1: the terminal's own), --cursor the cursor
// (0-based; a column of -1: past the row's end). --presenter prints the bytes of the
// presenter's frame beside: a presenter that drew BEFORE (or nothing) and then AFTER,
// the least bytes then taken from the pen and cursor it left.
// Prints "least N" and, with --presenter, "presenter N" (the frame without its
// synchronized-output pair); --show prints the bytes too, escapes as \e.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "least_bytes.h"
#include "machine_look.h"
#include "screens.h"
#include "terminal_model.h"
#include "vt/presenter.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "least_bytes: %s\n", message.c_str());
  return 2;
}

bool Pair(std::string_view text, int& a, int& b) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  a = std::stoi(std::string(text.substr(0, comma)));
  b = std::stoi(std::string(text.substr(comma + 1)));
  return true;
}


// The bytes as a person reads them: ESC as \e, other control bytes in hex.
std::string Readable(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", byte);
    text += byte == 0x1B ? std::string("\\e") : byte < 0x20 ? std::string(hex) : std::string(1, c);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  vt_test::Ways ways;
  vt_test::Before before;
  std::optional<hosting::Frame> before_screen;
  std::optional<std::string> after_file;
  vt_test::Effort effort = vt_test::Effort::kThorough;
  bool presenter = false;
  bool show = false;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string_view arg = argv[i];
      const auto value = [&]() -> std::string {
        if (i + 1 >= argc) throw std::runtime_error(std::string(arg) + " needs a value");
        return argv[++i];
      };
      if (arg == "--colours") {
        const std::string depth = value();
        ways.colours = depth == "16"    ? vt::ColourMode::kStandard16
                       : depth == "256" ? vt::ColourMode::kPalette256
                                        : vt::ColourMode::kTrueColour;
      } else if (arg == "--repeat") {
        ways.repeat = true;
      } else if (arg == "--no-background-erase") {
        ways.background_erase = false;
      } else if (arg == "--quick") {
        effort = vt_test::Effort::kQuick;
      } else if (arg == "--presenter") {
        presenter = true;
      } else if (arg == "--show") {
        show = true;
      } else if (arg == "--before") {
        before_screen = vt_test::ReadScreenFrame(value());
        before.looks = vt_test::LooksOf(before_screen->cells);
      } else if (arg == "--pen") {
        const std::string pen = value();
        vt_test::KnownPen known;
        int blink = 0;
        if (std::sscanf(pen.c_str(), "%d,%d,%d", &known.foreground, &known.background, &blink) != 3)
          return Fail("--pen is FG,BG,BLINK");
        known.blink = blink != 0;
        before.pen = known;
      } else if (arg == "--cursor") {
        pc::Position at;
        if (!Pair(value(), at.row, at.column)) return Fail("--cursor is ROW,COLUMN");
        before.cursor = at;
      } else if (!arg.starts_with("--") && !after_file) {
        after_file = std::string(arg);
      } else {
        return Fail("unknown argument " + std::string(arg));
      }
    }
    if (!after_file) return Fail("no AFTER screen");
    const hosting::Frame after_screen = vt_test::ReadScreenFrame(*after_file);
    const vt_test::After after{after_screen.cells, after_screen.cursor ? std::optional<pc::Position>(after_screen.cursor->at)
                                                                       : std::nullopt};
    if (presenter) {
      const vt_test::Measure measure = vt_test::MeasureFrame(ways, before_screen ? &*before_screen : nullptr, after_screen, effort);
      if (!measure.wrong.empty()) return Fail(measure.wrong);
      std::printf("least %zu\n", measure.least.size());
      if (show) std::printf("%s\n", Readable(measure.least).c_str());
      std::printf("presenter %zu\n", measure.frame.size());
      if (show) std::printf("%s\n", Readable(measure.frame).c_str());
      return 0;
    }
    const std::string least = vt_test::LeastBytes(ways, before, after, effort);
    // The bytes found must show the screen: replayed on a terminal that shows BEFORE.
    vt_test::TerminalModel terminal(80, 25, ways.background_erase);
    terminal.Feed(vt_test::Showing(before_screen ? &before_screen->cells : nullptr, before.pen, before.cursor, ways.colours));
    terminal.Feed(least);
    const std::string wrong = vt_test::Mismatch(terminal, after.cells, ways.colours, 25, 80);
    if (!wrong.empty() || !terminal.faults().empty())
      return Fail("the bytes found do not show the screen: " + (wrong.empty() ? terminal.faults().front() : wrong));
    std::printf("least %zu\n", least.size());
    if (show) std::printf("%s\n", Readable(least).c_str());
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
  return 0;
}
