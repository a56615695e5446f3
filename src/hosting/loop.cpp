#include "hosting/loop.h"

#include <csignal>
#include <string>

#include "hosting/key_wait.h"
#include "hosting/output_stuck.h"

namespace hosting {

void Loop::Present() {
  if (!presenting()) return;
  display_->Present(*screen_, port_.Now());
  EndIfRefused();
}

void Loop::EndIfRefused() {
  if (display_ && display_->refused()) throw pc::HostExit{0};
}

void Loop::ReadDisplay() {
  display_->Read(port_.Now());
  EndIfRefused();
  if (display_->gone()) throw pc::HostExit{0};
}

// Until the display has something to read, `until` comes, or an event does.
void Loop::WaitForDisplay(std::optional<Instant> until) {
  if (!port_.Wait({.display = true}, until).display) ServiceEvents();
}

void Loop::Suspend(int stop_signal) {
  if (presenting()) display_->Stopped(*screen_);
  port_.Stop(stop_signal);
  // Continued, or a continue came first: the next look finds it and draws anew.
}

void Loop::Resume() {
  port_.Resume();
  if (display_) display_->Continued();
}

void Loop::ServiceEvents() {
  for (;;) {
    const Port::Events events = port_.TakeEvents();
    if (events.end_signal != 0) {
      ended_by_signal_ = true;
      throw pc::HostExit{events.end_signal};
    }
    if (events.stop_signal == 0) {
      if (events.resumed) Resume();
      if (events.resized && display_) display_->Resized();
      break;
    }
    Suspend(events.stop_signal);
  }
  if (display_ && display_->gone()) throw pc::HostExit{0};
}

void Loop::PumpKeys(pc::Keyboard& keyboard, Wait wait) {
  ServiceEvents();
  if (!display_) {
    if (wait == Wait::kUntilKey) throw pc::HostExit{0};  // no keyboard: no key can ever come
    return;
  }
  const KeyWait key_wait(wait, port_.Now());
  for (;;) {
    ReadDisplay();
    // Each time round: what the program drew, then what a resize, a continue or the
    // display's own answers changed; nothing at all where nothing did.
    if (key_wait.presents()) Present();
    while (const auto key = display_->TakeKey()) keyboard.Push(*key);
    if (key_wait.over(port_.Now(), keyboard.waiting() > 0)) return;
    WaitForDisplay(key_wait.until(display_->wake_at()));
  }
}

std::optional<std::uint8_t> Loop::ReadStdinByte() {
  ServiceEvents();
  bool waited = false;
  for (;;) {
    // Input that never runs dry never waits: the screen still follows it now and then.
    if (throttle_.Due(port_.Now(), waited)) Present();
    // A look first; once that found nothing, a wait with no limit but the events.
    if (port_.Wait({.input = true}, waited ? std::nullopt : std::optional(port_.Now())).input) {
      std::uint8_t byte = 0;
      switch (port_.ReadInput(byte)) {
        case Port::Read::kByte:
          return byte;
        case Port::Read::kEnd:
          // A signal that came with it (Ctrl+C ends the writer too) ends the run as itself.
          ServiceEvents();
          input_ended_ = true;
          return std::nullopt;
        case Port::Read::kNothingYet:
          break;
      }
    }
    ServiceEvents();
    waited = true;  // the program is about to wait for its input: it is presented first
  }
}

bool Loop::WriteStdout(std::span<const std::uint8_t> bytes) {
  if (failed_output_.failed()) {
    failed_output_.Keep(bytes);  // all the program still writes here is its report of the failure
    return false;
  }
  while (!bytes.empty()) {
    WaitOutputTakes();
    const std::optional<std::size_t> written = port_.WriteOutput(bytes);
    if (written) {
      bytes = bytes.subspan(*written);
      continue;
    }
    ServiceEvents();  // a signal that came with the failure (SIGXFSZ) ends the run, not the write
    failed_output_.Failed();
    return false;
  }
  return true;
}

// Until redirected output takes bytes. Once it has taken none for a while, the keys a
// person types are read meanwhile: a Ctrl+C among them ends the run, the others wait
// their turn. The display's clock runs all along, so that an Escape typed first is
// Escape, not Alt with the Ctrl+C after it.
void Loop::WaitOutputTakes() {
  const bool keys = display_ && display_->keys() && display_->usable();
  const OutputStuck output(port_.Now());
  for (;;) {
    const bool stuck = keys && output.stuck(port_.Now());
    std::optional<Instant> until;
    if (keys) until = stuck ? display_->wake_at() : std::optional(output.stuck_at());
    const Port::Ready ready = port_.Wait({.display = stuck, .output = true}, until);
    if (ready.output) return;
    if (!ready.any()) ServiceEvents();  // an event came, or the time ran out
    if (stuck) {
      ReadDisplay();
      if (display_->interrupt_typed()) throw pc::HostExit{SIGINT};
    }
  }
}

void Loop::Finish() {
  if (finished_) return;
  finished_ = true;
  if (presenting()) {
    // What the display still owes (an answer on its way would reach the shell as
    // typed text) is read first, unless a signal asked the run to end, which waits
    // for nothing.
    display_->Ending(port_.Now());
    while (const std::optional<Instant> until = ended_by_signal_ ? std::nullopt : display_->end_waits_until()) {
      port_.Wait({.display = true}, until);
      display_->Read(port_.Now());
      if (!display_->usable()) break;
    }
    display_->Leave(*screen_, input_ended_ ? Display::Cursor::kBelowWhatWasDrawn : Display::Cursor::kAsTheProgramLeftIt);
  }
  port_.GiveBack();
  ShowReport();
}

// Once the display is the user's again: why it could not be used, on standard error;
// what the program wrote to an output that had failed, on the display or there.
void Loop::ShowReport() {
  if (display_ && display_->refused()) port_.WriteStandardError("qvxnfo: " + std::string(display_->refusal()) + "\n");
  if (failed_output_.report().empty()) return;
  if (!display_ || !display_->Show(failed_output_.ForTerminal()))
    port_.WriteStandardError(failed_output_.ForStandardError());
}

}  // namespace hosting
