// A run of the loop that ships, on a terminal's display over the simulated link,
// for a program that does no more than draw and look for keys the way the real one
// does: a check that finds none waits briefly, and comes round again.
#pragma once

#include <optional>
#include <vector>

#include "hosting/loop.h"
#include "pc/console_driver.h"
#include "pc/keyboard.h"
#include "pc/video.h"
#include "support/simulated_link.h"
#include "vt/terminal_display.h"

namespace testing_support {

inline constexpr pc::KeyEvent kEscape{0x1B, 0x01};

struct RunShape {
  bool keys_from_terminal = true;  // standard input is the terminal
  bool stdout_is_terminal = true;
};

class LoopRun {
 public:
  explicit LoopRun(const RecordedTerminal* answers, LinkShape shape = {}, RunShape run = {})
      : link(answers, std::move(shape)),
        display(link, link.terminal_found(run.keys_from_terminal), link.Now()),
        loop(link, &display, run.keys_from_terminal, run.stdout_is_terminal) {
    loop.Attach(screen);
  }
  LoopRun(const LoopRun&) = delete;
  LoopRun& operator=(const LoopRun&) = delete;

  // The program draws something to be presented.
  void Draw() { video.at(0, 0) = {'Q', 0x1E}; }
  // The program looks for keys, once and then until `until`, taking each as it comes.
  void PollUntil(Duration until) {
    do {
      Poll();
    } while (link.Now() < kRunStart + until);
  }
  // The program looks for keys until it takes Escape, which ends it as it ends the
  // viewer, or until `until`.
  void RunToEscape(Duration until) {
    do {
      Poll();
    } while (link.Now() < kRunStart + until && (keys.empty() || keys.back() != kEscape));
  }
  // One look for keys, as the real program's: a check that may wait briefly.
  void Poll() {
    loop.PumpKeys(keyboard, pc::Host::Wait::kBriefly);
    while (keyboard.waiting() > 0) {
      keys.push_back(keyboard.ReadKeystroke(pc::KeyboardServices::kEnhanced));
      taken_at.push_back(link.Now());
    }
  }
  // The end as the entry has it, and the bytes it sent across; how long it waited.
  Duration End() {
    const Instant began = link.Now();
    loop.Finish();
    const Duration waited = link.Now() - began;
    link.LetAllCross();
    return waited;
  }

  pc::Video video;
  pc::ConsoleDriver console{video};
  const pc::HostView screen{video, console};
  SimulatedLink link;
  vt::TerminalDisplay display;
  hosting::Loop loop;
  pc::Keyboard keyboard{loop, true};
  std::vector<pc::KeyEvent> keys;  // as the program took them
  std::vector<Instant> taken_at;   // when each reached it
};

}  // namespace testing_support
