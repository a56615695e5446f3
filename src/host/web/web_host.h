// The host in a web page: the machine's screen on the page's canvas, keys from the
// page's keyboard events through the terminal core's key decoder. There is no
// redirection in a page: handles 0 and 1 are always the console.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "pc/host.h"
#include "hosting/frame_gate.h"
#include "vt/key_decoder.h"

namespace host {

// A picture the program shows, as the page's text of the screen tells of it: its
// short name, what it shows, and the character bytes of its rows, by which the page
// knows it on the screen.
struct PagePicture {
  std::string_view name;
  std::string_view description;
  std::vector<std::string_view> rows;
};

class WebHost : public pc::Host {
 public:
  explicit WebHost(std::span<const PagePicture> pictures);

  void Attach(const pc::HostView& screen) override;
  bool StdinIsConsole() const override { return true; }
  bool StdoutIsConsole() const override { return true; }
  bool HasEnhancedKeyboard() const override { return true; }
  // Never asked for: the console is never redirected here.
  std::optional<std::uint8_t> ReadStdinByte() override { return std::nullopt; }
  bool WriteStdout(std::span<const std::uint8_t>) override { return false; }  // nowhere to write
  void PumpKeys(pc::Keyboard& keyboard, Wait wait) override;

  // The last frame shown; the page keeps it.
  void Finish() override;
  // The page's offer to run again; returns once it is taken.
  void AwaitRunAgain();

 private:
  static constexpr int kLongestKey = 16;  // bytes: the page sends no longer sequence

  void Present();
  void TakeKeys(pc::Keyboard& keyboard);

  std::optional<pc::HostView> screen_;
  vt::KeyDecoder decoder_;
  hosting::FrameGate gate_;  // of this run
};

}  // namespace host
