#include "console/key_input.h"

#include <array>
#include <utility>

#include "console/program_exit.h"

namespace console {

namespace {
constexpr std::uint8_t kNoKeyCharacter = 0xFD;

// Scan codes of the extended keys that reach the program, first and last of each run.
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 17> kDeliveredScanCodes = {{
    {0x03, 0x03},  // Ctrl+2 (the NUL character)
    {0x0F, 0x0F},  // Shift+Tab
    {0x10, 0x19},  // Alt+Q ... Alt+P
    {0x1E, 0x26},  // Alt+A ... Alt+L
    {0x2C, 0x32},  // Alt+Z ... Alt+M
    {0x3B, 0x44},  // F1 ... F10
    {0x47, 0x49},  // Home, Up, Page Up
    {0x4B, 0x4B},  // Left
    {0x4D, 0x4D},  // Right
    {0x4F, 0x53},  // End, Down, Page Down, Insert, Delete
    {0x54, 0x5D},  // Shift+F1 ... Shift+F10
    {0x5E, 0x67},  // Ctrl+F1 ... Ctrl+F10
    {0x68, 0x71},  // Alt+F1 ... Alt+F10
    {0x72, 0x77},  // Ctrl+PrtSc, Ctrl+Left, Ctrl+Right, Ctrl+End, Ctrl+Page Down, Ctrl+Home
    {0x78, 0x83},  // Alt+1 ... Alt+0, Alt+minus, Alt+equals
    {0x84, 0x86},  // Ctrl+Page Up, F11, F12
    {0x87, 0x8C},  // Shift+F11, Shift+F12, Ctrl+F11, Ctrl+F12, Alt+F11, Alt+F12
}};

bool IsDelivered(std::uint8_t scan) {
  for (auto [first, last] : kDeliveredScanCodes)
    if (scan >= first && scan <= last) return true;
  return false;
}

pc::KeyboardServices SettleServices(const pc::Machine& machine) {
  const bool enhanced_keyboard = (machine.keyboard.status_byte_3() & pc::Keyboard::kEnhancedKeyboardBit) != 0;
  const std::uint8_t model = machine.model_byte;
  const bool model_has_them = model <= pc::kModelAt || model == pc::kModelXt;
  return enhanced_keyboard && model_has_them ? pc::KeyboardServices::kEnhanced : pc::KeyboardServices::kStandard;
}
}  // namespace

KeyString UpperCase(std::string_view s) {
  KeyString upper(s);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  return upper;
}

KeyInput::KeyInput(pc::Machine& machine, const StandardHandles& handles)
    : machine_(machine),
      redirected_(!handles.input_is_console),
      services_(SettleServices(machine)) {}

KeyString KeyInput::PollKey() { return redirected_ ? ReadRedirectedByte() : PollKeyboard(); }

KeyString KeyInput::PollKeyboard() {
  pc::Keyboard& keyboard = machine_.keyboard;
  const bool enhanced = services_ == pc::KeyboardServices::kEnhanced;
  while (keyboard.CheckKeystroke(services_)) {
    const pc::KeyEvent event = keyboard.ReadKeystroke(services_);
    const bool extended =
        event.character == 0 || (enhanced && (event.character == pc::kGreyKeyCharacter || event.character == pc::kEnhancedKeyCharacter));
    if (!extended) return event.character == kNoKeyCharacter ? KeyString() : KeyString(1, static_cast<char>(event.character));
    if (event.character == 0 && event.scan == 0) continue;  // Ctrl+Break: look again
    if (!IsDelivered(event.scan)) return {};
    return KeyString{'\0', static_cast<char>(event.scan)};
  }
  return {};
}

KeyString KeyInput::ReadRedirectedByte() {
  std::uint8_t byte = 0;
  const auto read = machine_.dos.Read(pc::Dos::kStdin, std::span(&byte, 1));
  if (!read.ok() || read.value == 0) EndProgram();  // a read error counts as the end too
  return KeyString(1, static_cast<char>(byte));
}

}  // namespace console
