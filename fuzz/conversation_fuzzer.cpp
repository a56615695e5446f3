// The conversation with a terminal that answers over a link of any delay, its answers
// cut anywhere and the pieces spread over any times within the bound the core keeps,
// doubled or not (a copy not cut right after an ESC), with the core woken at the times it asks for and at random ones:
// no byte of a well-formed answer ever becomes a key, nothing is still awaited once
// the end is over, and nothing is asked once the end has begun.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "pc/console_driver.h"
#include "pc/video.h"
#include "vt/conversation.h"

namespace {

using namespace std::chrono_literals;
using hosting::Duration;
using Time = hosting::Instant;

struct Answers {
  std::string_view term;
  std::string_view first;    // to the first questions
  std::string_view colours;  // to the colour questions
};

// As the terminals of the survey's table answer.
constexpr std::array<Answers, 4> kTerminals = {{
    {"xterm", "\x1b[>41;379;0c\x1b[?2026;0$y\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
     "\x1bP1$r0;38:2::55:115:195m\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"},
    {"xterm-kitty", "\x1b[>1;4000;0c\x1b[?2026;2$y\x1b[?0u\x1b[?62;22c", ""},
    {"xterm-256color", "\x1b[>65;7600;1c\x1b[?2026;2$y\x1b[?65;1;9c", ""},
    {"mlterm", "\x1b[>24;279;0c\x1b[?2026;0$y\x1b[?63;1;2;3;4;6;7;15;18;22;29c",
     "\x1bP1$r0m\x1b\\\x1bP1+r636F6C6F7273=323536\x1b\\\x1b[?63;1;2;3;4;6;7;15;18;22;29c"},
}};

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

class Link {
 public:
  explicit Link(FuzzedDataProvider& input) : input_(input) {}

  // The answers to a round asked at `at`, `copies` times: they arrive after the
  // link's delay, cut in pieces, and all of them, copies included, inside the slack
  // the core grants a round beyond its round trip.
  void Answer(std::string_view answer, Time at, int copies) {
    if (delay_ < 0ms) delay_ = Duration{input_.ConsumeIntegralInRange(0, 1000)};
    // A link keeps the bytes' order: what was sent later comes later.
    Time when = std::max(last_, at + delay_);
    const Time latest = at + delay_ + vt::Conversation::kAnswerSlack - 50ms;
    for (int copy = 0; copy < copies; ++copy) {
      for (std::size_t from = 0; from < answer.size();) {
        std::size_t piece = input_.ConsumeIntegralInRange<std::size_t>(1, answer.size() - from);
        // A copy comes once all is in: cut right after its ESC, or a string's
        // introducer, it is a key (see the bounds in vt/conversation.h).
        if (copy > 0 && from + piece < answer.size() && answer[from + piece - 1] == '\x1b') ++piece;
        if (copy > 0 && from + piece < answer.size() && piece >= 2 && answer[from + piece - 2] == '\x1b' &&
            answer[from + piece - 1] == 'P')
          ++piece;
        arrivals_.emplace(when, std::string(answer.substr(from, piece)));
        last_ = when;
        from += piece;
        const Duration pause{input_.ConsumeIntegralInRange(0, 40)};
        if (when + pause <= latest) when += pause;
      }
    }
  }
  bool empty() const { return arrivals_.empty(); }
  Time next() const { return arrivals_.begin()->first; }
  std::string Take() {
    std::string bytes = arrivals_.begin()->second;
    arrivals_.erase(arrivals_.begin());
    return bytes;
  }

 private:
  FuzzedDataProvider& input_;
  Duration delay_{-1};
  Time last_{};  // the latest arrival scheduled
  std::multimap<Time, std::string> arrivals_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const Answers& terminal = kTerminals[input.ConsumeIntegralInRange<std::size_t>(0, kTerminals.size() - 1)];
  const bool doubled = input.ConsumeBool();
  vt::Conversation conversation({terminal.term, "", 0x7F, true, {80, 25}}, Time{});
  pc::Video video;
  pc::ConsoleDriver console(video);
  const pc::Screen screen(video, console);
  Link link(input);
  Time now{};
  bool ending = false;

  const auto send = [&] {
    const std::string bytes = conversation.TakeOutput();
    const bool first = bytes.find(vt::TerminalSurvey::kFirstQueries) != std::string::npos;
    const bool colours = bytes.find(vt::TerminalSurvey::kColourQueries) != std::string::npos;
    Check(!(ending && (first || colours)), "a question asked once the end had begun");
    if (first) link.Answer(terminal.first, now, doubled ? 2 : 1);
    if (colours) link.Answer(terminal.colours, now, doubled ? 2 : 1);
  };
  const auto step = [&](Time until) {
    const std::optional<Time> wake = conversation.wake_at();
    const Time next = link.empty() ? until : std::min(until, link.next());
    if (wake && *wake < next) {
      now = std::max(now, *wake);
      conversation.TimePassed(now);
    } else if (!link.empty() && link.next() <= until) {
      now = std::max(now, link.next());
      conversation.Received(link.Take(), now);
    } else {
      now = std::max(now, until);
      conversation.TimePassed(now);
    }
    send();
    if (const auto key = conversation.TakeKey()) {
      std::fprintf(stderr, "key %02x %02x at %lld ms\n", key->character, key->scan, static_cast<long long>(now.time_since_epoch().count()));
      Check(false, "an answer's byte became a key");
    }
  };

  video.at(0, 0) = {'Q', 0x1E};
  conversation.Present(screen, now);
  send();
  while (input.remaining_bytes() > 0 && now < Time{10000ms}) {
    if (input.ConsumeBool()) {
      conversation.Present(screen, now);  // the program drew and waits
      send();
    }
    step(now + Duration{input.ConsumeIntegralInRange(0, 700)});
  }
  conversation.Ending(now);
  ending = true;
  while (const std::optional<Time> until = conversation.end_waits_until()) step(*until);
  Check(!conversation.end_waits_until(), "the end still waits");
  return 0;
}
