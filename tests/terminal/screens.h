// Screens for the byte measures: read from the files `screen_dump --cells` writes,
// shown on a terminal model from scratch, and drawn by the presenter from one to the
// next, so that the presenter's frames and the least bytes are taken between the same
// two screens.
#pragma once

#include <optional>
#include <string>

#include "hosting/frame.h"
#include "least_bytes.h"

namespace vt_test {

// The frame a window of 80 x 25 shows of a screen dump (NUL and FFh blanks, the
// cursor where it is shown).
hosting::Frame ReadScreenFrame(const std::string& path);
hosting::Frame FrameOf(const pc::Video& video);

// Bytes that bring a fresh terminal model of 80 x 25 to show `cells` (nullptr: as it
// is), autowrap off, then to draw with `pen` (nullopt: left as it is) and have its
// cursor at `cursor` (nullopt: where it is).
std::string Showing(const vt::Cells* cells, const std::optional<KnownPen>& pen, const std::optional<pc::Position>& cursor,
                    vt::ColourMode colours);

class TerminalModel;
struct Pen;

// The pen the model draws with, as CGA colours; nullopt where it is none of them.
std::optional<KnownPen> KnownPenOf(const Pen& pen, vt::ColourMode colours);
// What a model of 80 x 25 that shows `cells` shows, draws with and where its cursor is.
Before BeforeOf(const TerminalModel& terminal, const vt::Cells& cells, vt::ColourMode colours);

// The presenter's frame that draws `after` once it has drawn `before` (nullptr: the
// first frame), on a terminal of `ways` that holds no frame whole (so without the
// synchronized-output pair), and the least bytes found from where that left the
// terminal, its pen and cursor included; both checked on the terminal model.
struct Measure {
  std::string frame;
  std::string least;
  std::string wrong;  // what the model found wrong with either; empty: nothing
};
Measure MeasureFrame(const Ways& ways, const hosting::Frame* before, const hosting::Frame& after,
                     Effort effort = Effort::kThorough);

}  // namespace vt_test
