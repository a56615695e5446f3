// What the loop asks of the platform it runs on: the calls that touch the world, and
// nothing they decide. A host implements them; the loop (hosting/loop.h) says when
// each is made. One thread; no call waits unless it says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "hosting/clock.h"

namespace hosting {

class Port {
 public:
  // What a wait is for; what woke it.
  struct Ready {
    bool display = false;  // the display's input (the terminal's bytes, the console's keys)
    bool input = false;    // redirected standard input
    bool output = false;   // redirected standard output takes bytes
    bool any() const { return display || input || output; }
  };
  // The process's signals (or the console's events) since the last look.
  struct Events {
    int end_signal = 0;    // the run is to end as this signal asks (pc::HostExit's number)
    int stop_signal = 0;   // the process is asked to stop, not yet undone by a continue
    bool resumed = false;  // continued after a stop
    bool resized = false;  // the display's window may have a new size
  };
  enum class Read { kByte, kNothingYet, kEnd };

  virtual ~Port() = default;

  virtual Instant Now() const = 0;
  // Waits until one of `wanted` is ready, an event comes, or `until` (nullopt: no
  // limit; a time passed: only a look). Nothing ready: the time ran out, or an event
  // came, which TakeEvents then has.
  virtual Ready Wait(Ready wanted, std::optional<Instant> until) = 0;
  virtual Events TakeEvents() = 0;

  // A stop: the display's modes the user's again, then the process stopped until it
  // is continued, unless a signal that ends the run came meanwhile.
  virtual void Stop(int stop_signal) = 0;
  // Continued: the display's modes the run's again.
  virtual void Resume() = 0;

  // One byte of redirected standard input, without waiting.
  virtual Read ReadInput(std::uint8_t& byte) = 0;
  // As much of `bytes` as redirected standard output takes now: how many, or nullopt
  // when it failed for good. Throws pc::HostExit where its reader has gone, as the
  // platform's programs end then.
  virtual std::optional<std::size_t> WriteOutput(std::span<const std::uint8_t> bytes) = 0;
  virtual void WriteStandardError(std::string_view text) = 0;

  // The end: the display's modes given back for good. Once.
  virtual void GiveBack() = 0;
};

}  // namespace hosting
