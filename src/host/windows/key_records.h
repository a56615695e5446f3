// A key as the Windows console reports it, a KEY_EVENT_RECORD, as the event the PC
// keyboard BIOS (enhanced services) gives for it, through the shared BIOS key table;
// and the console's input records as the program's keys, in the order typed.
#pragma once

#include <deque>
#include <optional>
#include <windows.h>

#include "pc/keyboard.h"

namespace host {

// The event one press of the key in `record` puts in the BIOS buffer; none for a
// release, a modifier alone, or a key the BIOS has no event for. ENHANCED_KEY marks
// the grey keys. Ctrl+Break (VK_CANCEL) is the BIOS's break event 0000h, no key.
// A character composed with Alt and the keypad digits arrives with Alt's release:
// the character alone, no scan code, as the BIOS gives it.
std::optional<pc::KeyEvent> BiosEventOf(const KEY_EVENT_RECORD& record);

// Ctrl+C, for a CTRL_C_EVENT that the console sends in place of the key.
pc::KeyEvent CtrlCKey();
// Ctrl+Break: the BIOS's break event, for a CTRL_BREAK_EVENT, which the console sends
// in place of the key whatever its mode.
pc::KeyEvent BreakKey();

// The keys the console's records and control events bring, oldest first, until the
// program takes them.
class ConsoleKeys {
 public:
  // A key record's presses (a held key's repeats come as a count); a new window size
  // noted. Other records say nothing to the program.
  void Take(const INPUT_RECORD& record);
  // `key` typed `times` times, where it came as a control event.
  void Typed(pc::KeyEvent key, int times);

  std::optional<pc::KeyEvent> TakeKey();
  // A Ctrl+C or a Ctrl+Break is among the keys not yet taken: a person's way out
  // while the program cannot take them.
  bool interrupt_typed() const;
  // Whether the window's size changed since the last call.
  bool TakeResized();

 private:
  std::deque<pc::KeyEvent> keys_;
  bool resized_ = false;
};

}  // namespace host
