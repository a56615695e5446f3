// The scrolling viewer: the document in a window of 23 screen rows, moved a line or a
// page at a time with the keys of its table until Escape.
#pragma once

#include <span>
#include <string_view>

#include "console/key_input.h"
#include "console/text_screen.h"
#include "pc/dos.h"
#include "viewer/info_text.h"

namespace viewer {

class Viewer {
 public:
  static constexpr int kPageRows = 23;  // screen rows 1-23 show lines ViewTop to ViewTop + 22
  static constexpr int kMaxTop = 45;    // the last window shows lines 45 to 67
  static constexpr int kPageStep = 23;
  static constexpr int kLineWidth = 79;  // column 80 is never written
  static constexpr int kTextColour = 15;
  static constexpr int kLeavingColour = 7;

  enum class Action { kNone, kRedraw, kLeave };

  Viewer(console::TextScreen& screen, console::KeyInput& keys, pc::Dos& dos, std::span<const std::string_view> document);

  // Returns after Escape, the last window still on the screen, the colour set to 7.
  void RunViewer();

  // What an upper-cased key string does; moves ViewTop for the movement keys.
  Action Handle(const console::KeyString& key);

  // The document line on screen row 1; only the keys move it.
  int ViewTop() const { return view_top_; }

 private:
  void DrawWindow(const InfoText& info);

  console::TextScreen& screen_;
  console::KeyInput& keys_;
  pc::Dos& dos_;
  std::span<const std::string_view> document_;
  int view_top_ = 1;  // ViewTop
};

}  // namespace viewer
