// The display of a host on a terminal: the conversation with it (vt/conversation.h)
// carried over the bytes a host reads and writes. It says what to send; the link
// sends it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "hosting/clock.h"
#include "hosting/display.h"
#include "hosting/window_size.h"
#include "vt/conversation.h"

namespace vt {

// The bytes to and from a terminal, as the host carries them.
class TerminalLink {
 public:
  virtual ~TerminalLink() = default;
  // All the terminal has sent so far, without waiting.
  virtual std::string Arrived() = 0;
  // Writes all of `bytes` as fast as the terminal takes them; gives up where the run
  // is to end or stop (the rest of a frame is not worth a wait then).
  virtual void Write(std::string_view bytes) = 0;
  // Writes `bytes` unless the terminal takes nothing for `patience`; false when not
  // all was written.
  virtual bool WriteWithin(std::string_view bytes, hosting::Duration patience) = 0;
  // Drops what was written but has not reached the terminal yet.
  virtual void DropUnsent() = 0;
  virtual bool usable() const = 0;  // there, and not gone
  virtual bool gone() const = 0;
  // The window's size; 80 x 25 when the terminal does not say.
  virtual hosting::WindowSize Size() const = 0;
  // What gives the terminal back without a last frame, as it stands after the
  // latest write: for a crash, and for a run whose end never came.
  virtual void KeepGiveBack(std::string_view bytes) = 0;
};

class TerminalDisplay : public hosting::Display {
 public:
  TerminalDisplay(TerminalLink& link, const Conversation::Terminal& terminal, hosting::Instant now);

  bool usable() const override { return link_.usable(); }
  bool gone() const override { return link_.gone(); }
  bool refused() const override { return conversation_.refused(); }
  std::string_view refusal() const override { return Conversation::kDumbTerminal; }
  bool keys() const override { return keys_; }

  void Read(hosting::Instant now) override;
  std::optional<pc::KeyEvent> TakeKey() override { return conversation_.TakeKey(); }
  bool interrupt_typed() const override { return conversation_.interrupt_typed(); }
  std::optional<hosting::Instant> wake_at() const override { return conversation_.wake_at(); }

  void Present(const pc::HostView& screen, hosting::Instant now) override;
  void Resized() override { conversation_.Resized(link_.Size()); }
  void Stopped(const pc::HostView& screen) override;
  void Continued() override;

  void Ending(hosting::Instant now) override { conversation_.Ending(now); }
  std::optional<hosting::Instant> end_waits_until() const override { return conversation_.end_waits_until(); }
  void Leave(const pc::HostView& screen, Cursor cursor) override;
  bool Show(std::string_view text) override;

  const Conversation& conversation() const { return conversation_; }

 private:
  void Send();

  TerminalLink& link_;
  const bool keys_;
  Conversation conversation_;
  std::string give_back_;  // as it stood after the latest write
};

}  // namespace vt
