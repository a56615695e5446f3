/*
 * Plays a terminal and its link in simulated time, keeping whatever is in flight in maps ordered
 * by arrival. Write puts bytes on their way to the terminal; Wait finds the next thing due and
 * moves the clock with Advance, which passes crossed bytes to Heard. Heard matches them against
 * the recorded questions, and Answer and Schedule put the replies on their way back for Arrived to
 * collect. Only Advance changes the clock, so the taking methods hand over just what is due by
 * now_.
 */
#include "support/simulated_link.h"

#include <algorithm>

#include "vt/frame_pacer.h"
#include "vt/terminal_survey.h"

namespace testing_support {

namespace {
// The questions a terminal answers, each with the answer the recording holds; the
// status query alone (a frame's) as the terminal answered it among the first.
struct Question {
  std::string_view asked;
  std::string_view answer;
};
constexpr std::string_view kStatusAnswer = "\x1b[0n";

std::vector<Question> QuestionsOf(const RecordedTerminal& terminal) {
  std::vector<Question> questions = {{vt::TerminalSurvey::kFirstQueries, terminal.first_answers},
                                     {vt::TerminalSurvey::kColourQueries, terminal.colour_answers}};
  // Without a recorded status reply the question is not listed, so a frame's query gets silence,
  // not an empty answer.
  if (terminal.first_answers.find(kStatusAnswer) != std::string_view::npos)
    questions.push_back({vt::FramePacer::kQuery, kStatusAnswer});
  return questions;
}

template <typename Map>
std::optional<Instant> First(const Map& map) {
  return map.empty() ? std::nullopt : std::optional(map.begin()->first);
}

// Here nullopt means never, so it loses to any time. Comparing the optionals directly would put
// nullopt first.
std::optional<Instant> Earliest(std::optional<Instant> a, std::optional<Instant> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}
}  // namespace

SimulatedLink::SimulatedLink(const RecordedTerminal* answers, LinkShape shape, hosting::WindowSize size)
    : answers_(answers), shape_(std::move(shape)), size_(size), terminal_(size.columns, size.rows) {}

vt::Conversation::Terminal SimulatedLink::terminal_found(bool keys_from_terminal) const {
  const std::string_view term = answers_ ? answers_->term : "xterm";
  const std::string_view colorterm = answers_ ? answers_->colorterm : "";
  return {term, colorterm, 0x7F, keys_from_terminal, size_};
}

std::optional<Instant> SimulatedLink::TypedAt(Instant arrives, bool typed) const {
  return typed ? std::optional(arrives - shape_.delay) : std::nullopt;
}

// Cuts are offsets into the whole of `bytes` and must ascend; one at or past the end stops the
// cutting. Ten bytes with cuts {3, 7} and a pause of 5 go as 3 bytes at `at`, 4 at `at` + 5 and 3
// at `at` + 10, which is returned.
Instant SimulatedLink::Schedule(Instant at, std::string_view bytes, const std::vector<std::size_t>& cuts,
                                Duration pause, bool typed) {
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    if (cut >= bytes.size()) break;
    to_program_.emplace(at, Piece{std::string(bytes.substr(from, cut - from)), TypedAt(at, typed)});
    from = cut;
    at += pause;
  }
  to_program_.emplace(at, Piece{std::string(bytes.substr(from)), TypedAt(at, typed)});
  return at;
}

void SimulatedLink::Type(Duration at, std::string_view bytes, const std::vector<std::size_t>& cuts, Duration pause) {
  Schedule(kRunStart + at, bytes, cuts, pause, /*typed=*/true);
}

void SimulatedLink::Signal(Duration at, Events events) { events_.emplace(kRunStart + at, events); }

void SimulatedLink::Input(Duration at, std::string_view bytes) { input_.emplace(kRunStart + at, std::string(bytes)); }

void SimulatedLink::OutputStallsUntil(std::optional<Duration> at) {
  output_takes_from_ = at ? std::optional(now_ + *at) : std::nullopt;
}

// A link keeps the order of what it carries: a copy follows what it copies, and a
// key typed once the terminal had sent an answer comes after all of it.
void SimulatedLink::Answer(std::string_view answer, Instant at) {
  Instant last = at;
  for (int copy = 0; copy < shape_.copies; ++copy) {
    // Starting no earlier than the previous answer's end keeps answers from interleaving. Sent at
    // 100 with a delay of 20, one cut inside the answer, a pause of 5 and two copies, the first
    // arrives at 120 and 125, the second at 125 and 130.
    const Instant when = std::max(at + shape_.delay, answered_until_);
    last = Schedule(when, answer, shape_.cuts, shape_.pause, /*typed=*/false);
    answered_until_ = when + shape_.pause * static_cast<int>(shape_.cuts.size());
  }
  std::vector<Piece> behind;
  // With an answer sent at 100 whose last piece arrives at 130 and a delay of 20, a key typed at
  // 105 moves from 125 to 130, while one typed at 95 stays at 115.
  for (auto it = to_program_.begin(); it != to_program_.end() && it->first < last;) {
    if (it->second.typed_at && *it->second.typed_at >= at) {
      behind.push_back(std::move(it->second));
      it = to_program_.erase(it);
    } else {
      ++it;
    }
  }
  // Equal times keep insertion order, so the keys land after the answer's last piece and in the
  // order typed.
  for (Piece& piece : behind) to_program_.emplace(last, std::move(piece));
}

// The terminal shows what reached it, and answers each question it has now read whole.
void SimulatedLink::Heard(std::string_view bytes, Instant at) {
  terminal_.Feed(bytes);
  heard_ += bytes;
  if (!answers_) return;
  const std::vector<Question> questions = QuestionsOf(*answers_);
  for (;;) {
    std::size_t first = std::string::npos;
    const Question* question = nullptr;
    for (const Question& q : questions) {
      // Searching all that was heard since the last match finds a question split over several
      // writes. The earliest match wins, so answers go out in the order asked.
      const std::size_t found = heard_.find(q.asked, heard_scanned_);
      if (found < first) {
        first = found;
        question = &q;
      }
    }
    if (!question) return;
    heard_scanned_ = first + question->asked.size();
    Answer(question->answer, at);
  }
}

void SimulatedLink::Advance(Instant to) {
  while (!to_terminal_.empty() && to_terminal_.begin()->first <= to) {
    // A copy, since the entry is erased before use. Its own arrival time, not `to`, is what the
    // answer is timed from.
    const auto [at, bytes] = *to_terminal_.begin();
    to_terminal_.erase(to_terminal_.begin());
    Heard(bytes, at);
  }
  now_ = std::max(now_, to);
}

std::optional<Instant> SimulatedLink::NextForProgram(Ready wanted) const {
  // Signals end a wait whatever was wanted, so Wait can return with nothing ready.
  std::optional<Instant> next = First(events_);
  if (wanted.display) next = Earliest(next, First(to_program_));
  if (wanted.input) next = Earliest(next, Earliest(First(input_), input_end_));
  if (wanted.output && output_takes_from_) next = Earliest(next, std::max(now_, *output_takes_from_));
  return next;
}

hosting::Port::Ready SimulatedLink::Wait(Ready wanted, std::optional<Instant> until) {
  // A wait that finds something ready at once is no spin; a thousand that find
  // nothing and let no time pass are.
  constexpr int kSpin = 1000;
  ++waits_;
  const Instant began = now_;
  // What the terminal answers meanwhile may be what the wait is for.
  for (;;) {
    const std::optional<Instant> next = Earliest(NextForProgram(wanted), until);
    const std::optional<Instant> heard = First(to_terminal_);
    // Bytes reaching the terminal first, or at the same moment, are delivered before the wait
    // ends, then the next time is worked out again, since an answer may now come sooner.
    if (heard && (!next || *heard <= *next)) {
      Advance(*heard);
      continue;
    }
    if (!next) throw Stalled();
    Advance(std::max(now_, *next));
    break;
  }
  Ready ready;
  ready.display = wanted.display && !to_program_.empty() && to_program_.begin()->first <= now_;
  ready.input = wanted.input && ((!input_.empty() && input_.begin()->first <= now_) || (input_end_ && *input_end_ <= now_));
  ready.output = wanted.output && output_takes_from_ && *output_takes_from_ <= now_;
  waits_at_now_ = now_ == began && !ready.any() ? waits_at_now_ + 1 : 0;
  if (waits_at_now_ >= kSpin) throw Spinning();
  return ready;
}

hosting::Port::Events SimulatedLink::TakeEvents() {
  Events taken;
  while (!events_.empty() && events_.begin()->first <= now_) {
    const Events& e = events_.begin()->second;
    if (e.end_signal != 0 && taken.end_signal == 0) taken.end_signal = e.end_signal;
    if (e.stop_signal != 0) taken.stop_signal = e.stop_signal;
    // Order matters: a stop followed by a continue leaves no stop, but a continue followed by a
    // stop keeps it.
    if (e.resumed) taken.stop_signal = 0;  // a continue undoes a stop still pending, as the kernel does
    taken.resumed = taken.resumed || e.resumed;
    taken.resized = taken.resized || e.resized;
    events_.erase(events_.begin());
  }
  return taken;
}

hosting::Port::Read SimulatedLink::ReadInput(std::uint8_t& byte) {
  if (!input_.empty() && input_.begin()->first <= now_) {
    auto first = input_.begin();
    byte = static_cast<std::uint8_t>(first->second.front());
    first->second.erase(0, 1);
    if (first->second.empty()) input_.erase(first);
    return Read::kByte;
  }
  // The end shows only once the bytes already due have been read.
  if (input_end_ && *input_end_ <= now_) return Read::kEnd;
  return Read::kNothingYet;
}

std::optional<std::size_t> SimulatedLink::WriteOutput(std::span<const std::uint8_t> bytes) {
  if (!output_takes_from_ || *output_takes_from_ > now_) return 0;
  output_.append(bytes.begin(), bytes.end());
  return bytes.size();
}

std::string SimulatedLink::Arrived() {
  std::string bytes;
  while (!to_program_.empty() && to_program_.begin()->first <= now_) {
    bytes += to_program_.begin()->second.bytes;
    to_program_.erase(to_program_.begin());
  }
  return bytes;
}

// The bytes cross at the link's rate, each write behind the ones before it.
void SimulatedLink::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  sent_.push_back({now_, std::string(bytes)});
  const Instant start = std::max(now_, link_free_);
  // Rounded up to whole milliseconds: 10 bytes at 960 a second take (10000 + 959) / 960 = 11.
  const Duration crossing =
      shape_.bytes_per_second > 0
          ? Duration{(static_cast<long long>(bytes.size()) * 1000 + shape_.bytes_per_second - 1) / shape_.bytes_per_second}
          : Duration{0};
  link_free_ = start + crossing;
  // The delay is left out of link_free_, so the next write queues for bandwidth only.
  to_terminal_.emplace(link_free_ + shape_.delay, std::string(bytes));
}

bool SimulatedLink::WriteWithin(std::string_view bytes, Duration) {
  Write(bytes);
  return true;
}

}  // namespace testing_support
