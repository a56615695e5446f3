// The loop that ships, on a terminal's display, over a simulated link of any delay
// to a recorded terminal whose answers are cut anywhere and the pieces spread within
// the bound the core keeps, doubled or not (a copy not cut right after an ESC), with
// the program looking for keys in any of the ways it does: no byte of a well-formed
// answer ever becomes a key, an Escape typed after any bytes at all acts within its
// bound, nothing is still awaited once the end is over, and nothing is asked once
// the end has begun.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/loop_run.h"
#include "support/recorded_terminals.h"
#include "vt/conversation.h"
#include "vt/key_decoder.h"
#include "vt/terminal_survey.h"

namespace {

using namespace std::chrono_literals;
using testing_support::Duration;
using testing_support::kRecordedTerminals;
using testing_support::LinkShape;
using testing_support::LoopRun;

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// A cut right after an ESC, or an ESC P, of either answer: a copy cut there reads as
// keys once all else is in (see the bounds in vt/conversation.h).
bool CutAfterAnIntroducer(std::string_view answer, std::size_t cut) {
  if (cut == 0 || cut >= answer.size()) return false;
  if (answer[cut - 1] == '\x1b') return true;
  return cut >= 2 && answer[cut - 2] == '\x1b' && answer[cut - 1] == 'P';
}

LinkShape AnyLink(FuzzedDataProvider& input, const testing_support::RecordedTerminal& terminal) {
  LinkShape shape;
  shape.delay = Duration{input.ConsumeIntegralInRange(0, 500)};
  shape.copies = input.ConsumeBool() ? 2 : 1;
  const int pieces = input.ConsumeIntegralInRange(0, 6);
  // All the pieces within the slack the core grants a round beyond its round trip.
  shape.pause = pieces == 0 ? 0ms : Duration{input.ConsumeIntegralInRange(0, 200 / pieces)};
  std::size_t at = 0;
  for (int piece = 0; piece < pieces; ++piece) {
    at += input.ConsumeIntegralInRange<std::size_t>(1, 12);
    const bool risky = CutAfterAnIntroducer(terminal.first_answers, at) || CutAfterAnIntroducer(terminal.colour_answers, at);
    if (shape.copies == 1 || !risky) shape.cuts.push_back(at);
  }
  return shape;
}

int Finish(LoopRun& run);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto& terminal = kRecordedTerminals[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kRecordedTerminals) - 1)];
  const LinkShape shape = AnyLink(input, terminal);
  LoopRun run(&terminal, shape);
  run.Draw();
  while (input.remaining_bytes() > 0 && run.link.Now() < testing_support::kRunStart + 10000ms) {
    switch (input.ConsumeIntegralInRange(0, 2)) {
      case 0:
        run.loop.PumpKeys(run.keyboard, pc::Host::Wait::kNo);
        break;
      case 1:
        run.link.RunUntil(run.link.Now() - testing_support::kRunStart + Duration{input.ConsumeIntegralInRange(0, 700)});
        break;
      default:
        run.Poll();
        break;
    }
    if (run.keyboard.waiting() > 0 || !run.keys.empty()) {
      const pc::KeyEvent key = run.keys.empty() ? run.keyboard.ReadKeystroke(pc::KeyboardServices::kEnhanced) : run.keys[0];
      std::fprintf(stderr, "key %02x %02x\n", key.character, key.scan);
      Check(false, "an answer's byte became a key");
    }
  }
  // Once the terminal has said all it was asked, any bytes at all from it, then an
  // Escape typed after a pause a lone ESC's wait long: it acts within that wait, or
  // within the time it is held for a reply still due (a frame's, a repaint's).
  // A link that doubles what it carries can make a copy and a key one: only links that
  // do not.
  if (shape.copies > 1) return Finish(run);
  if (run.link.sent().empty()) run.Poll();  // the questions are out
  while (run.display.end_waits_until() || !run.link.nothing_left()) run.Poll();
  Check(run.keys.empty(), "an answer's byte became a key");
  const std::string pattern = input.ConsumeRandomLengthString(32);
  const Duration pattern_at = run.link.Now() - testing_support::kRunStart + Duration{input.ConsumeIntegralInRange(0, 200)};
  const Duration typed_at = pattern_at + vt::Conversation::kEscapeWaitAtMost + Duration{1};
  run.link.Type(pattern_at, pattern);
  run.link.Type(typed_at, "\x1b");
  const testing_support::Instant due =
      testing_support::kRunStart + typed_at + vt::KeyDecoder::kEscapeHeldAtMost + vt::Conversation::kEscapeWaitAtMost;
  run.RunToEscape(typed_at + vt::KeyDecoder::kSequenceWait);
  if (run.keys.empty() || run.keys.back() != testing_support::kEscape || run.taken_at.back() > due) {
    std::fprintf(stderr, "Escape typed at %lld ms, due by %lld, not acted on by %lld\n",
                 static_cast<long long>(typed_at.count()), static_cast<long long>((due - testing_support::kRunStart).count()),
                 static_cast<long long>((run.link.Now() - testing_support::kRunStart).count()));
    Check(false, "a byte pattern kept Escape from acting");
  }
  return Finish(run);
}

namespace {

// The end: nothing asked once it has begun, nothing awaited once it is over.
int Finish(LoopRun& run) {
  const std::size_t sent_before_the_end = run.link.sent().size();
  run.End();
  for (std::size_t i = sent_before_the_end; i < run.link.sent().size(); ++i) {
    const std::string& bytes = run.link.sent()[i].bytes;
    Check(bytes.find(vt::TerminalSurvey::kFirstQueries) == std::string::npos &&
              bytes.find(vt::TerminalSurvey::kColourQueries) == std::string::npos,
          "a question asked once the end had begun");
  }
  Check(!run.display.end_waits_until(), "the end still waits");
  return 0;
}

}  // namespace
