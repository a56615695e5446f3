#include "vt/conversation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "pc/console_driver.h"
#include "pc/video.h"
#include "support/loop_run.h"
#include "support/recorded_terminals.h"
#include "support/scripted_run.h"

namespace vt {
namespace {

using namespace std::chrono_literals;
using hosting::Duration;
using hosting::Instant;
using pc::KeyEvent;
using testing_support::kRunStart;
using testing_support::LinkShape;
using testing_support::LoopRun;
using testing_support::Recorded;
using testing_support::RecordedTerminal;

using testing_support::kEscape;
constexpr KeyEvent kX{'x', 0x2D};
constexpr KeyEvent kDown{0xE0, 0x50};
constexpr KeyEvent kPageDown{0xE0, 0x51};

constexpr const RecordedTerminal* kXterm = &Recorded("xterm 379");
constexpr const RecordedTerminal* kSilent = nullptr;

// A link whose answers come back `round_trip` after the questions went out, cut at
// `cuts` with `pause` between the pieces, `copies` times.
LinkShape Link(Duration round_trip, std::vector<std::size_t> cuts = {}, Duration pause = 0ms, int copies = 1) {
  return {round_trip / 2, 0, std::move(cuts), pause, copies};
}

// The screen a host is handed: the program's cells and the console that rings bells.
struct ProgramScreen {
  pc::Video video;
  pc::ConsoleDriver console{video};
  const pc::HostView screen{video, console};
  // The program draws something to be presented.
  void Draw() { video.at(0, 0) = {'Q', 0x1E}; }
};

struct LinkCase {
  const char* name;
  const RecordedTerminal* answers;
  LinkShape link;
  std::vector<std::pair<Duration, std::string_view>> typed;  // when, what; the run ends at its Escape
  std::vector<KeyEvent> keys;                                // what the program gets
  Duration end_wait_at_most;
  bool recognised = true;                                    // the terminal's 24-bit colour found
};

const std::vector<std::size_t> kInPieces = {3, 9, 13, 20, 30};  // answers cut anywhere

const LinkCase kLinkCases[] = {
    {"no latency", kXterm, Link(0ms), {{3000ms, "x"}, {4000ms, "\x1b"}}, {kX, kEscape}, 0ms},
    {"50 ms", kXterm, Link(50ms), {{3000ms, "x"}, {4000ms, "\x1b"}}, {kX, kEscape}, 0ms},
    {"400 ms", kXterm, Link(400ms), {{3000ms, "x"}, {4000ms, "\x1b"}}, {kX, kEscape}, 0ms},
    {"1 s", kXterm, Link(1000ms), {{5000ms, "x"}, {6000ms, "\x1b"}}, {kX, kEscape}, 0ms},
    {"in pieces 30 ms apart", kXterm, Link(50ms, kInPieces, 30ms), {{3000ms, "x"}, {4000ms, "\x1b"}}, {kX, kEscape}, 0ms},
    {"cut after the ESC", kXterm, Link(50ms, {1}, 100ms), {{3000ms, "x"}, {4000ms, "\x1b"}}, {kX, kEscape}, 0ms},
    {"cut after ESC [", kXterm, Link(50ms, {2}, 100ms), {{3000ms, "x"}, {4000ms, "\x1b"}}, {kX, kEscape}, 0ms},
    {"late by 1.5 s", kXterm, Link(1500ms), {{5000ms, "x"}, {6000ms, "\x1b"}}, {kX, kEscape}, 0ms},
    {"doubled, in pieces", kXterm, Link(50ms, {3, 9, 20}, 30ms, 2), {{3000ms, "x"}, {4000ms, "\x1b"}}, {kX, kEscape},
     0ms},
    // A person quicker than the link: the keys come first, in order, none lost; the
    // end waits for the answers still on their way, and asks nothing more, so the
    // colours need not be found.
    {"keys typed ahead of the answers", kXterm, Link(400ms, kInPieces, 30ms), {{5ms, "x"}, {10ms, "\x1b"}},
     {kX, kEscape}, 400ms, false},
    // An Escape waits for the answers half a second at most.
    {"1 s link, the end early", kXterm, Link(1000ms), {{5ms, "x"}, {10ms, "\x1b"}}, {kX, kEscape}, 500ms, false},
    // A terminal that never answers costs the end nothing once it had time to.
    {"silent", kSilent, Link(0ms), {{3000ms, "x"}, {3001ms, "\x1b"}}, {kX, kEscape}, 0ms, false},
};

TEST(ConversationTest, NoAnswerIsEverAKeyAndNothingIsLeftForTheShell) {
  for (const LinkCase& c : kLinkCases) {
    SCOPED_TRACE(c.name);
    LoopRun run(c.answers, c.link);
    run.Draw();
    for (const auto& [at, bytes] : c.typed) run.link.Type(at, bytes);
    run.RunToEscape(10000ms);
    EXPECT_LE(run.End(), c.end_wait_at_most);
    EXPECT_EQ(run.keys, c.keys);
    EXPECT_TRUE(run.link.nothing_left()) << "answers still on their way at the end";
    EXPECT_EQ(run.display.conversation().survey().colour_mode(),
              c.recognised ? vt::ColourMode::kTrueColour : vt::ColourMode::kStandard16);
    const std::string last = run.link.sent().empty() ? "" : run.link.sent().back().bytes;
    EXPECT_EQ(last.find(TerminalSurvey::kColourQueries), std::string::npos) << "a question asked at the end";
  }
}

TEST(ConversationTest, TheBoundComesFromTheMeasuredRoundTrip) {
  LoopRun quick(kXterm, Link(40ms));
  quick.Draw();
  quick.PollUntil(100ms);
  EXPECT_EQ(quick.display.conversation().round_trip(), 40ms);

  // Asked at the first frame; by the bound's end nothing was said: given up.
  LoopRun silent(kSilent);
  silent.Draw();
  silent.Poll();
  EXPECT_EQ(silent.display.end_waits_until(), kRunStart + Conversation::kFirstAnswerWithin);
  silent.PollUntil(Conversation::kFirstAnswerWithin);
  EXPECT_FALSE(silent.display.end_waits_until());
}

TEST(ConversationTest, AnEscapeTypedWhileAnswersAreDueActsOnceTheyAreIn) {
  LoopRun run(kXterm, Link(1500ms));
  run.Draw();
  run.link.Type(5ms, "\x1b");
  run.PollUntil(300ms);
  EXPECT_TRUE(run.keys.empty());  // it may yet be an answer's
  run.PollUntil(3000ms);
  EXPECT_EQ(run.keys, (std::vector<KeyEvent>{kEscape}));
}

TEST(ConversationTest, AnEscapeSettledWhileFramingIsAKeyAtOnce) {
  // The answers' time runs out between the host's last read and its frame: the
  // Escape that waited on them is a key now, not left inside for the next byte.
  Conversation conversation({"xterm", "", 0x7F, true, {80, 25}}, kRunStart);
  ProgramScreen program;
  program.Draw();
  conversation.Present(program.screen, kRunStart);
  conversation.Received("\x1b", kRunStart + 5ms);
  conversation.Present(program.screen, kRunStart + Conversation::kFirstAnswerWithin);
  EXPECT_EQ(conversation.TakeKey(), kEscape);
}

struct SplitKey {
  std::string_view bytes;
  std::vector<std::size_t> cuts;
  Duration pause;
  std::vector<KeyEvent> keys;
};

TEST(ConversationTest, AKeySplitByTheLinkIsOneKeyOnceItsSequenceHasBegun) {
  const SplitKey cases[] = {
      {"\x1b[B", {1, 2}, 5ms, {kDown}},
      {"\x1b[B", {2}, 20ms, {kDown}},
      {"\x1b[B", {2}, 50ms, {kDown}},
      {"\x1b[B", {2}, 400ms, {kDown}},
      {"\x1b[6~", {1, 2, 3}, 5ms, {kPageDown}},
      {"\x1b[6~", {2, 3}, 20ms, {kPageDown}},
      {"\x1b[6~", {2, 3}, 50ms, {kPageDown}},
      // Right after a lone ESC the short wait holds: what a local link costs.
      {"\x1b[B", {1}, 20ms, {kEscape, {'[', 0x1A}, {'B', 0x30}}},
  };
  for (const SplitKey& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes.substr(1) << " cut " << c.cuts.size() << " times, " << c.pause.count()
                                    << " ms");
    LoopRun run(kXterm, Link(0ms));
    run.Draw();
    run.PollUntil(1000ms);
    run.link.Type(1000ms, c.bytes, c.cuts, c.pause);
    run.PollUntil(3000ms);
    EXPECT_EQ(run.keys, c.keys);
  }
}

TEST(ConversationTest, WhatTheHostReadsLateIsTakenAsComeInTime) {
  // The program took the x and was busy: the rest of the key after it lay unread
  // meanwhile, and is still the rest of that key.
  LoopRun run(kXterm, Link(0ms));
  run.Draw();
  run.PollUntil(1000ms);
  run.link.Type(1000ms, "x\x1b");
  run.link.Type(1005ms, "[B");
  run.Poll();
  ASSERT_EQ(run.keys, (std::vector<KeyEvent>{kX}));
  run.link.RunUntil(3000ms);
  run.Poll();
  EXPECT_EQ(run.keys, (std::vector<KeyEvent>{kX, kDown}));
}

// Byte patterns that must never trap a person: whatever came before, a key typed
// after a pause is that key, and Escape acts within its bound.
TEST(ConversationTest, NoBytePatternKeepsEscapeFromActingOrEatsTheKeyAfterIt) {
  // A device attributes answer that never ends: its round is half answered.
  constexpr RecordedTerminal kCutShort{
      "its device attributes cut short",     "xterm", "", "\x1b[>41;379;0c\x1b[?2026;0$y\x1b[?64;1;2;6", "",
      vt::ColourMode::kStandard16, true, false};
  struct Trap {
    const char* name;
    const RecordedTerminal* answers;
    LinkShape link;
    std::vector<std::pair<Duration, std::string_view>> typed;  // the keys come at once, or as cut here
    std::vector<std::size_t> cuts;
    Duration pause;
    std::vector<KeyEvent> keys;  // the last one is Escape, which ends the run
    Duration escape_acts_by;     // since the run began
  };
  const Trap traps[] = {
      {"an answer that never ends, then a key", &kCutShort, Link(20ms), {{500ms, "x"}, {3500ms, "\x1b"}}, {}, 0ms,
       {kX, kEscape}, 3500ms + KeyDecoder::kEscapeWait},
      {"a sequence cut off, then a key after a pause", kXterm, Link(0ms), {{3000ms, "\x1b[12;z\x1b"}}, {5, 7}, 50ms,
       {{'z', 0x2C}, kEscape}, 3100ms + KeyDecoder::kEscapeWait},
      {"a silent terminal and an early Escape", kSilent, Link(0ms), {{100ms, "\x1b"}}, {}, 0ms, {kEscape}, 1100ms},
      // Over a link of 50 ms each way, measured: a split right after the ESC is still one key.
      {"a key split after its ESC by 20 ms", kXterm, Link(100ms), {{3000ms, "\x1b[B\x1b"}}, {1, 3}, 20ms,
       {kDown, kEscape}, 3040ms + 200ms},
      {"a key split after its ESC by 50 ms", kXterm, Link(100ms), {{3000ms, "\x1b[B\x1b"}}, {1, 3}, 50ms,
       {kDown, kEscape}, 3100ms + 200ms},
  };
  for (const Trap& c : traps) {
    SCOPED_TRACE(c.name);
    LoopRun run(c.answers, c.link);
    run.Draw();
    for (const auto& [at, bytes] : c.typed) run.link.Type(at, bytes, c.cuts, c.pause);
    run.RunToEscape(10000ms);
    EXPECT_EQ(run.keys, c.keys);
    EXPECT_LE(run.link.Now(), kRunStart + c.escape_acts_by) << "Escape acted late";
  }
}

// A program that draws its first row anew for each key, as a page key redraws the
// window: each frame replaces the one before it, and takes some 90 bytes.
void RedrawForEachKey(LoopRun& run, Duration until) {
  do {
    run.Poll();
    for (int column = 0; column < 80; ++column)
      run.video.at(0, column) = {static_cast<std::uint8_t>('a' + (run.keys.size() + column) % 26), 0x07};
  } while (run.link.Now() < kRunStart + until);
}

// The frames sent from `from` on: each write to the terminal is one.
std::size_t FramesSent(const LoopRun& run, Duration from) {
  return static_cast<std::size_t>(std::count_if(run.link.sent().begin(), run.link.sent().end(),
                                                [&](const auto& sent) { return sent.at >= kRunStart + from; }));
}

TEST(ConversationTest, OverASlowLinkNoMoreThanARoundTripCarriesIsOnItsWayAndTheLatestScreenGoesNext) {
  struct Case {
    const char* name;
    const RecordedTerminal* answers;
    std::size_t frames_at_most, frames_at_least;  // of the ten the keys make, how many go
  };
  const Case cases[] = {
      {"a terminal that answers", kXterm, 4, 2},
      {"a terminal that answers nothing is paced by nothing", kSilent, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 9600 bit/s, 50 ms each way: a frame of the row takes about 100 ms to cross, and
    // no more than a round trip carries is on its way, a frame or two.
    LoopRun run(c.answers, {.delay = 50ms, .bytes_per_second = 960, .cuts = {}, .pause = 0ms, .copies = 1});
    run.Draw();
    RedrawForEachKey(run, 3000ms);
    for (int key = 0; key < 10; ++key) run.link.Type(3000ms + key * 20ms, "x");
    RedrawForEachKey(run, 6000ms);
    run.link.LetAllCross();
    EXPECT_EQ(run.keys.size(), 10u);
    EXPECT_EQ(run.link.terminal().RowText(0).substr(0, 3), "klm");
    EXPECT_LE(FramesSent(run, 3000ms), c.frames_at_most) << "superseded frames crossed the link";
    EXPECT_GE(FramesSent(run, 3000ms), c.frames_at_least);
    run.End();
    EXPECT_TRUE(run.link.nothing_left()) << "an answer left for the shell";
  }
}

TEST(ConversationTest, AFrameLargerThanARoundTripCarriesGoesInPiecesEachAnsweredFirst) {
  LoopRun run(kXterm, {.delay = 50ms, .bytes_per_second = 960, .cuts = {}, .pause = 0ms, .copies = 1});
  const auto fill = [&](std::uint8_t character) {
    for (int row = 0; row < 25; ++row)
      for (int column = 0; column < 80; ++column)
        run.video.at(row, column) = {static_cast<std::uint8_t>(character + (row + column) % 2), static_cast<std::uint8_t>(0x10 + row % 7)};
  };
  fill('a');
  run.PollUntil(20000ms);  // the first frame's answer tells the link's rate
  const std::size_t before = run.link.sent().size();
  run.link.Type(20000ms, "x");
  run.Poll();
  fill('k');
  run.PollUntil(40000ms);
  run.link.LetAllCross();
  const auto& sent = run.link.sent();
  ASSERT_GT(sent.size() - before, 2u) << "one frame, not pieces";
  for (std::size_t i = before; i < sent.size(); ++i)
    EXPECT_LE(sent[i].bytes.size(), FramePacer::kLeastPiece + 2 * 8 + FramePacer::kQuery.size()) << "write " << i;
  EXPECT_EQ(run.link.terminal().RowText(24).substr(0, 2), "kl");
}

// Near the terminal a frame goes once the way that looks shortest is drawn: there a
// byte costs less than the time it takes to save it. Far from it, the shortest of
// several drawings goes, which for the viewer's first page down is shorter.
TEST(ConversationTest, OnlyFarFromTheTerminalIsAFrameTheShortestOfSeveralDrawings) {
  const auto screen_after = [](std::vector<KeyEvent> keys) {
    testing_support::TestMachine test;
    testing_support::RunScripted(test, keys);
    return test.machine.video.cells();
  };
  const auto viewer = screen_after({{' ', 0x39}}), paged = screen_after({{' ', 0x39}, kPageDown});
  const auto page_down_bytes = [&](Duration round_trip) {
    LoopRun run(kXterm, Link(round_trip));
    const auto show = [&](const auto& cells) {
      for (int at = 0; at < pc::Video::kColumns * pc::Video::kRows; ++at)
        run.video.at(at / pc::Video::kColumns, at % pc::Video::kColumns) = cells[static_cast<std::size_t>(at)];
    };
    show(viewer);
    run.PollUntil(1000ms);
    run.link.LetAllCross();
    const std::size_t before = run.link.sent().size();
    show(paged);
    run.PollUntil(2000ms);
    std::size_t bytes = 0;
    for (std::size_t i = before; i < run.link.sent().size(); ++i) bytes += run.link.sent()[i].bytes.size();
    return bytes;
  };
  EXPECT_LT(page_down_bytes(20ms), page_down_bytes(0ms));
}

TEST(ConversationTest, ATerminalThatStopsAnsweringIsPacedNoMore) {
  // It answered its first questions, status included, and then nothing at all.
  constexpr RecordedTerminal kStopsAnswering{"answers only the first questions", "xterm", "",
                                             "\x1b[>41;379;0c\x1b[0n\x1b[?64;1;2;6c", "", vt::ColourMode::kStandard16,
                                             true, false};
  LoopRun run(&kStopsAnswering, Link(20ms));
  run.Draw();
  run.PollUntil(1000ms);
  ASSERT_TRUE(run.display.conversation().survey().reports_status());
  for (int key = 0; key < 10; ++key) run.link.Type(2000ms + key * 1000ms, "x");
  RedrawForEachKey(run, 12000ms);
  run.link.LetAllCross();
  EXPECT_EQ(run.link.terminal().RowText(0).substr(0, 3), "klm") << "frames held back for ever";
}

TEST(ConversationTest, TheQuestionsGoFirstAndWhereTheirAnswersComeSoonThePictureIsDrawnOnce) {
  struct Case {
    Duration round_trip;
    int pictures;                // how often the cell is drawn
    Duration first_picture_by;   // since the run began
  };
  // The colour questions the first answers raise hold the frame back only where
  // their answers can come within the first frame's wait; later, they repaint it.
  const Case cases[] = {{0ms, 1, 0ms}, {60ms, 1, 120ms}, {100ms, 2, 100ms},
                        {400ms, 2, Conversation::kFirstFrameWaitsAtMost}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.round_trip.count() << " ms round trip");
    LoopRun run(kXterm, Link(c.round_trip));
    run.Draw();
    run.PollUntil(3000ms);
    const auto& sent = run.link.sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(sent[0].bytes.starts_with(TerminalSurvey::kFirstQueries)) << "something went before the questions";
    int pictures = 0;
    std::optional<Instant> first;
    for (const auto& write : sent) {
      if (write.bytes.find('Q') == std::string::npos) continue;
      ++pictures;
      if (!first) first = write.at;
    }
    EXPECT_EQ(pictures, c.pictures);
    EXPECT_LE(*first, kRunStart + c.first_picture_by);
    run.link.LetAllCross();
    EXPECT_EQ(run.link.terminal().at(0, 0).pen.foreground, 0x1FFFF55) << "not in the colours the answers call for";
  }
}

TEST(ConversationTest, BellsRingWithTheirFrameOnce) {
  LoopRun run(kSilent);
  run.console.Write('\a');
  run.console.Write('\a');
  run.Poll();  // nothing drawn yet: the terminal is left alone
  EXPECT_TRUE(run.link.sent().empty());
  run.Draw();
  run.Poll();
  run.link.LetAllCross();
  EXPECT_EQ(run.link.terminal().bells(), 2);
  run.Poll();
  run.console.Write('\a');
  run.End();
  EXPECT_EQ(run.link.terminal().bells(), 3);
}

TEST(ConversationTest, AStopGivesTheKeyboardModeBackAndAContinueTakesItAgain) {
  const std::string_view kKittyFirst = Recorded("kitty 0.26").first_answers;
  Conversation conversation({"xterm-kitty", "truecolor", 0x7F, true, {80, 25}}, kRunStart);
  ProgramScreen program;
  program.Draw();
  conversation.Present(program.screen, kRunStart);
  conversation.TakeOutput();
  conversation.Received(kKittyFirst, kRunStart + 10ms);
  EXPECT_EQ(conversation.TakeOutput(), "\x1b[>1u");
  conversation.Stopped(program.screen);
  const std::string given_back = conversation.TakeOutput();
  EXPECT_TRUE(given_back.starts_with("\x1b[<u")) << given_back;
  EXPECT_EQ(conversation.GiveBackBytes(), "");  // the terminal is the shell's
  conversation.Continued({80, 25});
  EXPECT_EQ(conversation.TakeOutput(), "\x1b[>1u");
  conversation.Leave(program.screen);
  EXPECT_TRUE(conversation.TakeOutput().starts_with("\x1b[<u"));
}

TEST(ConversationTest, AnswersThatChangeNothingRepaintNothing) {
  LoopRun run(&Recorded("VTE"), Link(10ms));
  run.Draw();
  run.PollUntil(500ms);
  const std::size_t writes = run.link.sent().size();
  run.PollUntil(2000ms);
  EXPECT_EQ(run.link.sent().size(), writes) << run.link.sent().back().bytes;
}

TEST(ConversationTest, AResizeRepaintsWithTheNextFrame) {
  Conversation conversation({"xterm", "", 0x7F, false, {80, 25}}, kRunStart);
  ProgramScreen program;
  program.Draw();
  conversation.Present(program.screen, kRunStart);
  conversation.TakeOutput();
  conversation.Resized({100, 30});
  conversation.Present(program.screen, kRunStart + 10ms);
  EXPECT_NE(conversation.TakeOutput().find("\x1b[2J"), std::string::npos);
}

TEST(ConversationTest, TheEndGivesThePenBack) {
  LoopRun run(kSilent);
  run.Draw();
  run.Poll();
  run.End();
  EXPECT_EQ(run.link.terminal().pen(), vt_test::Pen{});
  EXPECT_TRUE(run.link.terminal().autowrap());
  EXPECT_TRUE(run.link.terminal().cursor_visible());
}

struct DumbCase {
  const char* name;
  std::string_view term;
  bool keys_from_terminal;
  bool answers;
  bool refused;
};

TEST(ConversationTest, ATerminalNamedDumbIsDrawnOnOnlyWhenItAnswers) {
  const DumbCase cases[] = {
      {"dumb, silent", "dumb", true, false, true},
      {"TERM unset, silent", "", true, false, true},
      {"dumb, answering", "dumb", true, true, false},
      {"dumb, its answers unreadable", "dumb", false, false, true},
  };
  for (const DumbCase& c : cases) {
    SCOPED_TRACE(c.name);
    Conversation conversation({c.term, "", 0x7F, c.keys_from_terminal, {80, 25}}, kRunStart);
    ProgramScreen program;
    program.Draw();
    conversation.Present(program.screen, kRunStart);
    const std::string asked = conversation.TakeOutput();
    EXPECT_EQ(asked, c.keys_from_terminal ? TerminalSurvey::kFirstQueries : "");  // questions, no picture
    if (c.answers) conversation.Received(kXterm->first_answers, kRunStart + 30ms);
    conversation.TimePassed(kRunStart + Conversation::kFirstAnswerWithin);
    conversation.Present(program.screen, kRunStart + Conversation::kFirstAnswerWithin);
    EXPECT_EQ(conversation.refused(), c.refused);
    EXPECT_EQ(conversation.TakeOutput().find("Q") != std::string::npos, !c.refused);
  }
}

}  // namespace
}  // namespace vt
