// The presenter's frames of the program's own screens, as a person goes through them,
// against the terminal model and against the least bytes a search finds: every frame
// shows the machine's cells on every kind of terminal, and costs little more than the
// least.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "least_bytes.h"
#include "machine_look.h"
#include "screens.h"
#include "support/scripted_run.h"
#include "terminal_model.h"
#include "vt/presenter.h"

namespace vt {
namespace {

constexpr pc::KeyEvent kSpace{0x20, 0x39}, kDown{0x7A, 0x2C}, kUp{0x61, 0x1E}, kPageDown{0x00, 0x51},
    kPageUp{0x00, 0x49}, kEscape{0x1B, 0x01};

// A screen of the program: its frame, and whether the key that led to it moved the
// viewer by a line or a page (the keys whose bytes are held to the least).
struct Screen {
  std::string name;
  hosting::Frame frame;
  bool measured = false;
};

// The intro, the viewer and its moves at the top, in the middle and at the bottom
// (the lines between reached a line at a time), then the closing screen.
const std::vector<Screen>& ProgramScreens() {
  static const std::vector<Screen> screens = [] {
    std::vector<Screen> list;
    std::vector<pc::KeyEvent> keys;
    const auto press = [&](std::string name, pc::KeyEvent key, int times, bool measured) {
      for (int n = 0; n < times; ++n) {
        if (key.scan != 0) keys.push_back(key);
        testing_support::TestMachine test;
        testing_support::RunScripted(test, keys);
        list.push_back({name, vt_test::FrameOf(test.machine.video), measured && n == times - 1});
      }
    };
    press("the intro", {}, 1, false);
    press("the viewer", kSpace, 1, false);
    for (const auto& [where, lines] : {std::pair<const char*, int>{"top", 0}, {"middle", 11}, {"bottom", 32}}) {
      press(std::string("lines down to the ") + where, kDown, lines, false);
      press(std::string(where) + ": line down", kDown, 1, true);
      press(std::string(where) + ": line up", kUp, 1, true);
      press(std::string(where) + ": page down", kPageDown, 1, true);
      press(std::string(where) + ": page up", kPageUp, 1, true);
    }
    press("the closing screen", kEscape, 1, false);
    return list;
  }();
  return screens;
}

struct Terminal {
  const char* name;
  vt::ColourMode colours;
  bool background_erase;
  bool repeat;
  bool local = false;
};

std::vector<Terminal> EveryTerminal() {
  std::vector<Terminal> terminals;
  for (const vt::ColourMode colours :
       {vt::ColourMode::kStandard16, vt::ColourMode::kPalette256, vt::ColourMode::kTrueColour})
    for (const bool erase : {true, false})
      for (const bool repeat : {false, true})
        for (const bool local : {false, true}) terminals.push_back({"", colours, erase, repeat, local});
  return terminals;
}

std::string Describe(const Terminal& t) {
  const char* depth = t.colours == vt::ColourMode::kStandard16   ? "16 colours"
                      : t.colours == vt::ColourMode::kPalette256 ? "256 colours"
                                                                      : "24-bit colour";
  return std::string(depth) + (t.background_erase ? ", erase in the pen's background" : ", erase in its own colours") +
         (t.repeat ? ", REP" : "") + (t.local ? ", near" : "");
}

// Random cells, runs of one cell among them (which repeats may draw), over the last
// screen: what the program never draws, for the paths its screens leave out.
hosting::Frame Scribbled(hosting::Frame frame, std::mt19937& random) {
  std::uniform_int_distribution<int> byte(0, 255), row(0, 24), column(0, 79), count(1, 40);
  for (int n = count(random); n > 0; --n) {
    const pc::Cell cell = {static_cast<std::uint8_t>(n % 3 ? 0xDB : byte(random)), static_cast<std::uint8_t>(byte(random))};
    const int at = row(random) * pc::Video::kColumns, from = column(random);
    for (int c = from; c < std::min(pc::Video::kColumns, from + count(random) / 4 + 1); ++c)
      frame.cells[static_cast<std::size_t>(at + c)] = cell.character == 0x00 || cell.character == 0xFF ? pc::Cell{' ', cell.attribute} : cell;
  }
  return frame;
}

TEST(PresenterFramesTest, EveryFrameShowsTheMachinesCellsOnEveryKindOfTerminal) {
  for (const Terminal& t : EveryTerminal()) {
    SCOPED_TRACE(Describe(t));
    Presenter presenter(t.colours, {80, 25});
    presenter.SetBackgroundErase(t.background_erase);
    presenter.SetRepeat(t.repeat);
    presenter.SetLocal(t.local);
    vt_test::TerminalModel terminal(80, 25, t.background_erase);
    std::vector<hosting::Frame> frames;
    for (const Screen& screen : ProgramScreens()) frames.push_back(screen.frame);
    std::mt19937 random(24);
    for (int n = 0; n < 30; ++n) frames.push_back(Scribbled(frames.back(), random));
    for (std::size_t i = 0; i < frames.size(); ++i) {
      std::string out;
      presenter.Draw(frames[i], out);
      terminal.Feed(out);
      const std::string where = i < ProgramScreens().size() ? ProgramScreens()[i].name : "scribble " + std::to_string(i);
      ASSERT_EQ(vt_test::Mismatch(terminal, frames[i].cells, t.colours, 25, 80), "") << where;
      ASSERT_TRUE(terminal.faults().empty()) << where << ": " << terminal.faults().front();
    }
  }
}

// Near the terminal a frame is the one drawing the scroll finder favours; far from it,
// the shortest of those worth drawing: from the same terminal never longer, and for
// some pages of the viewer shorter.
TEST(PresenterFramesTest, FarFromTheTerminalAFrameIsTheShortestOfSeveralDrawings) {
  Presenter far(vt::ColourMode::kPalette256, {80, 25});
  std::size_t far_bytes = 0, near_bytes = 0;
  for (const Screen& screen : ProgramScreens()) {
    Presenter near = far;
    near.SetLocal(true);
    std::string from_far, from_near;
    far.Draw(screen.frame, from_far);
    near.Draw(screen.frame, from_near);
    EXPECT_LE(from_far.size(), from_near.size()) << screen.name;
    far_bytes += from_far.size();
    near_bytes += from_near.size();
  }
  EXPECT_LT(far_bytes, near_bytes);
}

// tmux before 3.5 repeats only an ASCII glyph: the block characters a repeat would
// draw are left out, which is why the survey does not let such a terminal be sent one.
TEST(PresenterFramesTest, RepeatsOnATerminalThatRepeatsOnlyAsciiLeaveTheBlocksOut) {
  Presenter presenter(vt::ColourMode::kPalette256, {80, 25});
  presenter.SetRepeat(true);
  vt_test::TerminalModel terminal(80, 25, true, vt_test::Repeats::kAsciiOnly);
  std::string out;
  presenter.Draw(ProgramScreens().front().frame, out);
  terminal.Feed(out);
  EXPECT_NE(vt_test::Mismatch(terminal, ProgramScreens().front().frame.cells, vt::ColourMode::kPalette256, 25, 80), "");
}

// A key that moves the viewer sends at most a fifth more than the least bytes the
// search finds from where the frame before left the terminal.
TEST(PresenterFramesTest, AKeyOfTheViewerSendsLittleMoreThanTheLeastBytes) {
  for (const bool repeat : {false, true}) {
    const vt_test::Ways ways{vt::ColourMode::kTrueColour, true, repeat};
    const std::vector<Screen>& screens = ProgramScreens();
    for (std::size_t i = 1; i < screens.size(); ++i) {
      if (!screens[i].measured) continue;
      SCOPED_TRACE(screens[i].name + (repeat ? ", REP" : ""));
      const vt_test::Measure measure = vt_test::MeasureFrame(ways, &screens[i - 1].frame, screens[i].frame, vt_test::Effort::kQuick);
      ASSERT_EQ(measure.wrong, "");
      EXPECT_LE(measure.frame.size() * 5, measure.least.size() * 6) << measure.frame.size() << " against " << measure.least.size();
    }
  }
}

// The intro as the first frame: within a fiftieth of the least bytes the quick search
// finds and what taking the terminal costs (its old lines pushed into the scrollback,
// autowrap off, the cursor hidden), and with repeats within 5.2 KB in every depth.
// Without repeats the least is some 7.5 KB: each of its 1,766 blocks and half blocks
// is a glyph of three bytes.
TEST(PresenterFramesTest, TheIntroIsLittleMoreThanTheLeastBytes) {
  constexpr std::size_t kTakingTheTerminal = 40;
  constexpr std::size_t kWithRepeats = 5200;
  for (const Terminal& t : EveryTerminal()) {
    if (!t.background_erase) continue;
    SCOPED_TRACE(Describe(t));
    const vt_test::Measure measure = vt_test::MeasureFrame({t.colours, true, t.repeat}, nullptr, ProgramScreens().front().frame,
                                                           vt_test::Effort::kQuick);
    ASSERT_EQ(measure.wrong, "");
    EXPECT_LE(measure.frame.size() * 50, measure.least.size() * 51 + kTakingTheTerminal * 50);
    if (t.repeat) {
      EXPECT_LE(measure.frame.size(), kWithRepeats);
    }
  }
}

}  // namespace
}  // namespace vt
