/*
 * Turns a dumped screen into a frame, brings a terminal model to a given state, and sets two byte
 * strings that lead to the same frame side by side. In MeasureFrame the presenter draws the
 * earlier frame into a model, BeforeOf reads the pen and cursor this leaves, and the presenter's
 * next frame and LeastBytes both go on from that state. Each result is fed to a model of its own
 * and judged by Wrong. Showing builds such a state directly from cells, a pen and a cursor,
 * without a presenter.
 */
#include "screens.h"

#include <fstream>
#include <stdexcept>

#include "hosting/glyphs.h"
#include "machine_look.h"
#include "terminal_model.h"
#include "vt/cursor_motion.h"
#include "vt/presenter.h"
#include "vt/terminal_pen.h"

namespace vt_test {

hosting::Frame FrameOf(const pc::Video& video) { return hosting::ComposeFrame(video, {80, 25}); }

// The dump's first line holds each cell as four hex digits (character, attribute),
// its second "row column visible".
hosting::Frame ReadScreenFrame(const std::string& path) {
  std::ifstream file(path);
  std::string cells;
  int row = 0, column = 0, visible = 0;
  if (!(file >> cells >> row >> column >> visible) || cells.size() != 4 * pc::Video::kColumns * pc::Video::kRows)
    throw std::runtime_error(path + ": not a screen as screen_dump --cells prints it");
  pc::Video video;
  // Cell 81 is row 1, column 1: digits 324 and 325 are its character, 326 and 327 its attribute.
  for (int at = 0; at < pc::Video::kColumns * pc::Video::kRows; ++at)
    video.at(at / pc::Video::kColumns, at % pc::Video::kColumns) = {
        static_cast<std::uint8_t>(std::stoi(cells.substr(static_cast<std::size_t>(at) * 4, 2), nullptr, 16)),
        static_cast<std::uint8_t>(std::stoi(cells.substr(static_cast<std::size_t>(at) * 4 + 2, 2), nullptr, 16))};
  video.SetCursorPosition({row, column});
  // Visibility travels in the shape: the two start values differ only in bit 5 (0x20), which hides
  // a CGA cursor.
  video.SetCursorShape({static_cast<std::uint8_t>(visible ? 0x06 : 0x26), 0x07});
  return FrameOf(video);
}

std::string Showing(const vt::Cells* cells, const std::optional<KnownPen>& pen, const std::optional<pc::Position>& cursor,
                    vt::ColourMode colours) {
  std::string out = "\x1b[?7l";
  vt::TerminalPen drawing(colours);
  if (cells) {
    for (int at = 0; at < pc::Video::kColumns * pc::Video::kRows; ++at) {
      // Each cell gets its own move from an unknown place, so nothing rests on where the last
      // glyph left the cursor.
      out += vt::CursorMove(std::nullopt, {at / pc::Video::kColumns, at % pc::Video::kColumns});
      drawing.Select((*cells)[static_cast<std::size_t>(at)].attribute, out);
      out += hosting::kUtf8Glyphs[(*cells)[static_cast<std::size_t>(at)].character].view();
    }
  }
  if (cursor && cursor->column == vt::kPastEdge) {  // a glyph in the last column puts it there
    // For row 3 this is cell 319. It is drawn again as it already looks, so the screen stays the
    // same; this comes before the pen is set, since drawing it changes the pen.
    const int at = cursor->row * pc::Video::kColumns + pc::Video::kColumns - 1;
    const pc::Cell last = cells ? (*cells)[static_cast<std::size_t>(at)] : pc::Cell{' ', 0x07};
    out += vt::CursorMove(std::nullopt, {cursor->row, pc::Video::kColumns - 1});
    drawing.Select(last.attribute, out);
    out += hosting::kUtf8Glyphs[last.character].view();
  }
  if (pen) {
    // The reset leaves a colour of -1 as the terminal's own: its part is not asked for, and max
    // keeps the -1 from setting every bit. Foreground 7 on background 1, blinking, gives 0x97.
    drawing.Reset(out);
    std::uint8_t parts = vt::kBlinkPart;
    if (pen->foreground >= 0) parts |= vt::kForegroundPart;
    if (pen->background >= 0) parts |= vt::kBackgroundPart;
    const int attribute = std::max(pen->foreground, 0) | std::max(pen->background, 0) << 4 | (pen->blink ? 0x80 : 0);
    drawing.Select(vt::PenNeed{static_cast<std::uint8_t>(attribute & vt::AttributeBits(parts)), parts}, out);
  }
  if (cursor && cursor->column != vt::kPastEdge) out += vt::CursorMove(std::nullopt, *cursor);
  return out;
}

std::optional<KnownPen> KnownPenOf(const Pen& pen, vt::ColourMode colours) {
  KnownPen known{-1, -1, pen.blink};
  for (int colour = 0; colour < 16; ++colour) {
    // One attribute tests a colour in both places: 9 becomes 0x19, foreground 9 on background 1.
    // Backgrounds have only eight colours, hence the check below.
    const Pen as = PenOf(static_cast<std::uint8_t>(colour | (colour & 7) << 4), colours);
    if (pen.foreground == as.foreground) known.foreground = colour;
    if (colour < 8 && pen.background == as.background) known.background = colour;
  }
  // A negative colour is the terminal's own and stays -1; one that is set but matched nothing
  // makes the whole pen unknown.
  if ((pen.foreground >= 0 && known.foreground < 0) || (pen.background >= 0 && known.background < 0)) return std::nullopt;
  return known;
}

// The looks come from `cells`, not from the model, so the caller must pass what the model really
// shows.
Before BeforeOf(const TerminalModel& terminal, const vt::Cells& cells, vt::ColourMode colours) {
  return {LooksOf(cells), KnownPenOf(terminal.pen(), colours),
          pc::Position{terminal.cursor_row(), terminal.past_edge() ? vt::kPastEdge : terminal.cursor_column()}};
}

namespace {

std::string Wrong(const TerminalModel& terminal, const hosting::Frame& frame, vt::ColourMode colours,
                  const char* what) {
  if (!terminal.faults().empty()) return std::string(what) + ": " + terminal.faults().front();
  const std::string cell = Mismatch(terminal, frame.cells, colours, 25, 80);
  return cell.empty() ? "" : std::string(what) + " differs at " + cell;
}
}  // namespace

Measure MeasureFrame(const Ways& ways, const hosting::Frame* before, const hosting::Frame& after, Effort effort) {
  vt::Presenter presenter(ways.colours, {80, 25});
  presenter.SetSynchronizedOutput(false);
  presenter.SetBackgroundErase(ways.background_erase);
  presenter.SetRepeat(ways.repeat);
  TerminalModel terminal(80, 25, ways.background_erase);
  Before start;
  std::string out;
  if (before) {
    presenter.Draw(*before, out);
    terminal.Feed(out);
    start = BeforeOf(terminal, before->cells, ways.colours);
  }
  // Copied before the next frame is fed, so that the least bytes can be replayed from the same
  // state.
  const TerminalModel shown = terminal;
  Measure measure;
  presenter.Draw(after, measure.frame);
  terminal.Feed(measure.frame);
  measure.wrong = Wrong(terminal, after, ways.colours, "the presenter's frame");
  measure.least = LeastBytes(ways, start, {after.cells, after.cursor ? std::optional<pc::Position>(after.cursor->at) : std::nullopt},
                             effort);
  TerminalModel replayed = shown;
  if (!before) replayed.Feed("\x1b[?7l");  // as the presenter's first frame does before its cells
  replayed.Feed(measure.least);
  if (measure.wrong.empty()) measure.wrong = Wrong(replayed, after, ways.colours, "the least bytes");
  return measure;
}

}  // namespace vt_test
