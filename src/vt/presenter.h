// Draws the machine's 80 x 25 cells at the top-left of a terminal window: each frame
// sends only what differs from what a person already sees there, tracking the
// terminal's cursor, rendition and the background it erases with, and letting the
// terminal scroll, erase and repeat where that is shorter. The bytes go to a buffer
// the caller writes out at once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "hosting/frame.h"
#include "vt/terminal_colours.h"
#include "hosting/size_notice.h"
#include "hosting/window_size.h"
#include "pc/video.h"
#include "vt/frame_painter.h"
#include "vt/scroll_finder.h"

namespace vt {

class Presenter {
 public:
  Presenter(ColourMode mode, hosting::WindowSize size) : view_(mode), size_(size) {}

  // The window has a new size: the next frame clears it and draws everything anew.
  void Resize(hosting::WindowSize size);
  // Others have written to the terminal (the shell during a stop): the next frame
  // starts over as the first one does.
  void Reacquire() { acquired_ = false; }
  // What the terminal shows, its pen and where its cursor stands are not known any
  // more: the next frame clears the window, places the cursor absolutely and draws
  // every cell.
  void Repaint();

  // Something else set the terminal's rendition: the next cell sets it in full.
  void ForgetPen() { view_.pen.Forget(); }

  // The colours the terminal can show; a change repaints.
  void SetColourMode(ColourMode mode);
  // Whether cells the terminal erases or scrolls in take the pen's background
  // (background colour erase). Where they take the terminal's own instead, nothing
  // is erased or scrolled: every blank is written as a space. A change repaints.
  void SetBackgroundErase(bool erases_in_pen);
  // Whether the terminal repeats every character right (REP, CSI Ps b), block
  // characters too; until it is said, no repeat is sent.
  void SetRepeat(bool repeats) { repeat_ = repeats; }
  // Whether the terminal is near, its round trip a few milliseconds at most. There a
  // byte costs less than the time it takes to save it: each frame is drawn the way
  // the scroll finder favours, and not every way that might be shorter as well.
  void SetLocal(bool local) { local_ = local; }

  // Appends the bytes that make the terminal show `frame`, composed for size(),
  // nothing when it already does. The first frame first moves what the terminal
  // showed up into its scrollback. With a `budget` (bytes; 0: none) only as many of
  // the frame's first rows as fit in it are drawn, one at the least: false where rows
  // are left for the next frame to draw, against the screen as it stands then.
  bool Draw(const hosting::Frame& frame, std::string& out, std::size_t budget = 0);
  // Appends the bytes of a last frame (composed without the size notice) and those
  // that give the terminal back: the cursor shown at `cursor`, autowrap on, the pen
  // plain (SGR 0), so that the shell writes in the user's colours again.
  void Leave(const hosting::Frame& frame, pc::Position cursor, std::string& out);

  hosting::WindowSize size() const { return size_; }

  // Whether the terminal is in the run's modes (autowrap off) right now.
  bool acquired() const { return acquired_; }

  // What the terminal said of synchronized output (DEC mode 2026). Until it has said,
  // every frame is wrapped in the mode: a terminal that knows it shows the frame
  // whole, one that does not ignores it. Once it has said no, frames go unwrapped.
  void SetSynchronizedOutput(bool known) { synchronized_ = known; }

 private:
  static constexpr int kCells = pc::Video::kColumns * pc::Video::kRows;

  static int At(int row, int column) { return row * pc::Video::kColumns + column; }
  int visible_rows() const;
  int visible_columns() const;
  bool fits_screen() const;
  void Want(const hosting::Frame& frame);
  Look Blank(const TerminalView& view) const;
  void PrepareBlanks(int top, int bottom, TerminalPen& pen, std::string& out) const;
  void Acquire(std::string& out);
  void ClearWindow(std::string& out);
  // Scrolls rows of `view` (the notice's row kept in place) and draws the cells.
  void ApplyScroll(const Scroll& scroll, TerminalView& view, std::string& out) const;
  void DrawCells(std::string& out);
  std::size_t RunsAfterAClear(std::size_t limit) const;
  void PlaceCursor(std::string& out);
  void ShowCursor(bool shown, std::string& out);
  void Compose(const hosting::Frame& frame, int rows, std::string& out);
  // What a trial of a piece changes, to be set back.
  struct State {
    TerminalView view;
    bool acquired;
    bool clear_pending;
    std::optional<bool> cursor_shown;
  };
  State Saved() const;
  int FirstRowToDraw(const hosting::Frame& frame) const;
  void Restore(const State& state);
  bool wraps() const { return synchronized_ != false; }

  TerminalView view_;                            // what the terminal shows, its pen and cursor
  hosting::WindowSize size_;
  bool acquired_ = false;                        // autowrap off, the old content scrolled away
  bool clear_pending_ = false;                   // a resize or a repaint since the last frame
  std::optional<bool> synchronized_;             // nullopt: the terminal has not said
  bool background_erase_ = true;                 // erased cells take the pen's background
  bool repeat_ = false;                          // REP repeats every character right
  bool local_ = false;                           // until known, it may be far
  Cells wanted_{};                               // the frame being composed, the notice in its row
  Looks wanted_looks_{};
  bool notice_ = false;                          // the frame being composed ends in the notice
  std::optional<pc::Position> cursor_wanted_;    // where the frame being composed shows it; nullopt: hidden
  std::optional<bool> cursor_shown_;             // nullopt: not known
};

}  // namespace vt
