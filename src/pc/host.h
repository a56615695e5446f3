// The seam to the real world: everything the machine needs from whoever runs it —
// a terminal host, or a test host that scripts keys and captures output.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace pc {

class Keyboard;
struct Machine;

class Host {
 public:
  enum class Wait {
    kNo,        // take what has already arrived
    kBriefly,   // may wait a short bounded time for input (the program polls in a loop)
    kUntilKey,  // return only once a key is in the buffer (or throw if none can come)
  };

  virtual ~Host() = default;

  // Called once by the machine when it is built: the screen to show, the keys to fill.
  virtual void Attach(const Machine& machine) = 0;

  // Whether handle 0 / handle 1 are the console (the terminal) or redirected.
  virtual bool StdinIsConsole() const = 0;
  virtual bool StdoutIsConsole() const = 0;
  // Whether the keyboard delivers the enhanced keyboard's keys (F11, F12, grey keys).
  virtual bool HasEnhancedKeyboard() const = 0;

  // One byte of redirected standard input; nullopt at its end or on a read error.
  virtual std::optional<std::uint8_t> ReadStdinByte() = 0;
  // Bytes for redirected standard output, unchanged; false when they could not all be
  // written (the write request fails).
  virtual bool WriteStdout(std::span<const std::uint8_t> bytes) = 0;
  // Turns what the user typed into key events for the BIOS buffer.
  virtual void PumpKeys(Keyboard& keyboard, Wait wait) = 0;
};

}  // namespace pc
