// The BIOS keyboard: the buffer of key events that the keyboard interrupt fills and
// the interrupt 16h services that check and read it, standard and enhanced.
#pragma once

#include <cstdint>
#include <deque>

namespace pc {

class Host;

// One key press as the BIOS stores it: the character byte (CP437, 0 or 0xE0 for
// extended keys) and the scan code.
struct KeyEvent {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// Character bytes the enhanced services put beside the scan code of an extended key:
// the grey cursor-block keys, and the keys only an enhanced keyboard has.
inline constexpr std::uint8_t kGreyKeyCharacter = 0xE0;
inline constexpr std::uint8_t kEnhancedKeyCharacter = 0xF0;

enum class KeyboardServices { kStandard, kEnhanced };  // 00h/01h or 10h/11h

class Keyboard {
 public:
  static constexpr std::uint8_t kEnhancedKeyboardBit = 0x10;  // in the status byte at 0040:0096

  Keyboard(Host& host, bool enhanced_keyboard) : host_(host), enhanced_(enhanced_keyboard) {}

  // BIOS data byte 0040:0096.
  std::uint8_t status_byte_3() const { return enhanced_ ? kEnhancedKeyboardBit : 0; }

  // 01h/11h check for keystroke: whether an event is waiting, without taking it.
  // An empty buffer first lets the host deliver what the user typed.
  bool CheckKeystroke(KeyboardServices services);
  // 00h/10h read keystroke: takes the oldest event, waiting for one if need be.
  KeyEvent ReadKeystroke(KeyboardServices services);

  // The keyboard interrupt's side: a key press joins the buffer.
  void Push(KeyEvent event) { buffer_.push_back(event); }
  // Throws away every waiting event (DOS's flush before a prompt).
  void Flush() { buffer_.clear(); }
  std::size_t waiting() const { return buffer_.size(); }

 private:
  // The standard services do not know the enhanced keyboard's extra keys: they drop
  // them and give the grey keys the character 0 of their keypad twins.
  void DropEnhancedOnlyKeys();
  static KeyEvent AsStandard(KeyEvent event);

  Host& host_;
  bool enhanced_;                // an enhanced keyboard is attached
  std::deque<KeyEvent> buffer_;  // oldest first; never full, so no key is lost
};

}  // namespace pc
