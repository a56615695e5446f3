// The whole conversation with a terminal, for every host that drives one: the
// questions asked at the start and their answers, the kitty keyboard handshake, the
// keys, the frames and their bells, how long anything waits on time, and what the
// end waits for. A push machine: bytes with the time they arrived, the time now, the
// machine's screen and what the program asks go in; keys, bytes to send and the time
// it next needs waking come out. It makes no system call and reads no clock.
//
// The bounds, and why:
//   - The first answer is awaited kFirstAnswerWithin after the questions went out: a
//     link of a second each way still answers inside it. A terminal that has said
//     nothing by then is taken as silent and costs nothing more, the end included.
//   - Once the terminal has answered its first questions whole, the time that took
//     is the link's round trip, its measure from then on: the
//     answers to a round are awaited for two round trips and kAnswerSlack after it
//     was asked, for a link whose delay varies, as a frame's answer is. A round trip
//     FramePacer::Local takes for a terminal on this machine or next to it is one
//     where a frame is drawn at once the way that looks shortest, not the shortest
//     of several drawn to compare.
//   - While answers are awaited, nothing the terminal sends settles by time: a lone
//     ESC or a sequence begun may be an answer split by the link. A real Escape typed
//     meanwhile acts at the latest when the answers are in or given up.
//   - Otherwise a lone ESC settles after KeyDecoder::kEscapeWait, a sequence begun
//     after KeyDecoder::kSequenceWait. So an answer that comes once all are in (a
//     copy a link made) is no key when it comes whole or cut after its ESC [, but
//     one cut right after its ESC (or ESC P) by more than the short wait reads as
//     Escape (or Alt+P): the price of an Escape typed early acting as soon as the
//     answers are in.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "pc/host.h"
#include "pc/keyboard.h"
#include "hosting/clock.h"
#include "hosting/frame_gate.h"
#include "vt/frame_pacer.h"
#include "vt/key_decoder.h"
#include "vt/presenter.h"
#include "vt/terminal_survey.h"
#include "hosting/window_size.h"

namespace vt {

class Conversation {
 public:
  static constexpr hosting::Duration kFirstAnswerWithin{2000};
  static constexpr hosting::Duration kAnswerSlack = FramePacer::kAnswerSlack;
  // The wait after a lone ESC follows the measured round trip, so that a key the link
  // splits right after its ESC is still one key, but no further than this: Escape
  // still acts within the round trip and this.
  static constexpr hosting::Duration kEscapeWaitAtMost{100};
  // The first frame waits for the answers this long at most, for those of the colour
  // questions the first answers raise only where the round trip leaves time for them:
  // where they come in time, the screen is drawn once, in the colours and the repeats
  // they call for; where they come later, what they change is drawn again. A link of
  // 100 ms round trip answers the first within it at 9600 bit/s too, and at 1 Mbit/s
  // the picture is there within 300 ms.
  static constexpr hosting::Duration kFirstFrameWaitsAtMost{250};
  // How long the terminal may take none of the bytes that give it back before they
  // are dropped: a terminal that stopped reading keeps no run from ending.
  static constexpr hosting::Duration kGiveBackPatience{400};
  // Said on standard error where the terminal names itself as one that cannot move
  // the cursor or show colours, and nothing it answers says otherwise.
  static constexpr std::string_view kDumbTerminal =
      "the terminal (TERM=dumb or unset) cannot move the cursor or show colours; run qvxnfo in a terminal window";

  // What the host found when it opened the terminal.
  struct Terminal {
    std::string_view term;                // $TERM
    std::string_view colorterm;           // $COLORTERM
    std::uint8_t erase_character = 0x7F;  // what its Backspace sends (termios VERASE)
    bool keys_from_terminal = true;       // standard input is the terminal: its answers can be read
    hosting::WindowSize size;
  };

  Conversation(const Terminal& terminal, hosting::Instant now);

  // Bytes the terminal sent, read at `at`.
  void Received(std::string_view bytes, hosting::Instant at);
  // Time passed with nothing read; what waited on it is settled.
  void TimePassed(hosting::Instant now);
  // The window has a new size: the next frame draws everything anew.
  void Resized(hosting::WindowSize size);

  // The frame that shows `screen` now, with its bells and, with the first frame,
  // the questions: nothing when the terminal shows it already.
  void Present(const pc::HostView& screen, hosting::Instant now);
  // A stop: the terminal is the shell's until Continued (cursor, autowrap, pen, the
  // kitty keyboard flags given back).
  void Stopped(const pc::HostView& screen);
  // Continued in a window of `size`: the run's keyboard mode again, and the next
  // frame draws everything anew, below what the shell wrote meanwhile.
  void Continued(hosting::WindowSize size);
  // The end is under way: no question is asked from here.
  void Ending(hosting::Instant now);
  // The last frame and the bytes that give the terminal back; `below_what_was_drawn`:
  // the cursor goes to the start of the row below the last that shows anything,
  // scrolling where that is past the window's bottom.
  void Leave(const pc::HostView& screen, bool below_what_was_drawn = false);

  // Keys decoded, oldest first.
  std::optional<pc::KeyEvent> TakeKey();
  // Whether a Ctrl+C is among the keys not yet taken: where the program does not
  // read them (its output stuck), that is the person's way out.
  bool interrupt_typed() const;
  // Bytes to send to the terminal, in order; taking them empties the outbox.
  std::string TakeOutput();

  // When time alone next changes something here; nullopt: only bytes will.
  std::optional<hosting::Instant> wake_at() const;
  // Until when the end waits for answers still due; nullopt: for nothing.
  std::optional<hosting::Instant> end_waits_until() const;
  // The terminal cannot show the screen: the run is to end with kDumbTerminal.
  bool refused() const { return refused_; }
  // What gives the terminal back without a last frame (a crash, a lost program):
  // a frame cut short closed, the pen plain, autowrap on, the cursor shown, the
  // keyboard mode popped. Empty while the terminal is the shell's.
  std::string GiveBackBytes() const;

  // For a host's own checks and a test's.
  const TerminalSurvey& survey() const { return survey_; }
  std::optional<hosting::Duration> round_trip() const { return round_trip_; }

 private:
  bool answers_awaited() const;
  bool replies_due() const;
  std::optional<hosting::Instant> answer_deadline() const;
  void Ask(std::string_view questions, hosting::Instant now);
  void AskFirstQuestions(hosting::Instant now);
  // A terminal that names itself dumb and has not answered: nothing is drawn on it.
  bool held_back() const;
  void CollectKeys();
  void TakeReplies(hosting::Instant at);
  void Apply(const TerminalSurvey& survey);
  void Settle(hosting::Instant now);
  void GiveUpBy(hosting::Instant now);
  bool CanDraw();
  bool first_frame_waits(hosting::Instant now) const;
  void PushKeyboardMode();
  void GiveTerminalBack(const pc::HostView& screen);

  const bool keys_from_terminal_;
  const bool named_dumb_;               // TERM says it shows nothing of ours
  TerminalSurvey survey_;
  Presenter presenter_;
  KeyDecoder decoder_;
  FramePacer pacer_;
  hosting::FrameGate gate_;
  hosting::Instant clock_;                          // up to here the decoder has been told the time
  std::optional<hosting::Instant> first_asked_;     // when the first questions went out
  std::optional<hosting::Instant> round_asked_;     // when the latest round went out
  std::optional<hosting::Duration> round_trip_;      // from the first questions to the last of their answers
  bool gave_up_ = false;                // answers still due are no longer awaited
  bool ending_ = false;
  bool refused_ = false;
  bool drawn_ = false;                  // a frame has gone out
  bool kitty_ = false;                  // the terminal speaks the kitty keyboard protocol
  bool kitty_pushed_ = false;           // its disambiguated keys are on right now
  std::deque<pc::KeyEvent> keys_;
  std::string outbox_;
};

}  // namespace vt
