#include "host/windows/key_records.h"

#include <algorithm>
#include <array>
#include <utility>

#include "pc/bios_keys.h"
#include "pc/code_page_437.h"

namespace host {

namespace {

using pc::Key;

// The keys that do not type a character, by virtual key: the key as the console
// reports it plainly, and with ENHANCED_KEY (the grey twins of the keypad keys, the
// keypad's own Enter and /).
struct VirtualKey {
  WORD code;
  Key plain, enhanced;
};

constexpr std::array<VirtualKey, 42> kVirtualKeys = {{
    {VK_ESCAPE, Key::kEscape, Key::kEscape},
    {VK_BACK, Key::kBackspace, Key::kBackspace},
    {VK_TAB, Key::kTab, Key::kTab},
    {VK_RETURN, Key::kEnter, Key::kKpEnter},
    {VK_F1, Key::kF1, Key::kF1},
    {VK_F2, Key::kF2, Key::kF2},
    {VK_F3, Key::kF3, Key::kF3},
    {VK_F4, Key::kF4, Key::kF4},
    {VK_F5, Key::kF5, Key::kF5},
    {VK_F6, Key::kF6, Key::kF6},
    {VK_F7, Key::kF7, Key::kF7},
    {VK_F8, Key::kF8, Key::kF8},
    {VK_F9, Key::kF9, Key::kF9},
    {VK_F10, Key::kF10, Key::kF10},
    {VK_F11, Key::kF11, Key::kF11},
    {VK_F12, Key::kF12, Key::kF12},
    // Num Lock off, or the grey block.
    {VK_HOME, Key::kKpHome, Key::kHome},
    {VK_UP, Key::kKpUp, Key::kUp},
    {VK_PRIOR, Key::kKpPageUp, Key::kPageUp},
    {VK_LEFT, Key::kKpLeft, Key::kLeft},
    {VK_CLEAR, Key::kKpBegin, Key::kKpBegin},
    {VK_RIGHT, Key::kKpRight, Key::kRight},
    {VK_END, Key::kKpEnd, Key::kEnd},
    {VK_DOWN, Key::kKpDown, Key::kDown},
    {VK_NEXT, Key::kKpPageDown, Key::kPageDown},
    {VK_INSERT, Key::kKpInsert, Key::kInsert},
    {VK_DELETE, Key::kKpDelete, Key::kDelete},
    // Num Lock on.
    {VK_NUMPAD0, Key::kKp0, Key::kKp0},
    {VK_NUMPAD1, Key::kKp1, Key::kKp1},
    {VK_NUMPAD2, Key::kKp2, Key::kKp2},
    {VK_NUMPAD3, Key::kKp3, Key::kKp3},
    {VK_NUMPAD4, Key::kKp4, Key::kKp4},
    {VK_NUMPAD5, Key::kKp5, Key::kKp5},
    {VK_NUMPAD6, Key::kKp6, Key::kKp6},
    {VK_NUMPAD7, Key::kKp7, Key::kKp7},
    {VK_NUMPAD8, Key::kKp8, Key::kKp8},
    {VK_NUMPAD9, Key::kKp9, Key::kKp9},
    {VK_DECIMAL, Key::kKpDecimal, Key::kKpDecimal},
    {VK_DIVIDE, Key::kKpDivide, Key::kKpDivide},
    {VK_MULTIPLY, Key::kKpMultiply, Key::kKpMultiply},
    {VK_SUBTRACT, Key::kKpSubtract, Key::kKpSubtract},
    {VK_ADD, Key::kKpAdd, Key::kKpAdd},
}};

const VirtualKey* FindVirtualKey(WORD code) {
  for (const VirtualKey& key : kVirtualKeys)
    if (key.code == code) return &key;
  return nullptr;
}

// The typewriter key with PC scan code `scan`.
const pc::KeyColumns* TypewriterKeyOfScan(WORD scan) {
  for (const pc::KeyColumns& key : pc::kTypewriterKeys)
    if ((key.plain >> 8) == scan) return &key;
  return nullptr;
}

pc::Modifiers ModifiersOf(DWORD state) {
  return {.shift = (state & SHIFT_PRESSED) != 0,
          .alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0,
          .ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0};
}

std::optional<pc::KeyEvent> CharacterAlone(WCHAR typed) {
  const std::optional<std::uint8_t> byte = pc::Cp437FromUnicode(typed);
  if (!byte) return std::nullopt;
  return pc::KeyEvent{*byte, 0};
}

// A typed character: the key it is on when the scan code's key types it, else the
// key that types it on the US layout, else the character alone (a layout's letter
// the US keyboard lacks), as the terminal hosts give it.
std::optional<pc::KeyEvent> TypedCharacter(WCHAR typed, WORD scan) {
  if (const pc::KeyColumns* key = TypewriterKeyOfScan(scan)) {
    if ((key->plain & 0xFF) == typed) return pc::BiosEvent(*key, {});
    if ((key->shift & 0xFF) == typed) return pc::BiosEvent(*key, {.shift = true});
  }
  if (typed < 0x80) {
    if (const std::optional<pc::KeyPress> press = pc::TypedCharacter(static_cast<std::uint8_t>(typed)))
      return pc::BiosEvent(*press->key, press->mods);
  }
  return CharacterAlone(typed);
}

// Ctrl or Alt with a typewriter key: the BIOS's column of the key pressed, found by
// its scan code, or by the letter it types where the console gives no scan code.
std::optional<pc::KeyEvent> ChordedKey(WCHAR typed, WORD scan, pc::Modifiers mods) {
  if (const pc::KeyColumns* key = TypewriterKeyOfScan(scan)) return pc::BiosEvent(*key, mods);
  std::uint8_t letter = 0;
  if (typed >= 0x20 && typed < 0x7F) letter = static_cast<std::uint8_t>(typed);
  if (typed >= 0x01 && typed <= 0x1A) letter = static_cast<std::uint8_t>('a' + typed - 1);  // Ctrl+A to Ctrl+Z
  if (letter == 0) return std::nullopt;
  const std::optional<pc::KeyPress> press = pc::TypedCharacter(letter);
  if (!press) return std::nullopt;
  return pc::BiosEvent(*press->key, mods);
}

}  // namespace

std::optional<pc::KeyEvent> BiosEventOf(const KEY_EVENT_RECORD& record) {
  const WCHAR typed = record.uChar.UnicodeChar;
  if (!record.bKeyDown) {
    if (record.wVirtualKeyCode == VK_MENU && typed != 0) return CharacterAlone(typed);
    return std::nullopt;
  }
  if (record.wVirtualKeyCode == VK_CANCEL) return pc::KeyEvent{0, 0};
  const pc::Modifiers mods = ModifiersOf(record.dwControlKeyState);
  if (const VirtualKey* key = FindVirtualKey(record.wVirtualKeyCode)) {
    const bool grey = (record.dwControlKeyState & ENHANCED_KEY) != 0;
    return pc::BiosEvent(pc::Columns(grey ? key->enhanced : key->plain), mods);
  }
  // AltGr reaches the console as Ctrl and Alt with the character it types.
  const bool alt_gr = mods.alt && mods.ctrl && typed >= 0x20;
  if ((mods.alt || mods.ctrl) && !alt_gr) return ChordedKey(typed, record.wVirtualScanCode, mods);
  if (typed == 0) return std::nullopt;  // a modifier, a dead key, or another key that types nothing
  return TypedCharacter(typed, record.wVirtualScanCode);
}

pc::KeyEvent CtrlCKey() { return *pc::BiosEvent(*pc::TypedCharacter('c')->key, {.ctrl = true}); }
pc::KeyEvent BreakKey() { return {0, 0}; }

void ConsoleKeys::Take(const INPUT_RECORD& record) {
  if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) resized_ = true;
  if (record.EventType != KEY_EVENT) return;
  if (const std::optional<pc::KeyEvent> key = BiosEventOf(record.Event.KeyEvent))
    Typed(*key, std::max<WORD>(record.Event.KeyEvent.wRepeatCount, 1));
}

void ConsoleKeys::Typed(pc::KeyEvent key, int times) { keys_.insert(keys_.end(), static_cast<std::size_t>(times), key); }

std::optional<pc::KeyEvent> ConsoleKeys::TakeKey() {
  if (keys_.empty()) return std::nullopt;
  const pc::KeyEvent key = keys_.front();
  keys_.pop_front();
  return key;
}

bool ConsoleKeys::interrupt_typed() const {
  return std::any_of(keys_.begin(), keys_.end(), [](pc::KeyEvent key) { return key == CtrlCKey() || key == BreakKey(); });
}

bool ConsoleKeys::TakeResized() { return std::exchange(resized_, false); }

}  // namespace host
