// The world a host meets, simulated for the loop that ships (hosting::Loop) and the
// terminal's display: a clock that moves only when the loop waits, a terminal (the
// model of what it shows) that answers as a recorded one did, a link between them of
// a delay each way and a bandwidth, the person's keys and signals at given times,
// and redirected input and output. Every wait the loop makes is counted: an idle run
// that wakes often would burn a core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "hosting/clock.h"
#include "hosting/port.h"
#include "hosting/window_size.h"
#include "support/recorded_terminals.h"
#include "terminal_model.h"
#include "vt/terminal_display.h"

namespace testing_support {

using hosting::Duration;
using hosting::Instant;

// Every time a test gives is a span since the run began.
inline constexpr Instant kRunStart{};

// How the link carries bytes between the program and the terminal.
struct LinkShape {
  Duration delay{0};              // each way
  int bytes_per_second = 0;       // towards the terminal; 0: no limit
  std::vector<std::size_t> cuts;  // where each of the terminal's answers is cut into pieces
  Duration pause{0};              // between the pieces
  int copies = 1;                 // a link that doubles what it carries
};

// The loop waited with no limit for what can never come: the run would hang.
struct Stalled : std::logic_error {
  Stalled() : std::logic_error("the loop waits for ever: nothing can come") {}
};
// The loop waits again and again while no time passes: the run would burn a core.
struct Spinning : std::logic_error {
  Spinning() : std::logic_error("the loop spins: it waits again and again at the same moment") {}
};

class SimulatedLink : public hosting::Port, public vt::TerminalLink {
 public:
  // The terminal answers as `answers` were recorded; nullptr: it answers nothing.
  explicit SimulatedLink(const RecordedTerminal* answers, LinkShape shape = {}, hosting::WindowSize size = {80, 25});

  // What the display is told of this terminal; `keys_from_terminal`: standard input is it.
  vt::Conversation::Terminal terminal_found(bool keys_from_terminal = true) const;

  // hosting::Port
  Instant Now() const override { return now_; }
  Ready Wait(Ready wanted, std::optional<Instant> until) override;
  Events TakeEvents() override;
  void Stop(int stop_signal) override { stops_.push_back(stop_signal); }
  void Resume() override {}
  Read ReadInput(std::uint8_t& byte) override;
  std::optional<std::size_t> WriteOutput(std::span<const std::uint8_t> bytes) override;
  void WriteStandardError(std::string_view text) override { standard_error_ += text; }
  void GiveBack() override { given_back_ = true; }

  // vt::TerminalLink
  std::string Arrived() override;
  void Write(std::string_view bytes) override;
  bool WriteWithin(std::string_view bytes, Duration) override;
  void DropUnsent() override {}
  bool usable() const override { return !hung_up_; }
  bool gone() const override { return hung_up_; }
  hosting::WindowSize Size() const override { return size_; }
  void KeepGiveBack(std::string_view) override {}

  // The person and the world, scripted: when each reaches the program.
  // Keys typed, in pieces cut at `cuts` with `pause` between them.
  void Type(Duration at, std::string_view bytes, const std::vector<std::size_t>& cuts = {}, Duration pause = {});
  void Signal(Duration at, Events events);
  // Redirected standard input: bytes that are there from `at`, and its end.
  void Input(Duration at, std::string_view bytes);
  void EndInput(Duration at) { input_end_ = kRunStart + at; }
  // Redirected standard output takes nothing until `at` (nullopt: never again).
  void OutputStallsUntil(std::optional<Duration> at);
  void HangUp() { hung_up_ = true; }

  // What a test looks at.
  struct Sent {
    Instant at;
    std::string bytes;
  };
  const vt_test::TerminalModel& terminal() const { return terminal_; }  // what has crossed the link
  const std::vector<Sent>& sent() const { return sent_; }
  int waits() const { return waits_; }
  const std::string& output() const { return output_; }
  const std::string& standard_error() const { return standard_error_; }
  const std::vector<int>& stops() const { return stops_; }
  bool given_back() const { return given_back_; }
  // Bytes the terminal sent that have not reached the program: the shell would read them.
  bool nothing_left() const { return to_program_.empty(); }
  // Lets time pass with nothing asked of the program: the terminal takes what is on
  // its way.
  void RunUntil(Duration at) { Advance(kRunStart + at); }
  // Lets time pass until all the program sent has crossed the link.
  void LetAllCross() {
    if (!to_terminal_.empty()) Advance(to_terminal_.rbegin()->first);
  }

 private:
  void Advance(Instant to);
  void Answer(std::string_view answer, Instant at);
  // Returns when the last piece arrives.
  Instant Schedule(Instant at, std::string_view bytes, const std::vector<std::size_t>& cuts, Duration pause, bool typed);
  std::optional<Instant> NextForProgram(Ready wanted) const;
  void Heard(std::string_view bytes, Instant at);
  std::optional<Instant> TypedAt(Instant arrives, bool typed) const;

  const RecordedTerminal* answers_;
  LinkShape shape_;
  hosting::WindowSize size_;
  Instant now_ = kRunStart;
  vt_test::TerminalModel terminal_;
  std::string heard_;                                 // everything that reached the terminal
  std::size_t heard_scanned_ = 0;                     // up to here its questions are answered
  std::multimap<Instant, std::string> to_terminal_;   // on their way there
  struct Piece {
    std::string bytes;
    // When a person typed it, a delay before it reaches the program; nullopt: an
    // answer. It comes after any answer the terminal sent before then, and before any
    // it sent later, however often answers put it back.
    std::optional<Instant> typed_at;
  };
  std::multimap<Instant, Piece> to_program_;          // on their way back
  Instant link_free_ = kRunStart;                     // the bandwidth is taken until then
  Instant answered_until_ = kRunStart;                // the last answer's last piece arrives then
  std::multimap<Instant, Events> events_;
  std::multimap<Instant, std::string> input_;
  std::optional<Instant> input_end_;
  std::optional<Instant> output_takes_from_ = kRunStart;  // nullopt: never again
  std::vector<Sent> sent_;
  std::string output_;
  std::string standard_error_;
  std::vector<int> stops_;
  int waits_ = 0;
  int waits_at_now_ = 0;  // in a row, with no time passing
  bool hung_up_ = false;
  bool given_back_ = false;
};

}  // namespace testing_support
