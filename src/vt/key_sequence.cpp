#include "vt/key_sequence.h"

#include <algorithm>

#include "pc/bios_keys.h"
#include "vt/key_forms.h"

namespace vt {

// The PC keyboard's own names for its keys and events.
using pc::KeyColumns;
using pc::Modifiers;
using pc::BiosEvent;
using pc::Key;
using pc::Columns;
using pc::KeyPress;
using pc::TypedCharacter;

namespace {

constexpr int kLargestValue = 1'000'000;  // longer numbers name nothing; stop them growing
constexpr int kKittyRelease = 3;          // event type of a key let go

// A key a sequence names, and whether the sequence itself says Shift is held.
struct SequenceKey {
  Key key;
  bool shift = false;
};

// A sequence's distinguishing part (its final byte, or its first parameter) and its key.
struct SequenceForm {
  int code;
  SequenceKey key;
};

// The tables themselves are data (vt/key_forms.h), which the page's build reads too.
#define QVXNFO_SEQUENCE_FORM(code, key, shift) SequenceForm{code, {Key::key, shift}},
#define QVXNFO_KITTY_CODE(code, key, shift) KittyCode{code, Key::key},
constexpr std::array kLetterForms = {QVXNFO_LETTER_FORMS(QVXNFO_SEQUENCE_FORM)};
constexpr std::array kTildeForms = {QVXNFO_TILDE_FORMS(QVXNFO_SEQUENCE_FORM)};
constexpr std::array kKittyCodes = {QVXNFO_KITTY_CODES(QVXNFO_KITTY_CODE)};
constexpr std::array kLinuxFunctionForms = {QVXNFO_LINUX_FUNCTION_FORMS(QVXNFO_SEQUENCE_FORM)};
#undef QVXNFO_KITTY_CODE
#undef QVXNFO_SEQUENCE_FORM

template <std::size_t N>
const SequenceKey* Find(const std::array<SequenceForm, N>& table, int code) {
  for (const SequenceForm& row : table)
    if (row.code == code) return &row.key;
  return nullptr;
}

// xterm's and kitty's modifier parameter: 1 + Shift 1 | Alt 2 | Ctrl 4. Its other
// bits (Super, Hyper, Meta, Caps Lock, Num Lock) have no PC key to hold.
std::optional<Modifiers> ModifiersOf(int parameter) {
  if (parameter == ControlSequence::kMissing) return Modifiers{};
  if (parameter < 1) return std::nullopt;
  const int bits = parameter - 1;
  return Modifiers{.shift = (bits & 1) != 0, .alt = (bits & 2) != 0, .ctrl = (bits & 4) != 0};
}

std::optional<pc::KeyEvent> Press(const KeyColumns& key, Modifiers implied, bool alt, int modifier_parameter,
                                  int event_type) {
  if (event_type == kKittyRelease) return std::nullopt;
  std::optional<Modifiers> mods = ModifiersOf(modifier_parameter);
  if (!mods) return std::nullopt;
  mods->shift = mods->shift || implied.shift;
  mods->alt = mods->alt || alt;
  return BiosEvent(key, *mods);
}

}  // namespace

ControlSequence::ControlSequence(std::uint8_t introducer, bool alt) : introducer_(introducer), alt_(alt) {
  values_.fill(kMissing);
  subs_.fill(kMissing);
}

void ControlSequence::Add(std::uint8_t byte) {
  const bool first = empty_;
  empty_ = false;
  const bool digit_or_separator = (byte >= '0' && byte <= '9') || byte == ';' || (byte == ':' && introducer_ == '[');
  if (!digit_or_separator) {
    if (byte >= 0x20 && byte <= 0x2F && introducer_ == '[') intermediate_ = byte;
    else if (byte >= 0x3C && byte <= 0x3F && first && introducer_ == '[') private_marker_ = byte;
    else malformed_ = true;
    return;
  }
  if (intermediate_ != 0) malformed_ = true;  // parameters come before intermediates
  if (count_ == 0) count_ = 1;
  if (byte == ';') {
    count_ = std::min(count_ + 1, kLargestValue);
    sub_index_ = 0;
  } else if (byte == ':') {
    ++sub_index_;
  } else {
    AddDigit(byte - '0');
  }
}

void ControlSequence::AddDigit(int digit) {
  if (sub_index_ > 1) return;  // later sub-parameters (kitty's alternate keys) change nothing here
  if (count_ > kMaxParameters) return;  // counted, not kept
  int& value = sub_index_ == 0 ? values_[count_ - 1] : subs_[count_ - 1];
  value = value == kMissing ? digit : std::min(value * 10 + digit, kLargestValue);
}

ControlSequence::Meaning ControlSequence::Finish(std::uint8_t final) const {
  if (malformed_) return {};
  if (introducer_ == 'O') return {LetterKey(final), {}};
  if (private_marker_ != 0 || intermediate_ != 0) return {{}, Reply(final)};
  switch (final) {
    case 'R':  // F3 with modifiers, or a cursor position report from any row but the first
      if (parameter(0) != kMissing && parameter(0) != 1) return {{}, Reply(final)};
      return {LetterKey(final), {}};
    case '~':  // editing and function keys, VT220 style
      return {TildeKey(), {}};
    case 'u':  // kitty key report
      return {KittyKey(), {}};
    case 'n':  // a device status report: no key sends it
      return {{}, Reply(final)};
    default:  // cursor keys, Home, End, F1 to F4, back tab
      return {LetterKey(final), {}};
  }
}

std::optional<pc::KeyEvent> ControlSequence::LetterKey(std::uint8_t final) const {
  const SequenceKey* key = Find(kLetterForms, final);
  if (key == nullptr || count_ > 2) return std::nullopt;
  int modifier_parameter = parameter(1);
  if (introducer_ == 'O' && count_ == 1) {
    modifier_parameter = parameter(0);  // old xterm: SS3 m P
  } else if (parameter(0) != kMissing && parameter(0) != 1) {
    return std::nullopt;
  }
  return Press(Columns(key->key), {.shift = key->shift}, alt_, modifier_parameter, sub_parameter(1));
}

std::optional<pc::KeyEvent> ControlSequence::TildeKey() const {
  const SequenceKey* key = Find(kTildeForms, parameter(0));
  if (key == nullptr || count_ > 2) return std::nullopt;
  return Press(Columns(key->key), {.shift = key->shift}, alt_, parameter(1), sub_parameter(1));
}

std::span<const KittyCode> KittyCodes() { return kKittyCodes; }

std::optional<pc::KeyEvent> ControlSequence::KittyKey() const {
  if (count_ > 3) return std::nullopt;  // a third parameter would be the text; the key says it all
  const int code = parameter(0);
  const auto kitty = std::find_if(kKittyCodes.begin(), kKittyCodes.end(), [&](const KittyCode& row) { return row.code == code; });
  if (kitty != kKittyCodes.end()) return Press(Columns(kitty->key), {}, alt_, parameter(1), sub_parameter(1));
  if (code < 0x20 || code > 0x7E) return std::nullopt;
  const std::optional<KeyPress> typed = TypedCharacter(static_cast<std::uint8_t>(code));
  if (!typed) return std::nullopt;
  return Press(*typed->key, typed->mods, alt_, parameter(1), sub_parameter(1));
}

TerminalReply ControlSequence::Reply(std::uint8_t final) const {
  const int first = std::max(parameter(0), 0);
  if (private_marker_ == '?' && intermediate_ == 0 && final == 'u') return {TerminalReply::Kind::kKittyFlags, first};
  if (private_marker_ == '?' && intermediate_ == 0 && final == 'c')
    return {TerminalReply::Kind::kDeviceAttributes, first};
  if (private_marker_ == '>' && intermediate_ == 0 && final == 'c')
    return {TerminalReply::Kind::kSecondaryAttributes, first, std::max(parameter(1), 0)};
  if (private_marker_ == '?' && intermediate_ == '$' && final == 'y')
    return {TerminalReply::Kind::kPrivateMode, first, std::max(parameter(1), 0)};
  if (private_marker_ == 0 && intermediate_ == 0 && final == 'n' && first == 0 && count_ == 1)
    return {TerminalReply::Kind::kStatusReport, first};
  return {TerminalReply::Kind::kOther, final};
}

std::optional<pc::KeyEvent> LinuxFunctionKey(std::uint8_t final, bool alt) {
  const SequenceKey* key = Find(kLinuxFunctionForms, final);
  if (key == nullptr) return std::nullopt;
  return BiosEvent(Columns(key->key), {.alt = alt});
}

}  // namespace vt
