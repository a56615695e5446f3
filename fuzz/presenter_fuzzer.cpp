// Random screens, window sizes, stops and continues into the presenter, its bytes
// into the terminal model, in every colour depth, with erase in the pen's background
// or in the terminal's own colours, with repeats or without: after every frame the
// window shows what fits of the machine's screen (and the size notice in its last row
// where the window is too small), the cursor where the machine has it and only while
// it can be seen, autowrap off; a frame that changes nothing sends nothing; the
// terminal is given back with the cursor shown and autowrap on; the model never
// receives a sequence it does not know or a move off the window; and in a window that
// is the screen, a frame after the first sends at most a fifth more than the least
// bytes found from what the terminal showed, and a move (the cursor's showing and
// hiding, which those leave out, apart).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "least_bytes.h"
#include "machine_look.h"
#include "screens.h"
#include "terminal_model.h"
#include "vt/presenter.h"

namespace {

void Check(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

void CheckNoFault(const vt_test::TerminalModel& terminal) {
  Check(terminal.faults().empty(), terminal.faults().empty() ? "" : terminal.faults().front());
}

// Half the time the screen's own size, where the frames' bytes are measured too.
hosting::WindowSize AnySize(FuzzedDataProvider& input) {
  if (input.ConsumeBool()) return {pc::Video::kColumns, pc::Video::kRows};
  return {input.ConsumeIntegralInRange(1, 100), input.ConsumeIntegralInRange(1, 32)};
}

pc::Cell AnyCell(FuzzedDataProvider& input) {
  return {input.ConsumeIntegral<std::uint8_t>(), input.ConsumeIntegral<std::uint8_t>()};
}

// What the window must show: the machine's cells, the last visible row given to the
// notice where the window is smaller than the presenter needs.
pc::Video Wanted(const pc::Video& video, hosting::WindowSize size) {
  pc::Video wanted = video;
  if (size.columns >= hosting::kSmallestWindow.columns && size.rows >= hosting::kSmallestWindow.rows) return wanted;
  const std::string notice = "Window " + std::to_string(size.columns) + " x " + std::to_string(size.rows) +
                             " is too small: needs 80 x 24";
  const int row = std::min(size.rows, pc::Video::kRows) - 1;
  for (int column = 0; column < pc::Video::kColumns; ++column) {
    const auto index = static_cast<std::size_t>(column);
    wanted.at(row, column) = {static_cast<std::uint8_t>(index < notice.size() ? notice[index] : ' '),
                              hosting::kSizeNoticeAttribute};
  }
  return wanted;
}

void CheckShown(const vt_test::TerminalModel& terminal, const pc::Video& video, hosting::WindowSize size,
                vt::ColourMode mode) {
  CheckNoFault(terminal);
  Check(!terminal.in_update(), "a frame left synchronized output on");
  Check(!terminal.autowrap(), "autowrap on during the run");
  const int rows = std::min(size.rows, pc::Video::kRows);
  const int columns = std::min(size.columns, pc::Video::kColumns);
  const std::string wrong = vt_test::Mismatch(terminal, Wanted(video, size), mode, rows, columns);
  Check(wrong.empty(), "the window differs from the machine's screen at " + wrong);
  const bool notice = size.columns < hosting::kSmallestWindow.columns || size.rows < hosting::kSmallestWindow.rows;
  const pc::Position at = video.cursor();
  const bool seen = video.cursor_visible() && at.row < rows - (notice ? 1 : 0) && at.column < columns;
  Check(terminal.cursor_visible() == seen, "the cursor's visibility");
  if (seen) Check(terminal.cursor_row() == at.row && terminal.cursor_column() == at.column, "the cursor's place");
}

// The machine writes: scattered cells, a run of one cell, or rows moved as a scroll.
void Change(FuzzedDataProvider& input, pc::Video& video) {
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
      for (int n = input.ConsumeIntegralInRange(1, 40); n > 0; --n)
        video.at(input.ConsumeIntegralInRange(0, 24), input.ConsumeIntegralInRange(0, 79)) = AnyCell(input);
      break;
    case 1: {
      const int row = input.ConsumeIntegralInRange(0, 24);
      const int from = input.ConsumeIntegralInRange(0, 79);
      const int to = input.ConsumeIntegralInRange(from, 79);
      const pc::Cell cell = AnyCell(input);
      for (int column = from; column <= to; ++column) video.at(row, column) = cell;
      break;
    }
    case 2: {
      const int top = input.ConsumeIntegralInRange(0, 24);
      const int bottom = input.ConsumeIntegralInRange(top, 24);
      const int lines = input.ConsumeIntegralInRange(-(bottom - top + 1), bottom - top + 1);
      const pc::Video before = video;
      const pc::Cell fill = AnyCell(input);
      for (int row = top; row <= bottom; ++row)
        for (int column = 0; column < pc::Video::kColumns; ++column) {
          const int from = row + lines;
          video.at(row, column) = from >= top && from <= bottom ? before.at(from, column) : fill;
        }
      break;
    }
    default:
      video.SetCursorPosition({input.ConsumeIntegralInRange(0, 24), input.ConsumeIntegralInRange(0, 79)});
      video.SetCursorShape({static_cast<std::uint8_t>(input.ConsumeBool() ? 0x06 : 0x26), 0x07});
      break;
  }
}

// Bytes as a person reads them in a report: ESC as \e.
std::string Escaped(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    if (c == '\x1b') text += "\\e";
    else if (c == '\n') text += "\\n";
    else if (c == '\r') text += "\\r";
    else text += c;
  }
  return text;
}

// A frame of a few cells may need a move more than the least: the bound allows one.
constexpr std::size_t kSmallFrameSlack = 8;

// A frame's bytes without the synchronized-output pair and the cursor's showing or
// hiding, which the least bytes leave to the caller.
std::size_t CellBytes(std::string frame) {
  for (const std::string_view pair : {"\x1b[?2026h", "\x1b[?2026l", "\x1b[?25h", "\x1b[?25l"})
    for (std::size_t at = frame.find(pair); at != std::string::npos; at = frame.find(pair)) frame.erase(at, pair.size());
  return frame.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto mode = static_cast<vt::ColourMode>(input.ConsumeIntegralInRange(0, 2));
  const vt_test::Ways ways{mode, input.ConsumeBool(), input.ConsumeBool()};
  hosting::WindowSize window = AnySize(input);
  vt::Presenter presenter(mode, window);
  presenter.SetBackgroundErase(ways.background_erase);
  presenter.SetRepeat(ways.repeat);
  vt_test::TerminalModel terminal(window.columns, window.rows, ways.background_erase);
  pc::Video video;
  video.at(0, 0) = {'A', 0x07};  // the program has drawn: the presenter takes the terminal
  std::string out;
  vt::Cells terminal_cells{};  // the last frame's, which the terminal shows
  bool settled = false;        // since the last first frame, repaint or resize
  auto frame = [&] {
    const hosting::Frame composed = hosting::ComposeFrame(video, window);
    const bool measured = settled && window == hosting::WindowSize{80, 25};
    const vt_test::Before before = vt_test::BeforeOf(terminal, terminal_cells, mode);
    out.clear();
    presenter.Draw(composed, out);
    terminal.Feed(out);
    if (measured && !out.empty()) {
      const std::string least = vt_test::LeastBytes(
          ways, before, {composed.cells, composed.cursor ? std::optional<pc::Position>(composed.cursor->at) : std::nullopt},
          vt_test::Effort::kQuick);
      Check(CellBytes(out) * 5 <= least.size() * 6 + kSmallFrameSlack * 5, "a frame of " + std::to_string(CellBytes(out)) + " bytes where " +
                                                        std::to_string(least.size()) + " were found: " + Escaped(out) +
                                                        " against " + Escaped(least));
    }
    terminal_cells = composed.cells;
    settled = true;
  };
  frame();
  CheckShown(terminal, video, window, mode);
  while (input.remaining_bytes() > 0) {
    switch (input.ConsumeIntegralInRange(0, 5)) {
      case 0:
      case 1:
      case 2:
        Change(input, video);
        break;
      case 3:  // the window changes size
        window = AnySize(input);
        presenter.Resize(window);
        terminal.Resize(window.columns, window.rows);
        settled = false;
        break;
      case 4:  // the terminal says whether it holds frames whole
        presenter.SetSynchronizedOutput(input.ConsumeBool());
        break;
      default: {  // a stop: the terminal is given back, the shell writes, the run continues
        out.clear();
        presenter.Leave(hosting::ComposeFrame(video, window, false), hosting::CursorToLeave(video, window), out);
        terminal.Feed(out);
        CheckNoFault(terminal);
        Check(terminal.cursor_visible() && terminal.autowrap(), "the terminal not given back");
        const pc::Position at = video.cursor();
        Check(terminal.cursor_row() == std::min(at.row, std::min(window.rows, pc::Video::kRows) - 1) &&
                  terminal.cursor_column() == std::min(at.column, std::min(window.columns, pc::Video::kColumns) - 1),
              "the cursor not left at the machine's cursor");
        Check(terminal.pen() == vt_test::Pen{}, "the pen not given back");
        terminal.Feed("\x1b[?7l\r\n[1]+  Stopped\r\n$ fg\r\n\x1b[?7h");
        presenter.Reacquire();
        settled = false;
        break;
      }
    }
    frame();
    CheckShown(terminal, video, window, mode);
    frame();
    Check(out.empty(), "a frame that changes nothing sent " + std::to_string(out.size()) + " bytes");
  }
  return 0;
}
