// Draws the machine's 80 x 25 cells at the top-left of a terminal window: each frame
// sends only what differs from what the terminal already shows, tracking its cursor
// and rendition. The bytes go to a buffer the caller writes out at once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "host/cga_palette.h"
#include "host/terminal_pen.h"
#include "pc/video.h"

namespace host {

struct WindowSize {
  int columns = pc::Video::kColumns;
  int rows = pc::Video::kRows;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

class Presenter {
 public:
  static constexpr WindowSize kSmallest{pc::Video::kColumns, pc::Video::kRows - 1};  // row 25 may go
  static constexpr std::uint8_t kNoticeAttribute = 0x4F;  // bright white on red

  Presenter(ColourMode mode, WindowSize size) : pen_(mode), size_(size) {}

  // The window has a new size: the next frame clears it and draws everything anew.
  void Resize(WindowSize size);
  // Others have written to the terminal (the shell during a stop): the next frame
  // starts over as the first one does.
  void Reacquire() { acquired_ = false; }

  // Appends the bytes that make the terminal show `video`, nothing when it already
  // does. Before the program has drawn anything at all, nothing is sent; the first
  // frame first moves what the terminal showed up into its scrollback.
  void Frame(const pc::Video& video, std::string& out);
  // Appends the bytes that give the terminal back after a last frame without the
  // size notice: the cursor shown at the machine's cursor, autowrap on, the pen in
  // `rendition`. Nothing when nothing was ever drawn.
  void Leave(const pc::Video& video, std::uint8_t rendition, std::string& out);

  // Whether the terminal is in the run's modes (autowrap off) right now.
  bool acquired() const { return acquired_; }

  // What the terminal said of synchronized output (DEC mode 2026). Until it has said,
  // every frame is wrapped in the mode: a terminal that knows it shows the frame
  // whole, one that does not ignores it. Once it has said no, frames go unwrapped.
  void SetSynchronizedOutput(bool known) { synchronized_ = known; }

 private:
  struct Shown {
    pc::Cell cell;
    bool known = false;  // false: the terminal shows something else there
  };
  // Rows top..bottom of the window moved by `shift` rows: up when positive. A shift
  // by all of them clears the rows.
  struct Scroll {
    int top = 0;
    int bottom = 0;
    int shift = 0;
  };
  // Cells of one row from `begin` that need drawing and want blanks of one
  // background: `end` is one past the last of them.
  struct BlankRun {
    int end = 0;
    bool to_row_end = false;  // every wanted cell from `begin` to the row's end is such a blank
  };

  int visible_rows() const;
  int visible_columns() const;
  bool too_small() const;
  bool fits_screen() const;
  pc::Cell Wanted(const pc::Video& video, int row, int column, bool notice) const;
  Shown& shown(int row, int column) { return shown_[row * pc::Video::kColumns + column]; }
  const Shown& shown(int row, int column) const { return shown_[row * pc::Video::kColumns + column]; }
  Shown Blank() const;
  void PrepareBlanks(const pc::Video& video, bool notice, int top, int bottom, std::string& out);
  void Acquire(const pc::Video& video, bool notice, std::string& out);
  void ClearWindow(const pc::Video& video, bool notice, std::string& out);
  // About how many cells' worth it takes to draw `row` over what the terminal shows
  // on `shown_row` (-1: a row the scroll brings in blank in `blank_background`); 0
  // when it shows the row already.
  int DrawingCost(const pc::Video& video, int row, int shown_row, bool notice, int blank_background) const;
  std::optional<Scroll> FindScroll(const pc::Video& video, bool notice) const;
  void ApplyScroll(const pc::Video& video, bool notice, const Scroll& scroll, std::string& out);
  void DrawRow(const pc::Video& video, int row, bool notice, std::string& out);
  BlankRun FindBlankRun(const pc::Video& video, int row, int begin, bool notice) const;
  bool EraseRun(const pc::Video& video, bool notice, int row, int begin, const BlankRun& run, std::uint8_t attribute,
                std::string& out);
  std::string Rewrite(const pc::Video& video, bool notice, int row, int begin, int end) const;
  void MoveTo(const pc::Video& video, bool notice, pc::Position to, std::string& out);
  void DrawCell(int row, int column, pc::Cell cell, std::string& out);
  void PlaceCursor(const pc::Video& video, bool notice, std::string& out);
  void ShowCursor(bool shown, std::string& out);
  void Compose(const pc::Video& video, bool notice, std::string& out);
  bool wraps() const { return synchronized_ != false; }
  static bool Drawn(const pc::Video& video);

  TerminalPen pen_;
  WindowSize size_;
  bool acquired_ = false;                        // autowrap off, the old content scrolled away
  bool clear_pending_ = false;                   // the window changed size since the last frame
  std::optional<bool> synchronized_;             // nullopt: the terminal has not said
  std::array<Shown, pc::Video::kColumns * pc::Video::kRows> shown_{};  // the terminal's top-left
  std::optional<pc::Position> cursor_;           // the terminal's cursor; nullopt: not known
  std::optional<bool> cursor_shown_;             // nullopt: not known
};

}  // namespace host
