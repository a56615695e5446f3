#include "app/program.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "support/screen_text.h"
#include "viewer/info_document.h"
#include "support/test_host.h"

namespace {

using testing_support::TrimmedRow;

constexpr pc::KeyEvent kEscape{0x1B, 0x01};
constexpr pc::KeyEvent kPageDown{0xE0, 0x51};
constexpr pc::KeyEvent kSpace{' ', 0x39};

std::string TopRow(const pc::Video& video) { return TrimmedRow(video, 1); }
std::string TrimmedLine(std::string_view line) { return std::string(line.substr(0, line.find_last_not_of(' ') + 1)); }

class ProgramTest : public ::testing::Test {
 protected:
  int Run() { return app::RunQvxnfo(m.machine); }
  void Type(std::initializer_list<pc::KeyEvent> keys) {
    for (pc::KeyEvent k : keys) m.host.keys.push_back(k);
  }

  testing_support::TestMachine m;
  pc::Video& video = m.machine.video;
};

TEST_F(ProgramTest, WholeRunEndsWithTheOutroAndTheCursorShownOnRow20) {
  Type({kSpace, kEscape});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(TrimmedRow(video, 16), "QVX Scrollux Viewer - Coded by Zerko [qVx]");
  EXPECT_EQ(video.cursor(), (pc::Position{19, 0}));
  EXPECT_TRUE(video.cursor_visible());
  EXPECT_EQ(m.machine.con.attribute(), 0x08);  // dark grey, as the signature leaves it
  EXPECT_TRUE(m.machine.con.line_wrap());
  EXPECT_EQ(m.machine.dos.open_handles(), 5);
}

TEST_F(ProgramTest, KeysTypedDuringTheIntroEndTheWaitAndTheSecondReachesTheViewer) {
  m.machine.keyboard.Push(kEscape);    // Escape at the intro only ends the wait
  m.machine.keyboard.Push(kPageDown);  // and this is the viewer's first key
  m.host.empty_polls_allowed = 0;      // stop at the viewer's first wait
  EXPECT_THROW(Run(), testing_support::ScriptExhausted);
  EXPECT_EQ(TopRow(video), TrimmedLine(viewer::kDocumentLines[23]));
}

TEST_F(ProgramTest, CtrlBreakDoesNotEndTheWaitButCtrlCDoes) {
  m.host.empty_polls_allowed = 0;
  m.machine.keyboard.Push({0, 0});  // Ctrl+Break
  EXPECT_THROW(Run(), testing_support::ScriptExhausted);
  EXPECT_EQ(video.at(0, 0).character, 0xDB);  // still at the intro

  testing_support::TestMachine c;
  c.machine.keyboard.Push({0x03, 0x2E});  // Ctrl+C
  c.host.empty_polls_allowed = 0;
  EXPECT_THROW(app::RunQvxnfo(c.machine), testing_support::ScriptExhausted);
  EXPECT_EQ(c.machine.video.at(0, 0).attribute, 0x0F);  // in the viewer
}

TEST(ProgramRedirectedTest, InputEndingDuringTheWaitEndsWithZeroAndNoOutro) {
  testing_support::TestHost host;
  host.stdin_is_console = false;
  pc::Machine machine(host);
  EXPECT_EQ(app::RunQvxnfo(machine), 0);
  EXPECT_EQ(machine.video.at(0, 0).character, 0xDB);  // the intro stays on the screen
  EXPECT_TRUE(machine.video.cursor_visible());
}

// Random bytes on redirected input, redirected output: one 23-row window per
// movement key the viewer reads, plus the first, and a clean end either way.
TEST(ProgramRedirectedTest, StormOfRandomBytesIsHarmless) {
  for (unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 random(seed);
    std::string input(100000, '\0');
    for (char& c : input) c = static_cast<char>(random() & 0xFF);
    testing_support::TestHost host;
    host.stdin_is_console = false;
    host.stdout_is_console = false;
    host.Input(input);
    pc::Machine machine(host);
    ASSERT_EQ(app::RunQvxnfo(machine), 0) << seed;

    std::size_t windows = 1;  // the first byte ends the wait; the viewer reads the rest
    for (std::size_t i = 1; i < input.size() && input[i] != '\x1b'; ++i) {
      const char key = static_cast<char>(input[i] >= 'a' && input[i] <= 'z' ? input[i] - 0x20 : input[i]);
      if (key == 'Z' || key == 'A') ++windows;
    }
    EXPECT_EQ(host.stdout_bytes.size(), windows * 23 * 81) << seed;
  }
}

TEST_F(ProgramTest, TooOldDosEndsBeforeAnythingIsShown) {
  struct Case {
    pc::DosVersion version;
    const char* output;
  };
  for (const Case& c : {Case{{1, 10}, ""}, Case{{2, 0}, "\r\nRequires DOS 2.10 or later\r\n"},
                        Case{{2, 9}, "\r\nRequires DOS 2.10 or later\r\n"}}) {
    testing_support::TestHost host;
    host.stdout_is_console = false;
    pc::Machine machine(host);
    testing_support::DosFaults older;
    older.version = c.version;
    machine.dos.SetConditions(older);
    machine.video.at(3, 3).character = 'k';
    EXPECT_NE(app::RunQvxnfo(machine), 0);
    EXPECT_EQ(host.stdout_bytes, c.output);
    EXPECT_EQ(machine.video.at(3, 3).character, 'k');
  }
}

TEST_F(ProgramTest, EndGivesBackBreakCheckingVectorsAndTheCursorShape) {
  pc::Dos& dos = m.machine.dos;
  dos.SetBreakChecking(true);
  // Each vector the program takes over held a handler of its own before.
  const std::uint8_t taken[] = {pc::interrupt_vector::kDivideError, pc::interrupt_vector::kOverflow,
                       pc::interrupt_vector::kCriticalError};
  std::vector<pc::InterruptHandler> originals;
  for (const std::uint8_t vector : taken) {
    originals.push_back(std::make_shared<const std::function<void(const pc::CriticalError&)>>(
        [](const pc::CriticalError&) {}));
    dos.SetVector(vector, originals.back());
  }
  video.SetCursorShape({0x20, 0x00});  // hidden before the start
  Type({kSpace, kEscape});
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(dos.BreakChecking());
  for (std::size_t i = 0; i < originals.size(); ++i) EXPECT_EQ(dos.GetVector(taken[i]), originals[i]) << int{taken[i]};
  EXPECT_EQ(video.cursor_shape(), (pc::CursorShape{7, 7}));
}

// A host that cannot go on throws its exit from a wait; it passes through the
// program untouched: no report, no end steps, the screen as it stood.
TEST(ProgramHostExitTest, AHostsExitReachesTheEntryUntouched) {
  struct EndingHost : testing_support::TestHost {
    void PumpKeys(pc::Keyboard&, Wait wait) override {
      if (wait != Wait::kNo) throw pc::HostExit{15};
    }
  } host;
  host.stdout_is_console = false;  // where a report would go
  pc::Machine machine(host);
  try {
    app::RunQvxnfo(machine);
    ADD_FAILURE() << "the program returned";
  } catch (const pc::HostExit& exit) {
    EXPECT_EQ(exit.signal, 15);
  }
  EXPECT_EQ(host.stdout_bytes, "");
  EXPECT_EQ(machine.video.at(0, 0).character, 0xDB);  // the intro, waiting for its key
  EXPECT_FALSE(machine.video.cursor_visible());
}

TEST(ProgramFatalTest, ReportGoesToRedirectedOutputWithoutPromptAndEndsNonZero) {
  testing_support::TestHost host;
  host.stdout_is_console = false;
  pc::Machine machine(host);
  testing_support::DosFaults no_handle;
  no_handle.open = pc::DosError::kTooManyOpenFiles;  // no handle for console stream 1
  machine.dos.SetConditions(no_handle);
  // The place is the open in the console stream module (module 3).
  EXPECT_EQ(app::RunQvxnfo(machine), app::Program::kFatalExitCode);
  EXPECT_TRUE(std::regex_match(host.stdout_bytes,
                               std::regex("\r\nToo many files in module QVXNFO   at address 0003:[0-9A-F]{4}\r\n")))
      << host.stdout_bytes;
  EXPECT_EQ(machine.dos.open_handles(), 5);
}

// A row that does not reach redirected output is the run's failure, never its success.
TEST(ProgramFatalTest, AFailedWriteToRedirectedOutputEndsWithDeviceIoError) {
  testing_support::TestHost host;
  host.stdout_is_console = false;
  host.stdout_fails = true;
  host.Type(' ', 0x39);
  pc::Machine machine(host);
  EXPECT_EQ(app::RunQvxnfo(machine), 1);
  const std::string& refused = host.refused_stdout_bytes;
  const std::size_t report = refused.rfind("\r\nDevice");
  ASSERT_NE(report, std::string::npos) << refused;
  EXPECT_TRUE(std::regex_match(refused.substr(report),
                               std::regex("\r\nDevice I/O error in module QVXNFO   at address 0004:[0-9A-F]{4}\r\n")))
      << refused.substr(report);
  EXPECT_EQ(TopRow(machine.video), "");  // the intro was left, the viewer's rows never shown
}

// The computer's memory, not the machine's, running out under the program.
TEST_F(ProgramTest, RunningOutOfMemoryEndsThroughTheReport) {
  m.host.out_of_memory_at_pump = 1;
  m.host.Type('y', 0x15);  // answers the prompt
  EXPECT_EQ(Run(), 1);
  const std::regex report("Out of memory in module QVXNFO   at address 0001:[0-9A-F]{4}");
  int reports = 0;
  for (int row = 1; row <= 25; ++row) reports += std::regex_match(TrimmedRow(video, row), report);
  EXPECT_EQ(reports, 1);
  EXPECT_TRUE(m.host.keys.empty());
  EXPECT_TRUE(video.cursor_visible());
}

TEST_F(ProgramTest, ReportOnTheConsoleStandsBelowTheIntroAndWaitsForAKey) {
  Type({kSpace});                               // leaves the intro
  testing_support::LeaveFreeMemory(m.machine.dos, 1000);  // the viewer finds no room for its store
  m.host.Type('y', 0x15);                       // answers the prompt
  EXPECT_EQ(Run(), app::Program::kFatalExitCode);
  EXPECT_TRUE(std::regex_match(TrimmedRow(video, 2),
                               std::regex("Out of memory in module QVXNFO   at address 0006:[0-9A-F]{4}")));
  EXPECT_EQ(TrimmedRow(video, 4), "Hit any key to return to system");
  EXPECT_TRUE(m.host.keys.empty());
  EXPECT_TRUE(video.cursor_visible());
}

// The viewer left, the outro's stream cannot be opened: the report stands on the
// cleared screen the outro was to have, not over the viewer's rows.
TEST(ProgramFatalTest, AReportWhereTheOutroCannotOpenItsStreamStandsOnAClearedScreen) {
  struct RefusingOpensFromTheEscape : testing_support::TestHost {
    testing_support::DosFaults faults;
    void PumpKeys(pc::Keyboard& keyboard, Wait wait) override {
      TestHost::PumpKeys(keyboard, wait);
      if (keys.size() == 1) faults.open = pc::DosError::kTooManyOpenFiles;  // the Escape given, the prompt's key left
    }
  } host;
  host.Type(' ', 0x39);
  host.Type(0x1B, 0x01);
  host.Type('y', 0x15);
  pc::Machine machine(host);
  machine.dos.SetConditions(host.faults);
  EXPECT_EQ(app::RunQvxnfo(machine), app::Program::kFatalExitCode);
  EXPECT_TRUE(std::regex_match(TrimmedRow(machine.video, 2),
                               std::regex("Too many files in module QVXNFO   at address 0003:[0-9A-F]{4}")))
      << TrimmedRow(machine.video, 2);
  for (int row = 5; row <= 25; ++row) EXPECT_EQ(TrimmedRow(machine.video, row), "") << row;
  EXPECT_EQ(TrimmedRow(machine.video, 1), "");
}

TEST_F(ProgramTest, KeysWaitingBeforeThePromptAreThrownAway) {
  m.faults.open = pc::DosError::kTooManyOpenFiles;
  m.machine.keyboard.Push({'q', 0x10});
  m.host.Type('y', 0x15);
  EXPECT_EQ(Run(), app::Program::kFatalExitCode);
  EXPECT_EQ(m.machine.keyboard.waiting(), 0u);
  EXPECT_TRUE(m.host.keys.empty());  // the prompt took the typed key, not the waiting one
}

}  // namespace
