/*
 * Runs a byte stream through a three-state machine and applies each finished glyph, control byte
 * or CSI sequence to a row-major grid of cells. Feed drives it: text bytes end in Glyph or
 * Control, and a CSI final byte ends in Sequence, which dispatches to the cursor, scrolling,
 * erasing, pen and mode handlers. They share the cursor, the pen and the scrolling region.
 * Unexpected input is noted in the fault list, not reported to the caller, so a test has to look
 * there as well as at the grid.
 */
#include "terminal_model.h"

#include <algorithm>
#include <utility>

#include "support/utf8.h"

namespace vt_test {

namespace {
// A parameter left out becomes -1, which keeps it apart from a written 0: "5;;7" gives 5, -1, 7,
// and empty text gives a single -1.
std::vector<int> SplitParameters(std::string_view text) {
  std::vector<int> values;
  int value = -1;
  for (char c : text) {
    if (c == ';') {
      values.push_back(value);
      value = -1;
    } else {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
    }
  }
  values.push_back(value);
  return values;
}

}  // namespace

// written_ takes its size from cells_, so cells_ must stay declared before it in the class. The
// scrolling region starts as the whole window.
TerminalModel::TerminalModel(int columns, int rows, bool background_erase, Repeats repeats)
    : columns_(columns),
      rows_(rows),
      background_erase_(background_erase),
      repeats_(repeats),
      cells_(static_cast<std::size_t>(columns * rows)),
      written_(cells_.size()),
      region_bottom_(rows - 1) {}

void TerminalModel::Resize(int columns, int rows) {
  if (columns == columns_ && rows == rows_) return;  // told again of the size it has: nothing moves
  std::vector<ModelCell> cells(static_cast<std::size_t>(columns * rows));
  // at() indexes with the old columns_, so this copy has to come before the members take the new
  // size.
  for (int row = 0; row < std::min(rows, rows_); ++row)
    for (int column = 0; column < std::min(columns, columns_); ++column) cells[row * columns + column] = at(row, column);
  cells_ = std::move(cells);
  written_.assign(cells_.size(), false);
  columns_ = columns;
  rows_ = rows;
  row_ = std::min(row_, rows - 1);
  region_top_ = 0;
  region_bottom_ = rows - 1;
  column_ = std::min(column_, columns - 1);
  past_edge_ = false;
  cursor_lost_ = true;
}

// Only notes the fault; the caller then carries on from the clamped position. An absolute move (H)
// or setting the region (r) makes the cursor known again, a carriage return does not.
void TerminalModel::FromCursor(const char* what) {
  if (cursor_lost_) faults_.push_back(std::string(what) + " from a cursor the resize left unknown");
}

std::string TerminalModel::RowText(int row) const {
  std::string text;
  for (int column = 0; column < columns_; ++column) text += testing_support::Utf8(at(row, column).glyph);
  return text;
}

// Only the background can come from the pen: an erased cell never keeps its foreground or blink.
ModelCell TerminalModel::Erased() const { return {U' ', {-1, background_erase_ ? pen_.background : -1, false}}; }

// The parser's state outlives the call, so a sequence or a UTF-8 glyph may be cut anywhere between
// two feeds. The written marks do not: they start afresh each time.
void TerminalModel::Feed(std::string_view bytes) {
  written_.assign(cells_.size(), false);
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (state_) {
      case State::kEscape:
        if (byte == '[') {
          state_ = State::kCsi;
          sequence_.clear();
        } else if (byte == 'M') {  // reverse index
          state_ = State::kText;
          glyph_before_sequence_.reset();
          if (row_ == region_top_) {
            ScrollRegion(-1);
          } else if (row_ > 0) {
            --row_;
          }
        } else {
          faults_.push_back("ESC " + std::string(1, c));
          state_ = State::kText;
          glyph_before_sequence_.reset();
        }
        break;
      case State::kCsi:
        if (byte >= 0x40 && byte <= 0x7E) {
          state_ = State::kText;
          // Must run before the reset below, since a repeat reads the glyph saved when the ESC
          // came.
          Sequence(c);
          glyph_before_sequence_.reset();
        } else {
          sequence_ += c;
        }
        break;
      case State::kText:
        if (utf8_remaining_ > 0) {
          utf8_code_point_ = (utf8_code_point_ << 6) | (byte & 0x3F);
          if (--utf8_remaining_ == 0) Glyph(utf8_code_point_);
        } else if (byte >= 0xC0) {
          utf8_remaining_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
          // The mask keeps the lead byte's payload bits. For E2 96 88, two bytes remain and the
          // mask is 0x0F: 0x2, then 0x96, then 0x2588.
          utf8_code_point_ = byte & (0x3F >> utf8_remaining_);
        } else if (byte >= 0x20 && byte < 0x7F) {
          Glyph(byte);
        } else {
          Control(byte);
        }
        break;
    }
  }
}

void TerminalModel::Control(unsigned char byte) {
  // Hands the last glyph over to the sequence an ESC may be starting, and forgets it. Any control
  // byte in between thus breaks a repeat: "a", ESC [m, ESC [3b finds no glyph, because the first
  // ESC took it.
  glyph_before_sequence_ = std::exchange(last_glyph_, std::nullopt);
  switch (byte) {
    case 0x1B:
      state_ = State::kEscape;
      return;
    case '\r':
      FromCursor("carriage return");
      column_ = 0;
      past_edge_ = false;
      break;
    case '\n':
      FromCursor("line feed");
      // The column stays, and so does past_edge_: without a carriage return or a move, the next
      // glyph is still dropped.
      if (row_ == region_bottom_) {
        if (region_top_ == 0 && region_bottom_ == rows_ - 1) ++lines_scrolled_off_;  // into the scrollback
        ScrollRegion(1);
      } else if (row_ + 1 < rows_) {
        ++row_;
      }
      break;
    case '\a':
      ++bells_;
      break;
    default:
      faults_.push_back("control byte " + std::to_string(byte));
      break;
  }
}

// Zero counts as missing, so a count or position of 0 acts as the default.
int TerminalModel::Parameter(std::size_t index, int if_missing) const {
  const std::vector<int> values = SplitParameters(sequence_);
  return index < values.size() && values[index] > 0 ? values[index] : if_missing;
}

// An outside target is a fault, but is clamped all the same, so that later cell indexing stays
// within the grid.
void TerminalModel::MoveTo(int row, int column) {
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_)
    faults_.push_back("move off the window to " + std::to_string(row) + "," + std::to_string(column));
  row_ = std::clamp(row, 0, rows_ - 1);
  column_ = std::clamp(column, 0, columns_ - 1);
  past_edge_ = false;
}

// Moves by one row whatever the size of `lines`, of which only the sign matters; S and T loop for
// more. With rows 2 to 4 as the region, scrolling up puts 3 and 4 into 2 and 3, and the old row 2,
// rotated to the end, is overwritten with blanks.
void TerminalModel::ScrollRegion(int lines) {
  const auto first = cells_.begin() + region_top_ * columns_;
  const auto last = cells_.begin() + (region_bottom_ + 1) * columns_;
  if (lines > 0) {
    std::rotate(first, first + columns_, last);
    std::fill(last - columns_, last, Erased());
  } else {
    std::rotate(first, last - columns_, last);
    std::fill(first, first + columns_, Erased());
  }
}

void TerminalModel::Sequence(char final_byte) {
  if (!sequence_.empty() && sequence_[0] == '?') {
    if (final_byte == 'h' || final_byte == 'l') return PrivateMode(final_byte == 'h');
    faults_.push_back("private sequence " + sequence_ + final_byte);
    return;
  }
  switch (final_byte) {
    case 'H':  // cursor position
      cursor_lost_ = false;
      // Positions on the wire count from 1: "5;10" is row 4, column 9, and no parameters mean the
      // top left corner.
      return MoveTo(Parameter(0, 1) - 1, Parameter(1, 1) - 1);
    case 'A':  // up
      FromCursor("cursor up");
      return MoveTo(row_ - Parameter(0, 1), column_);
    case 'B':  // down
      FromCursor("cursor down");
      return MoveTo(row_ + Parameter(0, 1), column_);
    case 'C':  // forward
    case 'D':  // back
      FromCursor("a move along the row");
      // MoveTo clears past_edge_, so this has to be checked first.
      if (past_edge_) faults_.push_back("a move along the row from past its last column");
      return MoveTo(row_, column_ + (final_byte == 'C' ? 1 : -1) * Parameter(0, 1));
    case 'S':  // scroll the region up, the cursor stays
      for (int n = Parameter(0, 1); n > 0; --n) {
        // Only lines leaving a region that spans the whole window count as scrolled off.
        if (region_top_ == 0 && region_bottom_ == rows_ - 1) ++lines_scrolled_off_;
        ScrollRegion(1);
      }
      return;
    case 'T':  // scroll the region down
      for (int n = Parameter(0, 1); n > 0; --n) ScrollRegion(-1);
      return;
    case 'X':  // erase characters from the cursor, which stays
      FromCursor("erase characters");
      for (int n = 0; n < Parameter(0, 1) && column_ + n < columns_; ++n)
        cells_[row_ * columns_ + column_ + n] = Erased();
      return;
    case 'K':  // erase to the end of the line
      if (Parameter(0, 0) != 0) faults_.push_back("erase in line " + sequence_);
      FromCursor("erase in line");
      std::fill(cells_.begin() + row_ * columns_ + column_, cells_.begin() + (row_ + 1) * columns_, Erased());
      return;
    case 'J':  // erase the whole display
      if (Parameter(0, 0) != 2) faults_.push_back("erase " + sequence_);
      std::fill(cells_.begin(), cells_.end(), Erased());
      return;
    case 'm':
      return Rendition();
    case 'b':  // repeat the glyph written just before
      return Repeat(Parameter(0, 1));
    case 'r':  // scrolling region; the cursor goes home
      region_top_ = Parameter(0, 1) - 1;
      region_bottom_ = Parameter(1, rows_) - 1;
      if (region_top_ >= region_bottom_ || region_bottom_ >= rows_) faults_.push_back("region " + sequence_);
      row_ = column_ = 0;
      past_edge_ = false;
      cursor_lost_ = false;
      return;
    default:
      faults_.push_back("sequence " + sequence_ + final_byte);
  }
}

void TerminalModel::PrivateMode(bool set) {
  switch (std::stoi(sequence_.substr(1))) {
    case 7:
      autowrap_ = set;
      break;
    case 25:
      cursor_visible_ = set;
      break;
    case 2026:
      // Also catches a close with no update open, as in_update_ starts false.
      if (in_update_ == set) faults_.push_back("synchronized update nested or closed twice");
      in_update_ = set;
      break;
    default:
      faults_.push_back("private mode " + sequence_);
  }
}

// An empty sequence splits into one -1, taken as 0, and so resets the pen. Extended colours
// consume their arguments, which keeps the 5 in "38;5;200" from being read as blink.
void TerminalModel::Rendition() {
  const std::vector<int> values = SplitParameters(sequence_);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int v = std::max(values[i], 0);
    if (v == 0) {
      pen_ = Pen{};
    } else if ((v == 38 || v == 48) && i + 4 < values.size() && values[i + 1] == 2) {
      // 38;2;255;255;85 becomes 0x1FFFF55; the leading 1 keeps 24-bit black apart from the plain
      // SGR codes.
      const int rgb = 0x1000000 | values[i + 2] << 16 | values[i + 3] << 8 | values[i + 4];
      (v == 38 ? pen_.foreground : pen_.background) = rgb;
      i += 4;
    } else if ((v == 38 || v == 48) && i + 2 < values.size() && values[i + 1] == 5 && values[i + 2] < 256) {
      (v == 38 ? pen_.foreground : pen_.background) = 0x2000000 | values[i + 2];
      i += 2;
    } else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) {
      pen_.foreground = v;
    } else if (v >= 40 && v <= 47) {
      pen_.background = v;
    } else if (v == 5 || v == 25) {
      pen_.blink = v == 5;
    } else {
      faults_.push_back("SGR " + std::to_string(v));
    }
  }
}

// Copies go through Glyph, so they take the current pen and stop at the last column like typed
// ones.
void TerminalModel::Repeat(int count) {
  const std::optional<char32_t> glyph = glyph_before_sequence_;
  if (!glyph) {
    if (repeats_ == Repeats::kEveryGlyph) faults_.push_back("a repeat with no glyph just before it");
    return;
  }
  if (repeats_ == Repeats::kAsciiOnly && *glyph >= 0x80) return;
  for (int n = 0; n < count; ++n) Glyph(*glyph);
  last_glyph_.reset();  // a second repeat repeats nothing
}

void TerminalModel::Glyph(char32_t glyph) {
  // Set before the edge check, so a dropped glyph is still the one a repeat would take.
  last_glyph_ = glyph;
  if (autowrap_) faults_.push_back("glyph drawn with autowrap on");
  FromCursor("a glyph");
  if (past_edge_) return;
  cells_[row_ * columns_ + column_] = {glyph, pen_};
  written_[row_ * columns_ + column_] = true;
  ++glyphs_written_;
  // In 80 columns, a glyph at column 79 is stored and the cursor stays there with past_edge_ set;
  // it never wraps.
  if (column_ + 1 < columns_) ++column_;
  else past_edge_ = true;
}

}  // namespace vt_test
