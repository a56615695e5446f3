// Where the loop presents the machine's screen and where the person's keys come
// from: a terminal spoken to in bytes (vt/terminal_display.h), a console, a page. It
// decides how a frame is drawn and how input becomes keys; the loop decides when.
// Nothing here waits, but for Leave, whose waits are bounded.
#pragma once

#include <optional>
#include <string_view>

#include "hosting/clock.h"
#include "pc/host.h"
#include "pc/keyboard.h"

namespace hosting {

class Display {
 public:
  virtual ~Display() = default;

  // There to present on: not gone, and not given up.
  virtual bool usable() const = 0;
  // It has gone (a terminal hung up): the run ends.
  virtual bool gone() const = 0;
  // It cannot show the screen: the run ends, and refusal() says why.
  virtual bool refused() const = 0;
  virtual std::string_view refusal() const = 0;
  // Its keys are the program's (standard input is the display).
  virtual bool keys() const = 0;

  // Takes what has arrived, without waiting: keys, and what is no key.
  virtual void Read(Instant now) = 0;
  virtual std::optional<pc::KeyEvent> TakeKey() = 0;
  // Whether a Ctrl+C is among the keys not yet taken.
  virtual bool interrupt_typed() const = 0;
  // When time alone next changes something here; nullopt: only input will.
  virtual std::optional<Instant> wake_at() const = 0;

  // Shows `screen` as it stands now; nothing where it shows it already.
  virtual void Present(const pc::HostView& screen, Instant now) = 0;
  // Its window may have a new size: the next frame fits it.
  virtual void Resized() = 0;
  // A stop: the display is the user's until Continued.
  virtual void Stopped(const pc::HostView& screen) = 0;
  virtual void Continued() = 0;

  // The end is under way; until when it waits for what is still due (nullopt: for
  // nothing).
  virtual void Ending(Instant now) = 0;
  virtual std::optional<Instant> end_waits_until() const = 0;
  // Where the cursor is left at the end: where the program put it, or, where the
  // end of its input ended it wherever it stood (the intro's top), below what it drew.
  enum class Cursor { kAsTheProgramLeftIt, kBelowWhatWasDrawn };
  // The last frame, without the size notice, and the display given back as it was
  // found. Bounded: what a display that stopped taking does not take is dropped.
  virtual void Leave(const pc::HostView& screen, Cursor cursor) = 0;
  // Once given back: a report in the display's own characters (UTF-8, CR LF); false
  // where there is no display to show it on.
  virtual bool Show(std::string_view text) = 0;
};

}  // namespace hosting
