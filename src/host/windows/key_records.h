// A key as the Windows console reports it, a KEY_EVENT_RECORD, as the event the PC
// keyboard BIOS (enhanced services) gives for it, through the shared BIOS key table.
#pragma once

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

}  // namespace host
