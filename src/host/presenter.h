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

 private:
  struct Shown {
    pc::Cell cell;
    bool known = false;  // false: the terminal shows something else there
  };
  // Rows top..bottom of the window moved by `shift` rows: up when positive.
  struct Scroll {
    int top = 0;
    int bottom = 0;
    int shift = 0;
  };

  int visible_rows() const;
  int visible_columns() const;
  bool too_small() const;
  pc::Cell Wanted(const pc::Video& video, int row, int column, bool notice) const;
  void Acquire(std::string& out);
  void ClearWindow(std::string& out);
  // How many cells of `row` differ from what the terminal shows on `shown_row`.
  int CellsToDraw(const pc::Video& video, int row, int shown_row, bool notice) const;
  std::optional<Scroll> FindScroll(const pc::Video& video, bool notice) const;
  void ApplyScroll(const Scroll& scroll, std::string& out);
  void DrawCells(const pc::Video& video, bool notice, std::string& out);
  void DrawCell(int row, int column, pc::Cell cell, std::string& out);
  void PlaceCursor(const pc::Video& video, bool notice, std::string& out);
  void ShowCursor(bool shown, std::string& out);
  void Compose(const pc::Video& video, bool notice, std::string& out);
  static bool Drawn(const pc::Video& video);

  TerminalPen pen_;
  WindowSize size_;
  bool acquired_ = false;                        // autowrap off, the old content scrolled away
  bool clear_pending_ = false;                   // the window changed size since the last frame
  std::array<Shown, pc::Video::kColumns * pc::Video::kRows> shown_{};  // the terminal's top-left
  std::optional<pc::Position> cursor_;           // the terminal's cursor; nullopt: not known
  std::optional<bool> cursor_shown_;             // nullopt: not known
};

}  // namespace host
