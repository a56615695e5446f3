#include "vt/conversation.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "machine_look.h"
#include "pc/console_driver.h"
#include "pc/video.h"
#include "terminal_model.h"

namespace vt {
namespace {

using namespace std::chrono_literals;
using hosting::Duration;
using pc::KeyEvent;
// Every time here is a span since the run began.
constexpr hosting::Instant kStart{};
using vt_test::TerminalModel;

constexpr KeyEvent kEscape{0x1B, 0x01};
constexpr KeyEvent kX{'x', 0x2D};
constexpr KeyEvent kCtrlC{0x03, 0x2E};
constexpr KeyEvent kDown{0xE0, 0x50};
constexpr KeyEvent kPageDown{0xE0, 0x51};

// xterm 379's answers to the first questions, and to the colour questions that follow.
constexpr std::string_view kXtermFirst = "\x1b[>41;379;0c\x1b[?2026;0$y\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
constexpr std::string_view kXtermColours = "\x1bP1$r0;38:2::55:115:195m\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";

// How the link brings a terminal's answers back: after `latency`, in pieces cut at
// `cuts` (offsets into the answer) with `pause` between them.
struct Answering {
  bool answers = true;
  Duration latency = 0ms;
  std::vector<std::size_t> cuts;
  Duration pause = 0ms;
  int copies = 1;  // a link that doubles what it carries
};

Answering Link(Duration latency, std::vector<std::size_t> cuts = {}, Duration pause = 0ms, int copies = 1) {
  return {true, latency, std::move(cuts), pause, copies};
}
const Answering kSilent{false, 0ms, {}, 0ms, 1};

// The screen a host is handed: the program's cells and the console that rings bells.
struct ProgramScreen {
  pc::Video video;
  pc::ConsoleDriver console{video};
  const pc::Screen screen{video, console};
  // The program draws something to be presented.
  void Draw() { video.at(0, 0) = {'Q', 0x1E}; }
};

// A run of the core as a host drives it: it wakes when bytes arrive and when the
// core asks, and the terminal (a model of what it shows) answers over a link.
class LinkedRun {
 public:
  explicit LinkedRun(Answering answering, std::string_view term = "xterm", std::string_view colorterm = "")
      : answering_(answering), conversation_({term, colorterm, 0x7F, true, {80, 25}}, kStart) {}

  // The program has drawn and waits.
  void Draw() {
    program_.Draw();
    Present();
  }
  void Present() {
    conversation_.Present(program_.screen, kStart + now_);
    Send();
  }
  // The person types `bytes` at `at`, in pieces cut at `cuts` with `pause` between.
  void Type(Duration at, std::string_view bytes, std::vector<std::size_t> cuts = {}, Duration pause = 0ms) {
    Schedule(at, bytes, cuts, pause);
  }
  // Duration goes on to `until`, the core woken as a host wakes it.
  void RunUntil(Duration until) {
    for (;;) {
      const auto next_byte = arrivals_.empty() ? until : std::min(until, arrivals_.begin()->first);
      const std::optional<hosting::Instant> woken = conversation_.wake_at();
      const std::optional<Duration> wake = woken ? std::optional<Duration>(*woken - kStart) : std::nullopt;
      if (wake && *wake < next_byte) {
        now_ = std::max(now_, *wake);
        conversation_.TimePassed(kStart + now_);
      } else if (!arrivals_.empty() && arrivals_.begin()->first <= until) {
        now_ = arrivals_.begin()->first;
        conversation_.Received(arrivals_.begin()->second, kStart + now_);
        arrivals_.erase(arrivals_.begin());
      } else {
        now_ = until;
        conversation_.TimePassed(kStart + now_);
        break;
      }
      Send();
      TakeKeys();
    }
    Send();
    TakeKeys();
  }
  // The end as a host's Finish does it: the answers still due, then the give-back.
  // How long it waited.
  Duration End() {
    const Duration began = now_;
    conversation_.Ending(kStart + now_);
    while (const std::optional<hosting::Instant> until = conversation_.end_waits_until())
      RunUntil(arrivals_.empty() ? *until - kStart : std::min(*until - kStart, arrivals_.begin()->first));
    conversation_.Leave(program_.screen);
    Send();
    return now_ - began;
  }

  std::vector<KeyEvent> keys;
  bool program_reads = true;      // false: its output is stuck, the keys wait in the core
  std::vector<std::string> sent;  // each write to the terminal
  Conversation& conversation() { return conversation_; }
  const TerminalModel& terminal() const { return terminal_; }
  pc::ConsoleDriver& console() { return program_.console; }
  Duration now() const { return now_; }
  // What reached the program's side after the end: the shell would read it.
  bool nothing_left() const { return arrivals_.empty(); }

 private:
  void Schedule(Duration at, std::string_view bytes, const std::vector<std::size_t>& cuts, Duration pause) {
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
      arrivals_.emplace(at, std::string(bytes.substr(from, cut - from)));
      from = cut;
      at += pause;
    }
    arrivals_.emplace(at, std::string(bytes.substr(from)));
  }
  void Send() {
    std::string bytes = conversation_.TakeOutput();
    if (bytes.empty()) return;
    sent.push_back(bytes);
    terminal_.Feed(bytes);
    if (!answering_.answers) return;
    for (int copy = 0; copy < answering_.copies; ++copy) {
      if (bytes.find(TerminalSurvey::kFirstQueries) != std::string::npos) Answer(kXtermFirst);
      if (bytes.find(TerminalSurvey::kColourQueries) != std::string::npos) Answer(kXtermColours);
    }
  }
  // A link keeps the order of what it carries: a copy follows what it copies.
  void Answer(std::string_view answer) {
    const Duration at = std::max(now_ + answering_.latency, answered_until_);
    Schedule(at, answer, answering_.cuts, answering_.pause);
    answered_until_ = at + answering_.pause * static_cast<int>(answering_.cuts.size());
  }
  void TakeKeys() {
    if (!program_reads) return;
    while (const auto key = conversation_.TakeKey()) keys.push_back(*key);
  }

  Answering answering_;
  Conversation conversation_;
  TerminalModel terminal_{80, 25};
  ProgramScreen program_;
  std::multimap<Duration, std::string> arrivals_;
  Duration answered_until_ = 0ms;  // when the last answer's last piece arrives
  Duration now_ = 0ms;
};

struct LinkCase {
  const char* name;
  Answering answering;
  std::vector<std::pair<Duration, std::string_view>> typed;  // when, what
  std::vector<KeyEvent> keys;                            // what the program gets
  Duration end_at;                                           // when the person ends the run
  Duration end_wait_at_most;
  bool recognised = true;                                // the terminal's 24-bit colour found
};

const std::vector<std::size_t> kInPieces = {3, 9, 13, 20, 30};  // answers cut anywhere

const LinkCase kLinkCases[] = {
    {"no latency", Link(0ms), {{3000ms, "x"}}, {kX}, 4000ms, 0ms},
    {"50 ms", Link(50ms), {{3000ms, "x"}}, {kX}, 4000ms, 0ms},
    {"400 ms", Link(400ms), {{3000ms, "x"}}, {kX}, 4000ms, 0ms},
    {"1 s", Link(1000ms), {{5000ms, "x"}}, {kX}, 6000ms, 0ms},
    {"in pieces 30 ms apart", Link(50ms, kInPieces, 30ms), {{3000ms, "x"}}, {kX}, 4000ms, 0ms},
    {"cut after the ESC", Link(50ms, {1}, 100ms), {{3000ms, "x"}}, {kX}, 4000ms, 0ms},
    {"cut after ESC [", Link(50ms, {2}, 100ms), {{3000ms, "x"}}, {kX}, 4000ms, 0ms},
    {"late by 1.5 s", Link(1500ms), {{5000ms, "x"}}, {kX}, 6000ms, 0ms},
    {"doubled, in pieces", Link(50ms, {3, 9, 20}, 30ms, 2), {{3000ms, "x"}}, {kX}, 4000ms, 0ms},
    // A person quicker than the link: the keys come first, in order, none lost.
    {"keys typed ahead of the answers", Link(400ms, kInPieces, 30ms), {{5ms, "x"}, {10ms, "\x1b"}}, {kX, kEscape},
     4000ms, 0ms},
    // The end comes while the answers are on their way: it waits for them, and asks
    // nothing more, so the colours need not be found.
    {"answers after Escape", Link(400ms), {{5ms, "x"}, {10ms, "\x1b"}}, {kX, kEscape}, 20ms, 400ms, false},
    {"1 s link, the end early", Link(1000ms), {{5ms, "x"}}, {kX}, 20ms, 1000ms, false},
    // A terminal that never answers costs the end nothing once it had time to.
    {"silent", kSilent, {{3000ms, "x"}, {3001ms, "\x1b"}}, {kX, kEscape}, 3100ms, 0ms, false},
};

TEST(ConversationTest, NoAnswerIsEverAKeyAndNothingIsLeftForTheShell) {
  for (const LinkCase& c : kLinkCases) {
    SCOPED_TRACE(c.name);
    LinkedRun run(c.answering);
    run.Draw();
    for (const auto& [at, bytes] : c.typed) run.Type(at, bytes);
    run.RunUntil(c.end_at);
    run.Present();
    EXPECT_LE(run.End(), c.end_wait_at_most);
    EXPECT_EQ(run.keys, c.keys);
    EXPECT_TRUE(run.nothing_left()) << "answers still on their way at the end";
    EXPECT_EQ(run.conversation().survey().colour_mode(),
              c.recognised ? vt::ColourMode::kTrueColour : vt::ColourMode::kStandard16);
    const std::string last = run.sent.empty() ? "" : run.sent.back();
    EXPECT_EQ(last.find(TerminalSurvey::kColourQueries), std::string::npos) << "a question asked at the end";
  }
}

TEST(ConversationTest, TheBoundComesFromTheMeasuredRoundTrip) {
  LinkedRun quick(Link(40ms));
  quick.Draw();
  quick.RunUntil(100ms);
  EXPECT_EQ(quick.conversation().round_trip(), 40ms);

  // Asked at the first frame; by the bound's end nothing was said: given up.
  LinkedRun silent(kSilent);
  silent.Draw();
  silent.RunUntil(Conversation::kFirstAnswerWithin - 1ms);
  EXPECT_TRUE(silent.conversation().end_waits_until());
  silent.RunUntil(Conversation::kFirstAnswerWithin);
  EXPECT_FALSE(silent.conversation().end_waits_until());
}

TEST(ConversationTest, AnEscapeTypedWhileAnswersAreDueActsOnceTheyAreIn) {
  LinkedRun run(Link(400ms));
  run.Draw();
  run.Type(5ms, "\x1b");
  run.RunUntil(300ms);
  EXPECT_TRUE(run.keys.empty());  // it may yet be an answer's
  run.RunUntil(3000ms);
  EXPECT_EQ(run.keys, (std::vector<KeyEvent>{kEscape}));
}

TEST(ConversationTest, AnEscapeSettledWhileFramingIsAKeyAtOnce) {
  // The answers' time runs out between the host's last read and its frame: the
  // Escape that waited on them is a key now, not left inside for the next byte.
  Conversation conversation({"xterm", "", 0x7F, true, {80, 25}}, kStart);
  ProgramScreen program;
  program.Draw();
  conversation.Present(program.screen, kStart);
  conversation.Received("\x1b", kStart + 5ms);
  conversation.Present(program.screen, kStart + Conversation::kFirstAnswerWithin);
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
      // Right after a lone ESC the short wait holds: what a slow link costs.
      {"\x1b[B", {1}, 20ms, {kEscape, {'[', 0x1A}, {'B', 0x30}}},
  };
  for (const SplitKey& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes.substr(1) << " cut " << c.cuts.size() << " times, " << c.pause.count()
                                    << " ms");
    LinkedRun run(Link(0ms));
    run.Draw();
    run.RunUntil(1000ms);
    run.Type(1000ms, c.bytes, c.cuts, c.pause);
    run.RunUntil(3000ms);
    EXPECT_EQ(run.keys, c.keys);
  }
}

TEST(ConversationTest, WhileTheProgramDoesNotReadTheClockStillRuns) {
  // Output stuck: keys are read but not taken. Escape, then Ctrl+C seconds later, are
  // two keys; the Ctrl+C is the way out.
  LinkedRun run(Link(0ms));
  run.Draw();
  run.RunUntil(1000ms);
  run.program_reads = false;
  run.Type(1000ms, "\x1b");
  run.Type(3000ms, "\x03");
  run.RunUntil(2000ms);
  EXPECT_FALSE(run.conversation().interrupt_typed());
  run.RunUntil(3500ms);
  EXPECT_TRUE(run.conversation().interrupt_typed());
  EXPECT_EQ(run.conversation().TakeKey(), kEscape);
  EXPECT_EQ(run.conversation().TakeKey(), kCtrlC);
}

TEST(ConversationTest, BellsRingWithTheirFrameOnce) {
  LinkedRun run(kSilent);
  run.console().Write('\a');
  run.console().Write('\a');
  run.Present();  // nothing drawn yet: the terminal is left alone
  EXPECT_EQ(run.terminal().bells(), 0);
  run.Draw();
  EXPECT_EQ(run.terminal().bells(), 2);
  run.Present();
  run.console().Write('\a');
  run.End();
  EXPECT_EQ(run.terminal().bells(), 3);
}

TEST(ConversationTest, AStopGivesTheKeyboardModeBackAndAContinueTakesItAgain) {
  constexpr std::string_view kKittyFirst = "\x1b[>1;4000;0c\x1b[?2026;2$y\x1b[?0u\x1b[?62;22c";
  Conversation conversation({"xterm-kitty", "truecolor", 0x7F, true, {80, 25}}, kStart);
  ProgramScreen program;
  program.Draw();
  conversation.Present(program.screen, kStart);
  conversation.TakeOutput();
  conversation.Received(kKittyFirst, kStart + 10ms);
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
  LinkedRun run(Link(10ms), "xterm", "truecolor");
  run.Draw();
  run.RunUntil(500ms);
  run.sent.clear();
  run.Present();
  EXPECT_TRUE(run.sent.empty()) << run.sent.front();
}

TEST(ConversationTest, AResizeRepaintsWithTheNextFrame) {
  LinkedRun run(kSilent);
  run.Draw();
  run.conversation().Resized({100, 30});
  run.sent.clear();
  run.Present();
  ASSERT_EQ(run.sent.size(), 1u);
  EXPECT_NE(run.sent[0].find("\x1b[2J"), std::string::npos);
}

TEST(ConversationTest, TheEndGivesThePenBack) {
  LinkedRun run(kSilent);
  run.Draw();
  run.End();
  EXPECT_EQ(run.terminal().pen(), vt_test::Pen{});
  EXPECT_TRUE(run.terminal().autowrap());
  EXPECT_TRUE(run.terminal().cursor_visible());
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
    Conversation conversation({c.term, "", 0x7F, c.keys_from_terminal, {80, 25}}, kStart);
    ProgramScreen program;
    program.Draw();
    conversation.Present(program.screen, kStart);
    const std::string asked = conversation.TakeOutput();
    EXPECT_EQ(asked, c.keys_from_terminal ? TerminalSurvey::kFirstQueries : "");  // questions, no picture
    if (c.answers) conversation.Received(kXtermFirst, kStart + 30ms);
    conversation.TimePassed(kStart + Conversation::kFirstAnswerWithin);
    conversation.Present(program.screen, kStart + Conversation::kFirstAnswerWithin);
    EXPECT_EQ(conversation.refused(), c.refused);
    EXPECT_EQ(conversation.TakeOutput().find("Q") != std::string::npos, !c.refused);
  }
}

}  // namespace
}  // namespace vt
