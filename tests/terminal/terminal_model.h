// A small terminal for tests: it interprets the bytes the presenter sends (cursor
// moves, SGR colours, erasing and scrolling in the pen's background or, like GNU
// screen, in its own, repeats of the last glyph (REP), private modes, line feeds,
// UTF-8 glyphs) into a grid of what a person would see, and notes anything it was not
// meant to receive. After a glyph in the last column it is as strict as the terminals
// that differ there: the next glyph is dropped until the cursor is placed again; and a
// repeat must follow its glyph at once, as the terminals that repeat only then need.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vt_test {

// A colour as the terminal was told it: an SGR code (30-37, 40-47, 90-97), 0x1RRGGBB
// for 24-bit colour, 0x20000nn for entry nn of the 256-colour palette, or -1 for the
// terminal's own default.
struct Pen {
  int foreground = -1;
  int background = -1;
  bool blink = false;
  friend bool operator==(const Pen&, const Pen&) = default;
};

struct ModelCell {
  char32_t glyph = U' ';
  Pen pen;
};

// What a repeat (REP) repeats: any glyph written just before it (xterm since patch
// 357, tmux since 3.5), or only an ASCII one, nothing after any other (tmux before 3.5).
enum class Repeats { kEveryGlyph, kAsciiOnly };

class TerminalModel {
 public:
  // `background_erase`: erased and scrolled-in cells take the pen's background;
  // otherwise the terminal's own colours.
  TerminalModel(int columns, int rows, bool background_erase = true, Repeats repeats = Repeats::kEveryGlyph);

  void Feed(std::string_view bytes);
  // The window changes size: what fits stays, and so does the pen. Where the cursor
  // goes is the terminal's own affair (some reflow, some clamp), so until the next
  // absolute move any move relative to it, or anything written at it, is a fault.
  // The same size again changes nothing.
  void Resize(int columns, int rows);

  const ModelCell& at(int row, int column) const { return cells_[row * columns_ + column]; }
  // Row `row` as UTF-8, trailing spaces kept.
  std::string RowText(int row) const;

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  int cursor_row() const { return row_; }
  // A glyph went into the last column, and nothing has placed the cursor since.
  bool past_edge() const { return past_edge_; }
  int cursor_column() const { return column_; }
  bool cursor_visible() const { return cursor_visible_; }
  bool autowrap() const { return autowrap_; }
  const Pen& pen() const { return pen_; }
  int glyphs_written() const { return glyphs_written_; }
  // Whether the last Feed wrote a glyph to the cell.
  bool written(int row, int column) const { return written_[row * columns_ + column]; }
  int lines_scrolled_off() const { return lines_scrolled_off_; }
  int bells() const { return bells_; }
  bool in_update() const { return in_update_; }
  // Sequences it does not know, moves off the window, glyphs with autowrap on.
  const std::vector<std::string>& faults() const { return faults_; }

 private:
  void Control(unsigned char byte);
  void Sequence(char final_byte);
  void Rendition();
  void PrivateMode(bool set);
  void Glyph(char32_t glyph);
  void MoveTo(int row, int column);
  void ScrollRegion(int lines);  // up when positive
  void Repeat(int count);
  ModelCell Erased() const;
  int Parameter(std::size_t index, int if_missing) const;
  // Notes a fault when `what` starts from a cursor whose place is not known.
  void FromCursor(const char* what);

  int columns_;
  int rows_;
  bool background_erase_;
  Repeats repeats_;
  std::vector<ModelCell> cells_;
  std::vector<bool> written_;  // by the last Feed
  int row_ = 0;
  int column_ = 0;
  bool past_edge_ = false;  // a glyph went into the last column: the next is dropped
  std::optional<char32_t> last_glyph_;  // the glyph written last, while nothing else has come since
  std::optional<char32_t> glyph_before_sequence_;  // the one written just before the sequence being read
  bool cursor_lost_ = false;  // resized since the last absolute move
  int region_top_ = 0;     // the scrolling region, DECSTBM
  int region_bottom_ = 0;
  bool cursor_visible_ = true;
  bool autowrap_ = true;
  bool in_update_ = false;
  Pen pen_;
  int glyphs_written_ = 0;
  int lines_scrolled_off_ = 0;
  int bells_ = 0;
  std::vector<std::string> faults_;

  enum class State { kText, kEscape, kCsi } state_ = State::kText;
  std::string sequence_;          // parameter bytes of the CSI sequence being read
  char32_t utf8_code_point_ = 0;  // the UTF-8 sequence being read
  int utf8_remaining_ = 0;
};

}  // namespace vt_test
