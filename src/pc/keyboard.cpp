/*
 * Serves key checks and reads from one buffer, asking the host to fill it only when it is empty.
 * Standard calls discard or translate enhanced keys at the front; enhanced calls get events as
 * stored.
 */
#include "pc/keyboard.h"

#include "pc/host.h"

namespace pc {

namespace {
constexpr std::uint8_t kKeypadEnterScan = 0xE0;
constexpr std::uint8_t kEnterScan = 0x1C;
constexpr std::uint8_t kSlashScan = 0x35;
constexpr std::uint8_t kLastStandardScan = 0x84;

bool IsEnhancedOnly(KeyEvent e) {
  // E0h is let through because AsStandard can translate it; F11, at 85h, is dropped.
  if (e.scan > kLastStandardScan && e.scan != kKeypadEnterScan) return true;
  if (e.character == kEnhancedKeyCharacter && e.scan != 0) return true;
  // Alt+Escape, Alt+Backspace, Alt+Enter.
  return e.character == 0 && (e.scan == 0x01 || e.scan == 0x0E || e.scan == 0x1C);
}
}  // namespace

KeyEvent Keyboard::AsStandard(KeyEvent event) {
  if (event.character == kGreyKeyCharacter && event.scan != 0) event.character = 0;
  // The enhanced keypad's Enter and "/" carry scan code E0h; the standard services
  // give them the codes of the main keyboard's keys.
  if (event.scan == kKeypadEnterScan) event.scan = event.character == '/' ? kSlashScan : kEnterScan;
  return event;
}

void Keyboard::DropEnhancedOnlyKeys() {
  while (!buffer_.empty() && IsEnhancedOnly(buffer_.front())) buffer_.pop_front();
}

bool Keyboard::CheckKeystroke(KeyboardServices services) {
  if (buffer_.empty()) host_.PumpKeys(*this, Host::Wait::kBriefly);
  // Filtering follows the pump, so a key that just arrived may be dropped for good and the check
  // return false.
  if (services == KeyboardServices::kStandard) DropEnhancedOnlyKeys();
  return !buffer_.empty();
}

KeyEvent Keyboard::ReadKeystroke(KeyboardServices services) {
  for (;;) {
    // Repeated after each pump: if only enhanced keys arrived, the buffer is empty again and the
    // read must keep waiting.
    if (services == KeyboardServices::kStandard) DropEnhancedOnlyKeys();
    if (!buffer_.empty()) break;
    host_.PumpKeys(*this, Host::Wait::kUntilKey);
  }
  const KeyEvent event = buffer_.front();
  buffer_.pop_front();
  return services == KeyboardServices::kStandard ? AsStandard(event) : event;
}

}  // namespace pc
