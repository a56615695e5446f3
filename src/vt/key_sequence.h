// One escape sequence from the terminal, read whole, and what it means: a key (in
// the xterm, Linux console, tmux, rxvt or kitty forms) or the terminal's answer to
// a query.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "pc/bios_keys.h"
#include "pc/keyboard.h"

namespace vt {

// An answer the terminal sent on its own account; never a key.
struct TerminalReply {
  enum class Kind {
    kKittyFlags,           // CSI ? flags u: the terminal speaks the kitty keyboard protocol
    kDeviceAttributes,     // CSI ? class ; ... c
    kSecondaryAttributes,  // CSI > terminal ; version ; ... c: who the terminal says it is
    kPrivateMode,          // CSI ? mode ; setting $ y: a DEC private mode's report (DECRPM)
    kControlString,        // DCS ... ST: a status string, a capability or the terminal's name
    kStatusReport,         // CSI 0 n: the device status report says all is well
    kOther,                // cursor position and other reports
  } kind;
  // The flags; the device class (first parameter); the terminal's number; the mode;
  // for kOther the final byte; unused for kControlString.
  int value;
  // kPrivateMode: 0 not recognised, 1 set, 2 reset, 3 permanently set, 4 permanently
  // reset. kSecondaryAttributes: the version.
  int setting = 0;
  std::string text = {};  // kControlString: what came between DCS and ST, cut at a bound
  friend bool operator==(const TerminalReply&, const TerminalReply&) = default;
};

// The bytes between ESC [ (CSI) or ESC O (SS3) and the final byte, collected as they
// arrive. A missing parameter is kept apart from 0.
class ControlSequence {
 public:
  static constexpr int kMissing = -1;
  // Parameters kept; a longer answer (xterm's device attributes have 12) is counted
  // whole and the rest ignored.
  static constexpr int kMaxParameters = 8;

  explicit ControlSequence(std::uint8_t introducer = '[', bool alt = false);

  // A byte from 0x20 to 0x3F: digit, separator, private marker or intermediate.
  void Add(std::uint8_t byte);
  // Nothing has come after the introducer yet.
  bool empty() const { return empty_; }
  std::uint8_t introducer() const { return introducer_; }
  bool alt() const { return alt_; }
  // The ESC before it was a key of its own after all.
  void ForgetAlt() { alt_ = false; }

  // What the sequence means once `final` (0x40 to 0x7E) ends it. A malformed or
  // unknown sequence means nothing.
  struct Meaning {
    std::optional<pc::KeyEvent> key;
    std::optional<TerminalReply> reply;
  };
  Meaning Finish(std::uint8_t final) const;

 private:
  int parameter(int i) const { return i < count_ ? values_[i] : kMissing; }
  int sub_parameter(int i) const { return i < count_ ? subs_[i] : kMissing; }
  void AddDigit(int digit);
  std::optional<pc::KeyEvent> LetterKey(std::uint8_t final) const;
  std::optional<pc::KeyEvent> TildeKey() const;
  std::optional<pc::KeyEvent> KittyKey() const;
  TerminalReply Reply(std::uint8_t final) const;

  std::uint8_t introducer_;          // '[' or 'O'
  bool alt_;                         // an extra ESC came first: Alt was held
  bool empty_ = true;
  bool malformed_ = false;           // a byte out of place
  std::uint8_t private_marker_ = 0;  // '<', '=', '>' or '?' leading the parameters
  std::uint8_t intermediate_ = 0;    // 0x20 to 0x2F after the parameters
  int count_ = 0;                    // parameters begun, kept or not
  int sub_index_ = 0;                // sub-parameters (':') begun in the current parameter
  std::array<int, kMaxParameters> values_;  // each parameter's main value
  std::array<int, kMaxParameters> subs_;    // each parameter's first sub-parameter
};

// A key the kitty keyboard protocol reports by a code of its own, CSI code
// [;modifiers[:event]] u: one that types no character. The table the decoder reads,
// for the tests that walk it whole.
struct KittyCode {
  int code;
  pc::Key key;
};
std::span<const KittyCode> KittyCodes();

// ESC [ [ final: the Linux console's F1 to F5; none for another final.
std::optional<pc::KeyEvent> LinuxFunctionKey(std::uint8_t final, bool alt);

}  // namespace vt
