#include "pc/console_driver.h"

#include <algorithm>

#include "pc/ansi_colours.h"

namespace pc {

namespace {
constexpr std::uint8_t kEsc = 0x1B;
constexpr int kLastRow = Video::kRows - 1;
constexpr int kLastColumn = Video::kColumns - 1;
constexpr int kParameterCeiling = 9999;  // larger numbers move no further than this

// The next digit of a parameter. Past the ceiling the value stays large, so a count
// still reaches the screen's edge, and keeps its remainder by 256, which is what a
// rendition takes of it.
int WithDigit(int value, std::uint8_t digit) {
  const int next = value * 10 + (digit - '0');
  if (next <= kParameterCeiling) return next;
  constexpr int kLargeBase = kParameterCeiling - 255;
  return kLargeBase + (next - kLargeBase) % 256;
}

bool IsDigit(std::uint8_t b) { return b >= '0' && b <= '9'; }
}  // namespace

void ConsoleDriver::Write(std::uint8_t byte) {
  switch (state_) {
    case State::kText:
      if (byte == kEsc) {
        state_ = State::kEscape;
      } else {
        Control(byte);
      }
      return;
    case State::kEscape:
      if (byte == '[') {
        state_ = State::kSequence;
        parameters_.fill(kMissing);
        parameter_count_ = 1;
        return;
      }
      // An ESC that starts no sequence is dropped; the byte after it stands alone.
      state_ = State::kText;
      Write(byte);
      return;
    case State::kSequence:
      if (IsDigit(byte)) {
        if (parameter_count_ <= kMaxParameters) {
          int& p = parameters_[parameter_count_ - 1];
          p = WithDigit(p == kMissing ? 0 : p, byte);
        }
      } else if (byte == ';') {
        if (parameter_count_ <= kMaxParameters) ++parameter_count_;
      } else if (byte != '?' && byte != '=') {
        state_ = State::kText;
        Dispatch(byte);
      }
      return;
  }
}

int ConsoleDriver::Parameter(int index, int if_missing) const {
  if (index >= std::min(parameter_count_, kMaxParameters)) return if_missing;
  return parameters_[index] == kMissing ? if_missing : parameters_[index];
}

int ConsoleDriver::Count(int index) const { return std::max(Parameter(index, 1), 1); }

void ConsoleDriver::Dispatch(std::uint8_t final_byte) {
  const Position at = video_.cursor();
  switch (final_byte) {
    case 'A':  // cursor up
      CursorTo(at.row - Count(0), at.column);
      break;
    case 'B':  // cursor down
      CursorTo(at.row + Count(0), at.column);
      break;
    case 'C':  // cursor forward, stopping at column 80
      CursorTo(at.row, at.column + Count(0));
      break;
    case 'D':  // cursor back, stopping at column 1
      CursorTo(at.row, at.column - Count(0));
      break;
    case 'H':  // cursor position
    case 'f': {
      const int row = std::max(Parameter(0, 1), 1);
      const int column = std::max(Parameter(1, 1), 1);
      if (row <= Video::kRows) CursorTo(row - 1, column - 1);  // a row off the screen: no move
      break;
    }
    case 'J':  // erase display: always the whole screen, whatever the parameter
      video_.ScrollUp(0, {0, 0}, {kLastRow, kLastColumn}, attribute_);
      CursorTo(0, 0);
      break;
    case 'K':  // erase to the end of the row
      video_.WriteCharacterAndAttribute(' ', attribute_, Video::kColumns - at.column);
      break;
    case 's':  // save cursor position
      saved_cursor_ = at;
      break;
    case 'u':  // restore cursor position
      CursorTo(saved_cursor_.row, saved_cursor_.column);
      break;
    case 'h':  // set mode: 7 is line wrap; the video modes are not switched here
    case 'l':  // reset mode
      if (Parameter(0, 0) == 7) line_wrap_ = final_byte == 'h';
      break;
    case 'm':  // select graphic rendition
      SelectGraphicRendition();
      break;
    default:  // not a sequence this driver knows: the final byte shows as itself
      DrawGlyph(final_byte);
      break;
  }
}

void ConsoleDriver::SelectGraphicRendition() {
  const int fields = std::min(parameter_count_, kMaxParameters);
  for (int i = 0; i < fields; ++i) {
    const int p = Parameter(i, 0) % 256;
    if (p == 0) {
      attribute_ = 0x07;
    } else if (p == 1) {
      attribute_ |= 0x08;
    } else if (p == 4) {  // underline has no colour-screen form: blue
      attribute_ = (attribute_ & 0xF8) | 0x01;
    } else if (p == 5) {
      attribute_ |= 0x80;
    } else if (p == 7) {  // reverse: black on grey, bright and blink kept
      attribute_ = (attribute_ & 0x88) | 0x70;
    } else if (p == 8) {  // concealed: black on black, bright kept
      attribute_ &= 0x08;
    } else if (p >= 30 && p <= 37) {
      attribute_ = (attribute_ & 0xF8) | PcColourOfAnsi(p - 30);
    } else if (p >= 40 && p <= 47) {
      attribute_ = (attribute_ & 0x8F) | (PcColourOfAnsi(p - 40) << 4);
    }
  }
}

void ConsoleDriver::CursorTo(int row, int column) {
  video_.SetCursorPosition({std::clamp(row, 0, kLastRow), std::clamp(column, 0, kLastColumn)});
}

void ConsoleDriver::LineFeed() {
  const Position at = video_.cursor();
  if (at.row == kLastRow) {
    video_.ScrollUp(1, {0, 0}, {kLastRow, kLastColumn}, attribute_);
  } else {
    CursorTo(at.row + 1, at.column);
  }
}

void ConsoleDriver::Control(std::uint8_t byte) {
  const Position at = video_.cursor();
  switch (byte) {
    case '\r':
      CursorTo(at.row, 0);
      break;
    case '\n':
      LineFeed();
      break;
    case '\b':
      CursorTo(at.row, at.column - 1);
      break;
    case '\a':
      ++bells_;
      break;
    default:  // TAB included: DOS expands tabs before they reach the driver
      DrawGlyph(byte);
      break;
  }
}

void ConsoleDriver::DrawGlyph(std::uint8_t byte) {
  const Position at = video_.cursor();
  video_.at(at.row, at.column) = Cell{byte, attribute_};
  if (at.column < kLastColumn) {
    CursorTo(at.row, at.column + 1);
  } else if (line_wrap_) {  // the wrap happens at once, not on the next glyph
    CursorTo(at.row, 0);
    LineFeed();
  }
}

}  // namespace pc
