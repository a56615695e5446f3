// The console device "CON": an ANSI X3.64 driver that behaves as the DOS one does.
// It keeps its own rendition (an attribute byte) and line-wrap flag and draws into
// the same cells, at the same cursor, as the video BIOS.
#pragma once

#include <array>
#include <cstdint>

#include "pc/video.h"

namespace pc {

class ConsoleDriver {
 public:
  explicit ConsoleDriver(Video& video) : video_(video) {}

  // One byte from DOS, in the order written. Sequences may be split anywhere.
  void Write(std::uint8_t byte);

  std::uint8_t attribute() const { return attribute_; }  // the current rendition
  bool line_wrap() const { return line_wrap_; }
  int bells() const { return bells_; }  // BELs received so far; the host rings new ones

 private:
  static constexpr int kMaxParameters = 10;  // further parameters are dropped
  static constexpr int kMissing = -1;        // a parameter field left empty

  enum class State { kText, kEscape, kSequence };

  void DrawGlyph(std::uint8_t byte);
  void Control(std::uint8_t byte);
  void Dispatch(std::uint8_t final_byte);
  void SelectGraphicRendition();
  void CursorTo(int row, int column);
  void LineFeed();
  int Parameter(int index, int if_missing) const;
  int Count(int index) const;  // a count: missing or 0 means 1

  Video& video_;
  State state_ = State::kText;
  std::array<int, kMaxParameters> parameters_{};  // kMissing or 0..9999
  int parameter_count_ = 0;                        // fields seen, up to kMaxParameters
  std::uint8_t attribute_ = 0x07;
  bool line_wrap_ = true;
  Position saved_cursor_{};
  int bells_ = 0;
};

}  // namespace pc
