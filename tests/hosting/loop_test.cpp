/*
 * Drives Loop through a simulated link with a clock of its own, so times are checked to the
 * millisecond without real waiting. LoopRun joins the link, a display and a keyboard; a test
 * draws, sets keys, input, stalls or signals for given times, then calls the loop and looks at the
 * clock, the bytes sent or the number of waits. A run that has to end leaves the loop as a
 * pc::HostExit, which ExitSignal turns into a number.
 */
#include "hosting/loop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "hosting/key_wait.h"
#include "hosting/output_stuck.h"
#include "support/loop_run.h"
#include "support/recorded_terminals.h"

namespace hosting {
namespace {

using namespace std::chrono_literals;
using pc::Host;
using testing_support::kEscape;
using testing_support::kRunStart;
using testing_support::LoopRun;
using testing_support::Recorded;
using testing_support::RunShape;

constexpr const testing_support::RecordedTerminal* kXterm = &Recorded("xterm 379");
constexpr pc::KeyEvent kCtrlC{0x03, 0x2E};
constexpr int kStop = 20;  // a stop signal's number, as a port reports it: the loop only passes it on

// The signal a pc::HostExit thrown by `call` carries; -1 where none was thrown.
template <typename Call>
int ExitSignal(Call call) {
  try {
    call();
  } catch (const pc::HostExit& exit) {
    return exit.signal;
  }
  return -1;
}

TEST(LoopTest, EachKeyWaitReturnsAtItsBoundAndPresentsOnlyWhenItMayWait) {
  struct Case {
    const char* name;
    Host::Wait wait;
    std::optional<Duration> key_at;  // a key typed then; nullopt: none
    Duration returns_at;
    bool presents;
  };
  const Case cases[] = {
      {"a look takes what has come", Host::Wait::kNo, std::nullopt, 0ms, false},
      {"a check without a key waits its bound", Host::Wait::kBriefly, std::nullopt, KeyWait::kIdle, true},
      {"a check returns with the key", Host::Wait::kBriefly, 120ms, 120ms, true},
      {"a key just inside the bound", Host::Wait::kBriefly, KeyWait::kIdle - 1ms, KeyWait::kIdle - 1ms, true},
      {"a read waits past any bound for its key", Host::Wait::kUntilKey, 5000ms, 5000ms, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopRun run(nullptr);  // silent: no answer moves the clock
    run.Draw();
    if (c.key_at) run.link.Type(*c.key_at, "x");
    run.loop.PumpKeys(run.keyboard, c.wait);
    EXPECT_EQ(run.link.Now() - kRunStart, c.returns_at);
    EXPECT_EQ(run.keyboard.waiting(), c.key_at ? 1u : 0u);
    // A wait presents the screen first, so bytes went out; a look must send none.
    EXPECT_EQ(!run.link.sent().empty(), c.presents);
  }
}

TEST(LoopTest, WithoutATerminalAReadOfTheKeyboardEndsTheRunAndACheckFindsNothing) {
  testing_support::SimulatedLink link(nullptr);
  Loop loop(link, nullptr, true, true);
  pc::Keyboard keyboard(loop, true);
  // With no terminal a check can find no key, so it returns without a single wait. A read until a
  // key comes would never end, so it throws with signal 0 instead.
  loop.PumpKeys(keyboard, Host::Wait::kBriefly);
  EXPECT_EQ(link.waits(), 0);
  EXPECT_EQ(ExitSignal([&] { loop.PumpKeys(keyboard, Host::Wait::kUntilKey); }), 0);
}

TEST(LoopTest, AnIdleRunWakesAtMostTwiceASecond) {
  LoopRun run(kXterm);
  run.Draw();
  run.PollUntil(60000ms);
  // Two wakes a second for 60 seconds make 120, with 10 to spare.
  EXPECT_LE(run.link.waits(), 2 * 60 + 10);
}

TEST(LoopTest, RedirectedInputThatComesSlowlyIsWaitedForWithoutLooking) {
  LoopRun run(kXterm, {}, RunShape{.keys_from_terminal = false});
  run.Draw();
  // Both bytes come together, so the second read can be answered from what is already there; the
  // third waits for the end of the input at 9 s and gives nullopt.
  run.link.Input(5000ms, "xy");
  run.link.EndInput(9000ms);
  EXPECT_EQ(run.loop.ReadStdinByte(), 'x');
  EXPECT_EQ(run.link.Now() - kRunStart, 5000ms);
  EXPECT_EQ(run.loop.ReadStdinByte(), 'y');
  EXPECT_EQ(run.loop.ReadStdinByte(), std::nullopt);
  EXPECT_EQ(run.link.Now() - kRunStart, 9000ms);
  // Looking twice a second would take 18 waits over these 9 seconds.
  EXPECT_LE(run.link.waits(), 8) << "a look now and then, not a wait";
  EXPECT_FALSE(run.link.sent().empty()) << "the screen is presented before the read waits";
}

TEST(LoopTest, ATerminalNamedDumbIsRefusedWhereItsAnswersCannotBeRead) {
  // What the display is told: a terminal that says it shows nothing.
  testing_support::SimulatedLink link(nullptr);
  vt::TerminalDisplay dumb(link, {"dumb", "", 0x7F, false, {80, 25}}, link.Now());
  Loop loop(link, &dumb, false, true);
  pc::Video video;
  pc::ConsoleDriver console(video);
  loop.Attach(pc::HostView(video, console));
  video.at(0, 0) = {'Q', 0x07};
  link.Input(0ms, "xyz");
  // Input is ready, yet the run ends before a byte of it is returned, with signal 0.
  EXPECT_EQ(ExitSignal([&] { loop.ReadStdinByte(); }), 0);
  loop.Finish();
  EXPECT_EQ(link.standard_error(), "qvxnfo: " + std::string(vt::Conversation::kDumbTerminal) + "\n");
  EXPECT_TRUE(link.sent().empty());
}

TEST(LoopTest, AStuckOutputReadsTheKeysAfterItsBoundAndCtrlCEndsTheRun) {
  LoopRun run(kXterm);
  run.Draw();
  run.PollUntil(100ms);
  // The stall has no end, so the write below can be left only by way of the Ctrl+C.
  run.link.OutputStallsUntil(std::nullopt);
  // An Escape typed first is Escape, not Alt with the Ctrl+C that comes seconds later.
  run.link.Type(500ms, "\x1b");
  run.link.Type(3000ms, "\x03");
  const std::uint8_t row[] = {'r', 'o', 'w'};
  const int waits_before = run.link.waits();
  // The program is not reading keys here: the loop itself looks for Ctrl+C once the output has
  // been stuck long enough, and leaves at the moment it is typed.
  EXPECT_EQ(ExitSignal([&] { run.loop.WriteStdout(row); }), SIGINT);
  EXPECT_EQ(run.link.Now() - kRunStart, 3000ms);
  EXPECT_LE(run.link.waits() - waits_before, 6) << "the lone Escape's wait is a wait, not a spin";
  // Looking for the interrupt does not use the keys up; both are still there, in the order typed.
  EXPECT_EQ(run.display.TakeKey(), kEscape);
  EXPECT_EQ(run.display.TakeKey(), kCtrlC);
}

TEST(LoopTest, AnOutputThatTakesAgainBeforeItsBoundKeepsTheKeysForTheProgram) {
  LoopRun run(kXterm);
  run.Draw();
  run.PollUntil(100ms);
  // One millisecond short of kAfter, so the Ctrl+C typed at 200 ms must not be taken as a way out,
  // and the write goes through whole.
  run.link.OutputStallsUntil(OutputStuck::kAfter - 1ms);
  run.link.Type(200ms, "\x03");
  const std::uint8_t row[] = {'r', 'o', 'w'};
  EXPECT_TRUE(run.loop.WriteStdout(row));
  EXPECT_EQ(run.link.output(), "row");
  run.Poll();
  EXPECT_EQ(run.keys, (std::vector<pc::KeyEvent>{kCtrlC}));  // an ordinary key to the program
}

TEST(LoopTest, TheEndWaitsForTheAnswersDueButNotWhenASignalEndedTheRun) {
  for (const bool signalled : {false, true}) {
    SCOPED_TRACE(signalled ? "ended by a signal" : "ended by the program");
    // A delay of 300 ms each way makes the 600 ms between question and answer, so an end at 500 ms
    // has 100 ms left to wait.
    LoopRun run(kXterm, testing_support::LinkShape{.delay = 300ms, .bytes_per_second = 0, .cuts = {}, .pause = 0ms, .copies = 1});
    run.Draw();
    if (signalled) run.link.Signal(10ms, {.end_signal = SIGTERM});
    // Without a signal the poll returns normally, which ExitSignal gives as -1; with one it
    // throws, carrying SIGTERM.
    const int signal = ExitSignal([&] { run.Poll(); });
    EXPECT_EQ(signal, signalled ? SIGTERM : -1);
    // Asked at the first frame, answered 600 ms later; the program ends at 500 ms.
    EXPECT_EQ(run.End(), signalled ? 0ms : 100ms);
    // After a signal the answers due are not waited for, so the link still has something left; the
    // terminal is given back in both cases.
    EXPECT_EQ(run.link.nothing_left(), !signalled);
    EXPECT_TRUE(run.link.given_back());
  }
}

TEST(LoopTest, AStopGivesTheTerminalBackAndAContinueDrawsItAnew) {
  LoopRun run(kXterm);
  run.Draw();
  run.PollUntil(100ms);
  // The stop and the continue both fall within the one PollUntil below, so the loop has to deal
  // with them in the middle of its key waits.
  run.link.Signal(600ms, {.stop_signal = kStop});
  run.link.Signal(700ms, {.resumed = true});
  run.PollUntil(1000ms);
  EXPECT_EQ(run.link.stops(), (std::vector<int>{kStop}));
  // Bytes may still be on their way to the terminal, so they are let across before its state is
  // read.
  run.link.LetAllCross();
  EXPECT_FALSE(run.link.terminal().autowrap()) << "the run's modes again";
  // The Q drawn before the stop is on the screen, though the program has drawn nothing since.
  EXPECT_EQ(run.link.terminal().RowText(0).substr(0, 1), "Q");
}

}  // namespace
}  // namespace hosting
