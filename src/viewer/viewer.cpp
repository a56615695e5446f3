/*
 * Shows the document and scrolls it by keyboard. RunViewer builds the store, draws the first
 * window, then polls keys; Handle moves view_top_ and answers with an action that makes the loop
 * redraw, leave or poll again. DrawWindow reads view_top_, so Handle has to keep it between 1 and
 * kMaxTop.
 */
#include "viewer/viewer.h"

#include <string>

namespace viewer {

namespace {
using console::KeyString;

// Extended keys arrive as two characters, a NUL and the scan code.
KeyString Extended(char scan) { return KeyString{'\0', scan}; }

const KeyString kDown[] = {"Z", Extended('P'), Extended('M')};  // Z, Down, Right
const KeyString kUp[] = {"A", Extended('H'), Extended('K')};    // A, Up, Left
const KeyString kPageUp = Extended('I');
const KeyString kPageDown = Extended('Q');
const KeyString kEscape = "\x1b";

bool OneOf(const KeyString& key, std::span<const KeyString> keys) {
  for (const KeyString& k : keys)
    if (key == k) return true;
  return false;
}
}  // namespace

Viewer::Viewer(console::TextScreen& screen, console::KeyInput& keys, pc::Dos& dos,
               std::span<const std::string_view> document)
    : screen_(screen), keys_(keys), dos_(dos), document_(document) {}

void Viewer::RunViewer() {
  const InfoText info(dos_, document_);
  view_top_ = 1;
  screen_.SetForeground(kTextColour);
  screen_.ClearScreen();
  DrawWindow(info);
  for (;;) {
    switch (Handle(console::UpperCase(keys_.PollKey()))) {
      case Action::kRedraw:
        DrawWindow(info);
        break;
      case Action::kLeave:
        return;
      case Action::kNone:
        break;
    }
  }
}

Viewer::Action Viewer::Handle(const KeyString& key) {
  if (OneOf(key, kDown)) {
    view_top_ += 1;
    if (view_top_ > kMaxTop) view_top_ -= 1;
  } else if (OneOf(key, kUp)) {
    view_top_ -= 1;
    if (view_top_ <= 0) view_top_ += 1;
  } else if (key == kPageUp) {
    view_top_ -= kPageStep;
    if (view_top_ <= 0) view_top_ = 1;
  } else if (key == kPageDown) {
    view_top_ += kPageStep;
    if (view_top_ > kMaxTop) view_top_ = kMaxTop;
  } else if (key == kEscape) {
    screen_.SetForeground(kLeavingColour);
    return Action::kLeave;
  } else {
    return Action::kNone;
  }
  return Action::kRedraw;  // also when ViewTop could not move
}

void Viewer::DrawWindow(const InfoText& info) {
  std::string row;
  for (int s = 0; s < kPageRows; ++s) {
    screen_.Locate(s + 1, 1);
    row.assign(info[view_top_ + s]);
    // The padding overwrites what the previous window left on the row, and blanks the rows for
    // slots 65 to 67, which hold no line.
    if (row.size() < kLineWidth) row.resize(kLineWidth, ' ');
    screen_.PrintLine(row);
  }
}

}  // namespace viewer
