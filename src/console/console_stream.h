// Output channels on the console device "CON": byte strings, escape sequences and
// all, handed to DOS one byte per write request so that each write is on the screen
// before it returns. Channels 1 to 255; at most one stream a channel.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "pc/machine.h"

namespace console {

class ConsoleStreams {
 public:
  explicit ConsoleStreams(pc::Machine& machine) : machine_(machine) {}

  void OpenConsoleStream(int channel);
  void StreamWriteLine(int channel, std::string_view text);
  void StreamWrite(int channel, std::string_view text);
  void CloseAllStreams();

  bool is_open(int channel) const { return streams_.contains(channel); }

 private:
  struct ConsoleStream {
    std::uint16_t handle = 0;
    bool character_device = false;
    bool console_output = false;
    std::optional<std::uint8_t> pending;  // the one byte held between two requests
  };

  std::string CompletedName(std::string_view name) const;
  std::uint16_t OpenHandle(const std::string& path);
  ConsoleStream& Stream(int channel);
  // Writes the byte held before and every byte but the last, which is held until the
  // next byte or the end of the request.
  void WriteHoldingLastBack(ConsoleStream& stream, std::string_view bytes);
  // One byte to DOS; a refusal ends the program.
  void WriteByte(ConsoleStream& stream, std::uint8_t byte);

  pc::Machine& machine_;
  std::map<int, ConsoleStream> streams_;
};

}  // namespace console
