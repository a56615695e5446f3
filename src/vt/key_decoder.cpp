#include "vt/key_decoder.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "pc/bios_keys.h"
#include "pc/code_page_437.h"

namespace vt {

// The PC keyboard's own names for its keys and events.
using pc::BiosEvent;
using pc::Key;
using pc::Columns;
using pc::KeyPress;
using pc::TypedCharacter;

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kBell = 0x07;
constexpr std::uint8_t kX10Mouse = 'M';  // ESC [ M and three bytes: button, column, row
constexpr int kX10MouseBytes = 3;
// The bytes after ESC that open a control string: DCS, OSC, APC, PM and SOS. A person
// typing Alt with one of these keys sends the same two bytes, then nothing more.
constexpr std::string_view kStringIntroducers = "P]_^X";
constexpr std::uint8_t kDeviceControlString = 'P';
constexpr std::uint8_t kBackspaceByte = 0x08;
constexpr std::uint8_t kDelete = 0x7F;

// Index: a control byte. Value: the key that Ctrl turns into it (Tab, Enter and
// Escape aside, which are keys of their own).
constexpr std::string_view kControlByteKeys = "2abcdefghijklmnopqrstuvwxyz[\\]6-";

constexpr bool EveryControlByteHasAKey() {
  for (char c : kControlByteKeys)
    if (!TypedCharacter(static_cast<std::uint8_t>(c))) return false;
  return kControlByteKeys.size() == 0x20;
}
static_assert(EveryControlByteHasAKey());

// The key a byte stands for when it comes alone (after ESC, Alt is added to it).
std::optional<KeyPress> TypedKey(std::uint8_t byte, std::uint8_t erase) {
  if (byte == erase) return KeyPress{&Columns(Key::kBackspace), {}};
  switch (byte) {
    case kDelete:  // Backspace sends 0x08 here, so 0x7F is Ctrl+Backspace
      return KeyPress{&Columns(Key::kBackspace), {.ctrl = true}};
    case '\t':
      return KeyPress{&Columns(Key::kTab), {}};
    case '\r':
      return KeyPress{&Columns(Key::kEnter), {}};
    case kEsc:
      return KeyPress{&Columns(Key::kEscape), {}};
    default:
      break;
  }
  if (byte >= 0x20) return TypedCharacter(byte);
  std::optional<KeyPress> press = TypedCharacter(static_cast<std::uint8_t>(kControlByteKeys[byte]));
  press->mods = {.ctrl = true};
  return press;
}

// The lead bytes of the multi-byte UTF-8 forms, and what each form may hold.
struct Utf8Form {
  std::uint8_t first_lead, last_lead;
  int continuation_bytes;
  std::uint8_t lead_bits;    // the lead byte's share of the code point
  char32_t smallest;         // anything below had a shorter form, so is no character
};

constexpr std::array<Utf8Form, 3> kUtf8Forms = {{
    // leads      continuation  bits  smallest
    {0xC2, 0xDF, 1,            0x1F, 0x80},
    {0xE0, 0xEF, 2,            0x0F, 0x800},
    {0xF0, 0xF4, 3,            0x07, 0x10000},
}};

bool IsFinalByte(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
bool IsParameterOrIntermediateByte(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }

}  // namespace

KeyDecoder::KeyDecoder(std::uint8_t erase_character)
    : erase_(erase_character == kBackspaceByte ? kBackspaceByte : kDelete) {}

void KeyDecoder::Feed(std::uint8_t byte) {
  idle_ = hosting::Duration{0};
  switch (state_) {
    case State::kGround: Ground(byte); break;
    case State::kEscape: Escape(byte); break;
    case State::kSequence: InSequence(byte); break;
    case State::kLinuxFunctionKey: InLinuxFunctionKey(byte); break;
    case State::kMouse: InMouse(byte); break;
    case State::kString: InString(byte); break;
    case State::kStringEscape: InStringEscape(byte); break;
    case State::kUtf8: InUtf8(byte); break;
  }
}

void KeyDecoder::Tick(hosting::Duration elapsed) {
  if (!WaitsOnTime() || elapsed <= hosting::Duration{0}) return;
  idle_ = std::min(idle_ + std::min(elapsed, kSequenceWait), kSequenceWait);
  if (EscapeFirst()) escape_held_ = std::min(escape_held_ + elapsed, kEscapeHeldAtMost);
  if (state_ == State::kSequence && !paused_after_ && idle_ >= escape_wait_) paused_after_ = sequence_bytes_.size();
  if (!answers_expected_) {
    if (idle_ >= SettlesAfter()) Settle();
  } else if (EscapeFirst() && escape_held_ >= kEscapeHeldAtMost) {
    if (state_ != State::kEscape) {
      EscapeFirstActs();  // what came after it may still be an answer
    } else if (alt_) {
      // The first was the Escape key; the second may begin an answer, and is held
      // from when it came.
      Emit(BiosEvent(Columns(Key::kEscape), {}));
      alt_ = false;
      escape_held_ = std::min(idle_, kEscapeHeldAtMost);
      if (escape_held_ >= kEscapeHeldAtMost) Settle();
    } else {
      Settle();
    }
  }
}

void KeyDecoder::ExpectAnswers(bool expected) {
  answers_expected_ = expected;
  if (!expected && WaitsOnTime() && idle_ >= SettlesAfter()) Settle();
}

// An ESC typed before what looks like the start of an answer was the Escape key:
// it acts now. What follows it stays pending for a sequence's whole wait from here
// (nothing settled while the answers were awaited), so that the rest of a late
// answer still makes no key.
void KeyDecoder::AnswersGivenUp() {
  if (state_ != State::kEscape && EscapeFirst()) EscapeFirstActs();
  if (state_ != State::kEscape) idle_ = hosting::Duration{0};
  ExpectAnswers(false);
}

// Pending, with an ESC first that may be the Escape key: alone, or before what may
// be an answer (an answer never comes after an ESC of its own).
bool KeyDecoder::EscapeFirst() const {
  return state_ == State::kEscape || (state_ == State::kSequence && sequence_.alt()) || (state_ == State::kString && string_alt_);
}

// The ESC before a sequence or string still pending was the Escape key.
void KeyDecoder::EscapeFirstActs() {
  Emit(BiosEvent(Columns(Key::kEscape), {}));
  sequence_.ForgetAlt();
  string_alt_ = false;
}

std::optional<hosting::Duration> KeyDecoder::until_settled() const {
  if (!WaitsOnTime()) return std::nullopt;
  std::optional<hosting::Duration> until;
  if (!answers_expected_) until = SettlesAfter() - idle_;
  else if (EscapeFirst()) until = kEscapeHeldAtMost - escape_held_;
  const hosting::Duration pause = escape_wait_ - idle_;
  if (state_ == State::kSequence && !paused_after_) until = std::min(until.value_or(pause), pause);
  if (!until) return std::nullopt;
  return std::max(*until, hosting::Duration{0});
}

// A lone ESC, one that only begins a control string, or one inside a string that
// does not end it, may be a key of its own (Escape, Alt+P) and keeps the short wait;
// anything longer is no key yet.
hosting::Duration KeyDecoder::SettlesAfter() const {
  const bool lone = state_ == State::kEscape || state_ == State::kStringEscape || (state_ == State::kString && string_empty_);
  return lone ? escape_wait_ : kSequenceWait;
}

std::optional<pc::KeyEvent> KeyDecoder::TakeEvent() {
  if (events_.empty()) return std::nullopt;
  const pc::KeyEvent event = events_.front();
  events_.pop_front();
  return event;
}

std::optional<TerminalReply> KeyDecoder::TakeReply() {
  if (replies_.empty()) return std::nullopt;
  const TerminalReply reply = replies_.front();
  replies_.pop_front();
  return reply;
}

bool KeyDecoder::WaitsOnTime() const { return state_ != State::kGround && state_ != State::kUtf8; }

void KeyDecoder::Ground(std::uint8_t byte) {
  if (byte == kEsc) {
    state_ = State::kEscape;
    alt_ = false;
    escape_held_ = hosting::Duration{0};
  } else if (byte >= 0x80) {
    StartUtf8(byte, false);
  } else {
    TypedByte(byte, false);
  }
}

void KeyDecoder::Escape(std::uint8_t byte) {
  if (byte == '[' || byte == 'O') {
    state_ = State::kSequence;
    sequence_ = ControlSequence(byte, alt_);
    sequence_bytes_.clear();
    paused_after_.reset();
    return;
  }
  if (byte == kEsc && !alt_) {
    alt_ = true;  // Alt+Escape, or Alt with a key that sends a sequence
    return;
  }
  if (kStringIntroducers.find(static_cast<char>(byte)) != std::string_view::npos) {
    state_ = State::kString;
    string_kind_ = byte;
    string_alt_ = alt_;
    string_empty_ = true;
    string_.clear();
    return;
  }
  state_ = State::kGround;
  if (alt_) {  // ESC ESC was Alt+Escape; this byte starts afresh
    Emit(BiosEvent(Columns(Key::kEscape), {.alt = true}));
    Ground(byte);
  } else if (byte >= 0x80) {
    StartUtf8(byte, true);
  } else {
    TypedByte(byte, true);
  }
}

void KeyDecoder::InSequence(std::uint8_t byte) {
  if (IsParameterOrIntermediateByte(byte)) {
    sequence_.Add(byte);
    if (sequence_bytes_.size() < kMaxStringText) sequence_bytes_ += static_cast<char>(byte);
    return;
  }
  state_ = State::kGround;
  if (!IsFinalByte(byte)) {
    Ground(byte);  // it cannot belong to the sequence, which so means nothing
    return;
  }
  if (byte == '[' && sequence_.introducer() == '[' && sequence_.empty()) {
    state_ = State::kLinuxFunctionKey;
    return;
  }
  if (byte == kX10Mouse && sequence_.introducer() == '[' && sequence_.empty()) {
    state_ = State::kMouse;
    mouse_missing_ = kX10MouseBytes;
    if (sequence_.alt()) Emit(BiosEvent(Columns(Key::kEscape), {}));
    return;
  }
  FinishSequence(byte);
}

void KeyDecoder::FinishSequence(std::uint8_t final) {
  const ControlSequence::Meaning meaning = sequence_.Finish(final);
  if (paused_after_ && !KnownMeaning(meaning)) {
    // What came after the pause was typed, not the rest of a sequence.
    for (std::size_t i = *paused_after_; i < sequence_bytes_.size(); ++i)
      TypedByte(static_cast<std::uint8_t>(sequence_bytes_[i]), false);
    TypedByte(final, false);
    return;
  }
  Emit(meaning.key);
  if (meaning.reply) Reply(*meaning.reply, sequence_.alt());
}

// A key, or an answer of a kind that is asked for.
bool KeyDecoder::KnownMeaning(const ControlSequence::Meaning& meaning) const {
  return meaning.key || (meaning.reply && meaning.reply->kind != TerminalReply::Kind::kOther);
}

// A terminal's answer never comes with Alt: the ESC before it was the Escape key,
// typed just before the answer arrived.
void KeyDecoder::Reply(TerminalReply reply, bool after_escape) {
  if (after_escape) Emit(BiosEvent(Columns(Key::kEscape), {}));
  replies_.push_back(std::move(reply));
}

// The report's bytes are its button and cell, each offset by 32: a control byte is
// none of them, and starts afresh (an Escape typed after a report cut short).
void KeyDecoder::InMouse(std::uint8_t byte) {
  if (byte < 0x20) {
    state_ = State::kGround;
    Ground(byte);
    return;
  }
  if (--mouse_missing_ == 0) state_ = State::kGround;
}

void KeyDecoder::InString(std::uint8_t byte) {
  string_empty_ = false;
  if (byte == kEsc) {
    state_ = State::kStringEscape;
  } else if (byte == kBell) {  // xterm's end of an OSC, taken for every string
    FinishString();
  } else if (string_kind_ == kDeviceControlString && string_.size() < kMaxStringText) {
    string_ += static_cast<char>(byte);
  }
}

// ESC \ ends the string; an ESC before anything else cuts it short and begins anew.
void KeyDecoder::InStringEscape(std::uint8_t byte) {
  if (byte == '\\') {
    FinishString();
    return;
  }
  state_ = State::kEscape;
  alt_ = false;
  Escape(byte);
}

void KeyDecoder::FinishString() {
  state_ = State::kGround;
  if (string_kind_ == kDeviceControlString)
    Reply({TerminalReply::Kind::kControlString, 0, 0, string_}, string_alt_);
  else if (string_alt_)
    Emit(BiosEvent(Columns(Key::kEscape), {}));
}

void KeyDecoder::InLinuxFunctionKey(std::uint8_t byte) {
  state_ = State::kGround;
  if (IsFinalByte(byte)) Emit(LinuxFunctionKey(byte, sequence_.alt()));
  else Ground(byte);
}

void KeyDecoder::StartUtf8(std::uint8_t lead, bool alt) {
  for (const Utf8Form& form : kUtf8Forms) {
    if (lead < form.first_lead || lead > form.last_lead) continue;
    utf8_missing_ = form.continuation_bytes;
    code_point_ = lead & form.lead_bits;
    utf8_smallest_ = form.smallest;
    utf8_alt_ = alt;
    state_ = State::kUtf8;
    return;
  }
  // A stray continuation byte, or no UTF-8 at all: no character.
}

void KeyDecoder::InUtf8(std::uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {  // cut short: no character; the byte starts afresh
    state_ = State::kGround;
    Ground(byte);
    return;
  }
  code_point_ = (code_point_ << 6) | (byte & 0x3F);
  if (--utf8_missing_ > 0) return;
  state_ = State::kGround;
  FinishUtf8();
}

void KeyDecoder::FinishUtf8() {
  const bool surrogate = code_point_ >= 0xD800 && code_point_ <= 0xDFFF;
  if (code_point_ < utf8_smallest_ || code_point_ > 0x10FFFF || surrogate) return;
  if (utf8_alt_) return;  // Alt with a key the US layout lacks: the BIOS has no event for it
  // As if typed with Alt and the keypad digits: the character, no scan code.
  if (const std::optional<std::uint8_t> byte = pc::Cp437FromUnicode(code_point_)) Emit(pc::KeyEvent{*byte, 0});
}

void KeyDecoder::TypedByte(std::uint8_t byte, bool alt) {
  std::optional<KeyPress> press = TypedKey(byte, erase_);
  if (!press) return;
  press->mods.alt = alt;
  Emit(BiosEvent(*press->key, press->mods));
}

void KeyDecoder::Settle() {
  const State pending = state_;
  state_ = State::kGround;
  if (pending == State::kEscape) {
    Emit(BiosEvent(Columns(Key::kEscape), {.alt = alt_}));
  } else if (pending == State::kSequence && sequence_.empty()) {
    TypedByte(sequence_.introducer(), true);  // ESC [ or ESC O and nothing more: Alt+[ or Alt+O
  } else if (pending == State::kString && string_empty_) {
    if (string_alt_) Emit(BiosEvent(Columns(Key::kEscape), {.alt = true}));
    TypedByte(string_kind_, !string_alt_);  // ESC ] and nothing more: Alt+]
  } else if (pending == State::kStringEscape) {
    Emit(BiosEvent(Columns(Key::kEscape), {}));  // typed after a string that never ended
  }
  // Any other sequence cut off by the wait means nothing.
}

void KeyDecoder::Emit(std::optional<pc::KeyEvent> event) {
  if (event) events_.push_back(*event);
}

}  // namespace vt
