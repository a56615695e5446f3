#include "vt/conversation.h"

#include <algorithm>

namespace vt {

namespace {
constexpr std::string_view kKittyPush = "\x1b[>1u";  // Escape and Alt keys unambiguous
constexpr std::string_view kKittyPop = "\x1b[<u";
// A frame cut short closed, the pen plain, autowrap on, the cursor shown.
constexpr std::string_view kGiveBack = "\x1b[?2026l\x1b[0m\x1b[?7h\x1b[?25h";
constexpr std::uint8_t kCtrlC = 0x03;

bool NamedDumb(std::string_view term) { return term.empty() || term == "dumb"; }

std::optional<hosting::Instant> Earliest(std::optional<hosting::Instant> a, std::optional<hosting::Instant> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}
}  // namespace

Conversation::Conversation(const Terminal& terminal, hosting::Instant now)
    : keys_from_terminal_(terminal.keys_from_terminal),
      named_dumb_(NamedDumb(terminal.term)),
      survey_(terminal.term, terminal.colorterm),
      presenter_(survey_.colour_mode(), terminal.size),
      decoder_(terminal.erase_character),
      clock_(now) {}

// When, since the last look, the bytes came is not known: they are taken as come in
// time, so that no wait is over for what was pending before them (a key's sequence,
// or an answer, that the host read late is still whole).
void Conversation::Received(std::string_view bytes, hosting::Instant at) {
  for (const char byte : bytes) decoder_.Feed(static_cast<std::uint8_t>(byte));
  clock_ = std::max(clock_, at);
  TakeReplies(at);
  GiveUpBy(at);
}

void Conversation::TimePassed(hosting::Instant now) { Settle(now); }

// Whatever settled them: the keys the decoder has are the program's.
void Conversation::CollectKeys() {
  while (const auto event = decoder_.TakeEvent()) keys_.push_back(*event);
}

void Conversation::Resized(hosting::WindowSize size) { presenter_.Resize(size); }

void Conversation::Settle(hosting::Instant now) {
  if (now > clock_) {
    decoder_.Tick(now - clock_);
    clock_ = now;
  }
  GiveUpBy(now);
}

void Conversation::GiveUpBy(hosting::Instant now) {
  const bool frame_answer_due = pacer_.deadline().has_value();
  pacer_.TimePassed(now);
  if (frame_answer_due && !pacer_.deadline() && !answers_awaited()) decoder_.AnswersGivenUp();
  if (answers_awaited() && now >= *answer_deadline()) {
    gave_up_ = true;
    if (held_back()) refused_ = true;
    decoder_.AnswersGivenUp();
  }
  decoder_.ExpectAnswers(replies_due());
  CollectKeys();  // an ESC the answers held is Escape once they are in or given up
}

bool Conversation::answers_awaited() const { return round_asked_ && survey_.answers_due() && !gave_up_; }

// Whatever the terminal still owes: the questions' answers, or the frame's in flight.
bool Conversation::replies_due() const { return answers_awaited() || pacer_.deadline().has_value(); }

std::optional<hosting::Instant> Conversation::answer_deadline() const {
  if (!round_asked_) return std::nullopt;
  if (!round_trip_) return *first_asked_ + kFirstAnswerWithin;
  return *round_asked_ + 2 * *round_trip_ + kAnswerSlack;
}

void Conversation::Ask(std::string_view questions, hosting::Instant now) {
  outbox_ += questions;
  if (!first_asked_) first_asked_ = now;
  round_asked_ = now;
}

void Conversation::AskFirstQuestions(hosting::Instant now) {
  survey_.Asked();
  Ask(TerminalSurvey::kFirstQueries, now);
  decoder_.ExpectAnswers(replies_due());
}

bool Conversation::held_back() const { return named_dumb_ && !round_trip_; }

void Conversation::TakeReplies(hosting::Instant at) {
  bool answered = false;
  while (const auto reply = decoder_.TakeReply()) {
    if (reply->kind == TerminalReply::Kind::kStatusReport && pacer_.Answered(at)) continue;
    survey_.Take(*reply);
    answered = true;
  }
  if (!answered) return;
  // Measured once the first round is answered whole: its pieces' spread counts too.
  if (first_asked_ && !round_trip_ && !survey_.answers_due()) {
    round_trip_ = at - *first_asked_;
    decoder_.SetEscapeWait(std::min(*round_trip_, kEscapeWaitAtMost));
    presenter_.SetLocal(FramePacer::Local(*round_trip_));
    if (survey_.reports_status()) pacer_.Start(*round_trip_);
  }
  // Further questions only while the run goes on and the terminal keeps up: at the
  // end nobody waits for their answers, and a terminal given up on is not asked more.
  const std::string follow_up = ending_ || gave_up_ ? "" : survey_.TakeFollowUp();
  if (!follow_up.empty()) {
    Ask(follow_up, at);
    presenter_.ForgetPen();  // they set a colour to read it back, and leave the pen plain
  }
  Apply(survey_);
  if (survey_.kitty_keyboard() && !kitty_) {
    kitty_ = true;
    PushKeyboardMode();
  }
  decoder_.ExpectAnswers(replies_due());
}

// A change repaints the screen with the next frame.
void Conversation::Apply(const TerminalSurvey& survey) {
  if (const std::optional<bool> synchronized = survey.synchronized_output())
    presenter_.SetSynchronizedOutput(*synchronized);
  presenter_.SetColourMode(survey.colour_mode());
  presenter_.SetBackgroundErase(survey.background_erase());
  presenter_.SetRepeat(survey.repeats());
}

void Conversation::PushKeyboardMode() {
  if (kitty_pushed_) return;
  outbox_ += kKittyPush;
  kitty_pushed_ = true;
}

// A terminal that names itself dumb is drawn on only once it has answered as one
// that can show the screen after all.
bool Conversation::CanDraw() {
  if (!held_back()) return !refused_;
  if (!keys_from_terminal_) refused_ = true;  // its answers could not be read: nothing can say otherwise
  return false;
}

// Until the answers are in, for kFirstFrameWaitsAtMost at most: those to the colour
// questions that the first answers raise only where the round trip says they, and
// the frame's way to the terminal after them, fit in it.
bool Conversation::first_frame_waits(hosting::Instant now) const {
  if (drawn_ || !answers_awaited() || now >= *first_asked_ + kFirstFrameWaitsAtMost) return false;
  return !round_trip_ || 3 * *round_trip_ <= kFirstFrameWaitsAtMost;
}

void Conversation::Present(const pc::HostView& screen, hosting::Instant now) {
  Settle(now);
  if (!gate_.open(screen)) return;  // the terminal is left alone
  // Only once the screen is the program's, and only when keys come from the terminal,
  // so that every answer is read back before the shell could see it; before the
  // first frame, so that their answers may choose how it is drawn.
  if (!first_asked_ && keys_from_terminal_ && !ending_) AskFirstQuestions(now);
  if (!CanDraw() || first_frame_waits(now) || !pacer_.may_send()) return;
  const hosting::Frame frame = *gate_.Take(screen, presenter_.size());
  const std::size_t before = outbox_.size();
  presenter_.Draw(frame, outbox_, pacer_.piece());
  outbox_.append(static_cast<std::size_t>(frame.bells), '\a');
  drawn_ = true;
  if (outbox_.size() == before || !pacer_.pacing()) return;
  const std::size_t bytes = outbox_.size() - before;
  outbox_ += FramePacer::kQuery;
  pacer_.Sent(bytes, now);
  decoder_.ExpectAnswers(replies_due());
}

// The last frame without the size notice, and the terminal the shell's again.
void Conversation::GiveTerminalBack(const pc::HostView& screen) {
  if (kitty_pushed_) outbox_ += kKittyPop;
  kitty_pushed_ = false;
  if (held_back()) return;
  const std::optional<hosting::Frame> frame = gate_.Take(screen, presenter_.size(), /*with_notice=*/false);
  if (!frame) return;
  presenter_.Leave(*frame, hosting::CursorToLeave(screen.video(), presenter_.size()), outbox_);
  outbox_.append(static_cast<std::size_t>(frame->bells), '\a');
}

void Conversation::Stopped(const pc::HostView& screen) { GiveTerminalBack(screen); }

void Conversation::Continued(hosting::WindowSize size) {
  if (kitty_) PushKeyboardMode();
  // What the shell wrote meanwhile goes up into the scrollback; the screen is drawn anew.
  presenter_.Reacquire();
  presenter_.Resize(size);
}

void Conversation::Ending(hosting::Instant now) {
  Settle(now);
  ending_ = true;
}

void Conversation::Leave(const pc::HostView& screen, bool below_what_was_drawn) {
  const bool drawn = gate_.open(screen) && !held_back();
  GiveTerminalBack(screen);
  if (!drawn || !below_what_was_drawn) return;
  // Line feeds from where the last frame left the cursor: past the bottom they scroll.
  const hosting::WindowSize window = presenter_.size();
  const int at = hosting::CursorToLeave(screen.video(), window).row;
  const int below = hosting::RowsDrawn(screen.video(), window);
  if (below <= at) return;
  outbox_ += '\r';
  outbox_.append(static_cast<std::size_t>(below - at), '\n');
}

std::optional<pc::KeyEvent> Conversation::TakeKey() {
  if (keys_.empty()) return std::nullopt;
  const pc::KeyEvent key = keys_.front();
  keys_.pop_front();
  return key;
}

bool Conversation::interrupt_typed() const {
  return std::any_of(keys_.begin(), keys_.end(), [](const pc::KeyEvent& key) { return key.character == kCtrlC; });
}

std::string Conversation::TakeOutput() {
  std::string out;
  out.swap(outbox_);
  return out;
}

std::optional<hosting::Instant> Conversation::wake_at() const {
  const std::optional<hosting::Duration> settle = decoder_.until_settled();
  const std::optional<hosting::Instant> settled = settle ? std::optional<hosting::Instant>(clock_ + *settle) : std::nullopt;
  const std::optional<hosting::Instant> first_frame =
      first_frame_waits(clock_) ? std::optional(*first_asked_ + kFirstFrameWaitsAtMost) : std::nullopt;
  return Earliest(Earliest(settled, first_frame), end_waits_until());
}

// The answers still due: the questions', and the one to the frame in flight.
std::optional<hosting::Instant> Conversation::end_waits_until() const {
  return Earliest(answers_awaited() ? answer_deadline() : std::nullopt, pacer_.deadline());
}

std::string Conversation::GiveBackBytes() const {
  if (!presenter_.acquired()) return "";
  std::string bytes(kGiveBack);
  if (kitty_pushed_) bytes += kKittyPop;
  return bytes;
}

}  // namespace vt
