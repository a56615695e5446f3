#include "vt/terminal_display.h"

namespace vt {

TerminalDisplay::TerminalDisplay(TerminalLink& link, const Conversation::Terminal& terminal, hosting::Instant now)
    : link_(link), keys_(terminal.keys_from_terminal), conversation_(terminal, now) {}

// What the conversation has to say, written out; what gives the terminal back kept
// up to date with it.
void TerminalDisplay::Send() {
  const std::string bytes = conversation_.TakeOutput();
  if (!bytes.empty()) link_.Write(bytes);
  give_back_ = conversation_.GiveBackBytes();
  link_.KeepGiveBack(give_back_);
}

void TerminalDisplay::Read(hosting::Instant now) {
  const std::string bytes = link_.Arrived();
  if (bytes.empty()) {
    conversation_.TimePassed(now);
  } else {
    conversation_.Received(bytes, now);
  }
  Send();  // the answers may raise questions or a keyboard mode
}

void TerminalDisplay::Present(const pc::HostView& screen, hosting::Instant now) {
  conversation_.Present(screen, now);
  Send();
}

void TerminalDisplay::Stopped(const pc::HostView& screen) {
  if (link_.usable()) conversation_.Stopped(screen);
  Send();
}

void TerminalDisplay::Continued() {
  conversation_.Continued(link_.Size());
  Send();
}

void TerminalDisplay::Leave(const pc::HostView& screen, Cursor cursor) {
  conversation_.Leave(screen, cursor == Cursor::kBelowWhatWasDrawn);
  if (link_.WriteWithin(conversation_.TakeOutput(), Conversation::kGiveBackPatience)) return;
  // A terminal that has stopped reading: what it has not taken yet is dropped, so
  // that the bytes that give it back still fit.
  link_.DropUnsent();
  link_.WriteWithin(give_back_, Conversation::kGiveBackPatience);
}

bool TerminalDisplay::Show(std::string_view text) {
  if (!link_.usable()) return false;
  link_.WriteWithin(text, Conversation::kGiveBackPatience);
  return true;
}

}  // namespace vt
