// Turns what a terminal sends into the key events an enhanced PC keyboard BIOS gives
// (interrupt 16h service 10h), and sets the terminal's own replies apart. A pure push
// machine: bytes and elapsed time go in, events and replies come out; it reads nothing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "hosting/clock.h"
#include "vt/key_sequence.h"
#include "pc/keyboard.h"

namespace vt {

class KeyDecoder {
 public:
  // How long a lone ESC waits for the rest of a sequence before it counts as the
  // Escape key (or an Alt prefix with nothing after it), where nothing says
  // otherwise (SetEscapeWait). Terminals write a sequence in one go, so its bytes
  // arrive well inside this; a person cannot type two keys this fast. A link that
  // splits a key right after its ESC by more than the wait makes it Escape and the
  // rest typed keys.
  static constexpr hosting::Duration kEscapeWait{15};
  // While answers are expected a lone ESC waits for them, but no longer than this
  // from when it came, whatever came after it: a terminal that answers late, or
  // never, keeps Escape from acting for half a second at most. An answer cut right
  // after its first ESC by more reads as Escape.
  static constexpr hosting::Duration kEscapeHeldAtMost{500};
  // How long a sequence that has begun (ESC [, ESC O, a control string with text)
  // waits for its end. No person types such a prefix and no key of the PC's is one,
  // so waiting long costs a real key nothing; a link may split a key or an answer
  // anywhere. As long as a terminal multiplexer's wait for the same.
  static constexpr hosting::Duration kSequenceWait{500};
  // Of a control string's text, what is kept: every answer asked for fits.
  static constexpr std::size_t kMaxStringText = 256;

  // `erase_character`: the terminal's erase character (termios VERASE), which its
  // Backspace key sends: 0x08 or 0x7F (any other value counts as 0x7F). The other of
  // the two is Ctrl+Backspace (0x7F) or Ctrl+H (0x08).
  explicit KeyDecoder(std::uint8_t erase_character = 0x7F);

  // The next byte from the terminal; a sequence may be split anywhere between calls.
  // Time that passed before the byte arrived must be given to Tick first.
  void Feed(std::uint8_t byte);
  // `elapsed` passed with no byte. Once kEscapeWait has passed since the last byte,
  // a pending ESC becomes its key, and after kSequenceWait a cut-off sequence is dropped.
  void Tick(hosting::Duration elapsed);
  // While the terminal's answers to questions are due, nothing settles by time but
  // a lone ESC after kEscapeHeldAtMost: a sequence's beginning may be an answer
  // whose rest is on its way. Whoever asked bounds that wait and says when answers
  // are no longer due.
  void ExpectAnswers(bool expected);
  // The answers' bound is up: what pending can be a key now is one.
  void AnswersGivenUp();
  // The wait after a lone ESC, as long as the link splits keys (at least kEscapeWait).
  void SetEscapeWait(hosting::Duration wait) { escape_wait_ = std::max(wait, kEscapeWait); }
  // How long after which Tick settles what is pending, or marks the pause in a
  // sequence begun (zero: now); nullopt when no amount of waiting changes anything
  // (nothing pending, only part of a UTF-8 character, which only more bytes
  // complete, or answers expected and no lone ESC).
  //
  // A sequence that goes on after a pause as long as the ESC wait and then means no
  // key and no answer known gives back the bytes that came after the pause as typed
  // keys: a z typed after a cut-off ESC [ 1 2 ; is a z.
  std::optional<hosting::Duration> until_settled() const;

  // Decoded key events, oldest first.
  std::optional<pc::KeyEvent> TakeEvent();
  // The terminal's answers to queries (kitty keyboard flags, device attributes, status
  // strings, other reports), oldest first. They are never keys, and neither are mouse
  // reports and the terminal's other strings (OSC, APC, PM, SOS), which are dropped.
  std::optional<TerminalReply> TakeReply();

 private:
  enum class State {
    kGround,
    kEscape,              // ESC read (twice when alt_): what follows decides
    kSequence,            // inside CSI or SS3, before the final byte
    kLinuxFunctionKey,    // ESC [ [ read: one letter follows
    kMouse,               // ESC [ M read: an X10 mouse report's three bytes follow
    kString,              // inside a control string (DCS, OSC, APC, PM, SOS), before its end
    kStringEscape,        // ESC read inside a control string: the end (ST) when \\ follows
    kUtf8,                // inside a multi-byte UTF-8 character
  };

  void Ground(std::uint8_t byte);
  void Escape(std::uint8_t byte);
  void InSequence(std::uint8_t byte);
  void InLinuxFunctionKey(std::uint8_t byte);
  void InMouse(std::uint8_t byte);
  void InString(std::uint8_t byte);
  void InStringEscape(std::uint8_t byte);
  void FinishString();
  void Reply(TerminalReply reply, bool after_escape);
  void StartUtf8(std::uint8_t lead, bool alt);
  void InUtf8(std::uint8_t byte);
  void FinishUtf8();
  void TypedByte(std::uint8_t byte, bool alt);
  void FinishSequence(std::uint8_t final);
  bool KnownMeaning(const ControlSequence::Meaning& meaning) const;
  void Settle();
  void Emit(std::optional<pc::KeyEvent> event);
  bool WaitsOnTime() const;
  bool EscapeFirst() const;
  void EscapeFirstActs();
  hosting::Duration SettlesAfter() const;

  std::uint8_t erase_;              // 0x08 or 0x7F
  State state_ = State::kGround;
  bool alt_ = false;                // kEscape: a second ESC came, so Alt was held
  ControlSequence sequence_;        // kSequence, kLinuxFunctionKey: what has been read of it
  std::string sequence_bytes_;      // kSequence: its bytes after the introducer
  std::optional<std::size_t> paused_after_;  // kSequence: of those, how many came before a pause
  int mouse_missing_ = 0;           // kMouse: bytes of the report still to come
  std::uint8_t string_kind_ = 0;    // kString: the byte after ESC that began it ('P', ']', ...)
  bool string_alt_ = false;         // kString: an ESC came before it
  bool string_empty_ = true;        // kString: nothing has come after its introducer
  std::string string_;              // kString: a DCS's text, up to kMaxStringText bytes
  char32_t code_point_ = 0;         // kUtf8: the bits read so far
  int utf8_missing_ = 0;            // kUtf8: continuation bytes still to come
  char32_t utf8_smallest_ = 0;      // kUtf8: below this the encoding was too long
  bool utf8_alt_ = false;           // kUtf8: an ESC came first
  hosting::Duration idle_{0};       // time since the last byte, up to kSequenceWait
  hosting::Duration escape_held_{0};  // since the ESC that EscapeFirst() finds, up to kEscapeHeldAtMost
  hosting::Duration escape_wait_ = kEscapeWait;
  bool answers_expected_ = false;   // nothing settles by time
  std::deque<pc::KeyEvent> events_;
  std::deque<TerminalReply> replies_;
};

}  // namespace vt
