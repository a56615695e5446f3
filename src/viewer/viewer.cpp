#include "viewer/viewer.h"

#include <string>

namespace viewer {

namespace {
using console::KeyString;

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
  ViewTop = 1;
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
    ViewTop += 1;
    if (ViewTop > MaxTop) ViewTop -= 1;
  } else if (OneOf(key, kUp)) {
    ViewTop -= 1;
    if (ViewTop <= 0) ViewTop += 1;
  } else if (key == kPageUp) {
    ViewTop -= kPageStep;
    if (ViewTop <= 0) ViewTop = 1;
  } else if (key == kPageDown) {
    ViewTop += kPageStep;
    if (ViewTop > MaxTop) ViewTop = MaxTop;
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
  for (int s = 0; s < PageRows; ++s) {
    screen_.Locate(s + 1, 1);
    row.assign(info[ViewTop + s]);
    if (row.size() < kLineWidth) row.resize(kLineWidth, ' ');
    screen_.PrintLine(row);
  }
}

}  // namespace viewer
