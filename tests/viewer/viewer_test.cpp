/*
 * Drives the viewer on a simulated machine over a 64-line document and checks where the view
 * stands, what reaches the screen or redirected output, and what happens when memory runs short.
 * Some tests hand keys to Handle and read ViewTop; others queue keys first and then call
 * RunViewer, which returns on Escape, so the queue has to end with one. Document lines and ViewTop
 * count from 1.
 */
#include "viewer/viewer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "console/program_exit.h"
#include "support/screen_text.h"
#include "support/test_host.h"

namespace {

using console::KeyString;
using testing_support::RowText;
using testing_support::TrimmedRow;

// An extended key is NUL followed by its scan code, written here as the character of that value:
// 'Q' is 0x51, Page Down.
KeyString Ext(char scan) { return KeyString{'\0', scan}; }

// A 64-line document whose lines say where they are; odd lines are long, even short.
struct NumberedDocument {
  NumberedDocument() {
    for (int i = 1; i <= 64; ++i) {
      std::string text(i % 2 ? "line " : "l");
      text += std::to_string(i);
      if (i % 2) text.append(60, '=');
      texts.push_back(text);
    }
    // Views are taken only once texts has stopped growing, since a reallocation could leave views
    // of short strings such as "l2" dangling.
    for (const std::string& t : texts) lines.push_back(t);
  }
  std::vector<std::string> texts;
  std::vector<std::string_view> lines;
};

class ViewerTest : public ::testing::Test {
 protected:
  // A viewer starts at line 1; Z takes it one line down.
  static void MoveDownTo(viewer::Viewer& viewer, int line) {
    while (viewer.ViewTop() < line) viewer.Handle("Z");
    ASSERT_EQ(viewer.ViewTop(), line);
  }

  // The Escape that ends the viewer, after `keys`.
  void TypeThenEscape(std::initializer_list<pc::KeyEvent> keys) {
    for (pc::KeyEvent k : keys) m.host.keys.push_back(k);
    m.host.Type(0x1B, 0x01);
  }

  NumberedDocument document;
  testing_support::TestMachine m;
  console::TextScreen screen{m.machine, {}};
  console::KeyInput keys{m.machine, {}};
  viewer::Viewer viewer{screen, keys, m.machine.dos, document.lines};
};

TEST_F(ViewerTest, KeyTableMovesViewTopWithinItsBounds) {
  struct Case {
    int from;
    KeyString key;
    int to;
  };
  // Each case expects kRedraw, even at a limit where the view stays put. A page is 23 lines: Page
  // Down from 22 gives 45 exactly, from 23 it would give 46 and is held at 45; Page Up from 25
  // gives 2.
  const Case cases[] = {
      {1, "Z", 2},        {44, "Z", 45},       {45, "Z", 45},     {45, Ext('P'), 45}, {1, Ext('M'), 2},
      {1, "A", 1},        {2, Ext('H'), 1},    {1, Ext('K'), 1},  {45, "A", 44},
      {23, Ext('I'), 1},  {24, Ext('I'), 1},   {25, Ext('I'), 2}, {45, Ext('I'), 22}, {1, Ext('I'), 1},
      {1, Ext('Q'), 24},  {22, Ext('Q'), 45},  {23, Ext('Q'), 45}, {24, Ext('Q'), 45}, {45, Ext('Q'), 45},
  };
  for (const Case& c : cases) {
    viewer::Viewer fresh{screen, keys, m.machine.dos, document.lines};
    MoveDownTo(fresh, c.from);
    EXPECT_EQ(fresh.Handle(c.key), viewer::Viewer::Action::kRedraw);
    EXPECT_EQ(fresh.ViewTop(), c.to) << c.from << " key " << int(c.key.back());
  }
  // Starting at 10 leaves room both ways, so a key wrongly acted on would show. Handle wants
  // letters already in upper case; a typed z still works through RunViewer.
  for (const KeyString& ignored : {KeyString(), KeyString("z"), KeyString("Q"), Ext('W'), Ext('S'), KeyString("\x03")}) {
    viewer::Viewer fresh{screen, keys, m.machine.dos, document.lines};
    MoveDownTo(fresh, 10);
    EXPECT_EQ(fresh.Handle(ignored), viewer::Viewer::Action::kNone);
    EXPECT_EQ(fresh.ViewTop(), 10);
  }
}

TEST_F(ViewerTest, FirstWindowFillsColumns1To79OfRows1To23InBrightWhite) {
  TypeThenEscape({});
  viewer.RunViewer();
  const pc::Video& video = m.machine.video;
  EXPECT_EQ(TrimmedRow(video, 1), document.texts[0]);
  EXPECT_EQ(TrimmedRow(video, 23), document.texts[22]);
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column) ASSERT_EQ(video.at(row, column).attribute, 0x0F) << row << "," << column;
  for (int row = 0; row < 23; ++row) EXPECT_EQ(video.at(row, 79).character, ' ');
  EXPECT_EQ(TrimmedRow(video, 24), "");
  EXPECT_EQ(screen.print_row(), 24);
  EXPECT_EQ(screen.print_column(), 1);
  EXPECT_EQ(screen.attribute(), 0x07);  // Escape set the leaving colour
}

TEST_F(ViewerTest, AShorterLineLeavesNoTraceAndTheLastWindowEndsBlank) {
  TypeThenEscape({{'z', 0x2C}, {0, 0x51}, {0, 0x51}, {0xE0, 0x50}});  // z, PgDn, PgDn, Down at the bottom
  viewer.RunViewer();
  EXPECT_EQ(viewer.ViewTop(), 45);
  EXPECT_EQ(RowText(m.machine.video, 1), document.texts[44] + std::string(80 - document.texts[44].size(), ' '));
  EXPECT_EQ(TrimmedRow(m.machine.video, 2), "l46");  // a short line over a long one
  EXPECT_EQ(TrimmedRow(m.machine.video, 20), document.texts[63]);
  for (int row = 21; row <= 23; ++row) EXPECT_EQ(TrimmedRow(m.machine.video, row), "");
}

TEST_F(ViewerTest, AKeyTypedBeforeTheViewerIsActedOnAtOnce) {
  // Goes straight into the machine's keyboard buffer, ahead of the queued Escape. If RunViewer
  // dropped earlier keys, the view would stay at 1.
  m.machine.keyboard.Push({0x00, 0x51});  // typed while the screen before was still up
  TypeThenEscape({});
  viewer.RunViewer();
  EXPECT_EQ(viewer.ViewTop(), 24);
  EXPECT_EQ(TrimmedRow(m.machine.video, 1), "l24");
}

TEST_F(ViewerTest, RedirectedOutputGetsOne23RowWindowPerDraw) {
  m.host.stdout_is_console = false;
  m.host.stdin_is_console = false;
  m.host.Input("zQ\x1b");  // down, nothing, leave
  pc::Machine machine(m.host);
  const auto handles = console::StandardHandles::Of(machine.dos);
  console::TextScreen redirected_screen(machine, handles);
  console::KeyInput redirected_keys(machine, handles);
  viewer::Viewer v(redirected_screen, redirected_keys, machine.dos, document.lines);
  v.RunViewer();
  const std::string& out = m.host.stdout_bytes;
  // A row is 79 columns plus CR LF, 81 bytes, so a window takes 1863. Only z causes a second draw;
  // Q and Escape add nothing.
  ASSERT_EQ(out.size(), 2u * 23 * 81);
  for (std::size_t row = 0; row < 46; ++row) EXPECT_EQ(out.substr(row * 81 + 79, 2), "\r\n");
  EXPECT_EQ(out.substr(23 * 81, 2), "l2");  // the second window starts one line further
}

TEST_F(ViewerTest, NoRoomForTheStoreIsOutOfMemory) {
  testing_support::LeaveFreeMemory(m.machine.dos, 100);
  try {
    // The viewer itself was built before memory ran short, so the error has to come from here.
    viewer.RunViewer();
    FAIL() << "the viewer ran without its store";
  } catch (const console::FatalError& e) {
    EXPECT_EQ(e.number, 7);
  }
}

TEST(InfoTextTest, SlotsBeyondTheDocumentAreEmptyAndTheMemoryComesBack) {
  testing_support::TestMachine m;
  const std::size_t free_before = m.machine.dos.free_memory();
  const std::array<std::string_view, 2> lines = {"one", "two"};
  {
    viewer::InfoText info(m.machine.dos, lines);
    EXPECT_EQ(info[0], "");
    EXPECT_EQ(info[1], "one");
    EXPECT_EQ(info[2], "two");
    EXPECT_EQ(info[3], "");
    EXPECT_EQ(info[999], "");
    EXPECT_LT(m.machine.dos.free_memory(), free_before);
  }
  // Leaving the inner block destroyed info, which must return all it took.
  EXPECT_EQ(m.machine.dos.free_memory(), free_before);
}

}  // namespace
