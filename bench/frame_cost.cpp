// What the presenter costs a frame of the viewer's keys: the program's own screens as
// a person goes through them (Space, a line down and up, a page down and up, then the
// same further down), each drawn over the one before, near the terminal (the one
// drawing the scroll finder favours) and far from it (the shortest of several). Each
// frame's time is the fastest of --runs drawings of the whole sequence, so that what
// the machine does meanwhile counts as little as it can.
//
//   bench_frame_cost [--runs N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "hosting/frame.h"
#include "support/scripted_run.h"
#include "vt/presenter.h"

namespace {

constexpr pc::KeyEvent kSpace{0x20, 0x39}, kDown{0x7A, 0x2C}, kUp{0x61, 0x1E}, kPageDown{0x00, 0x51},
    kPageUp{0x00, 0x49};

struct Screen {
  hosting::Frame frame;
  bool page = false;  // the key moved the viewer by a page
};

std::vector<Screen> ViewerScreens() {
  std::vector<pc::KeyEvent> keys{kSpace};
  std::vector<Screen> screens;
  const auto press = [&](pc::KeyEvent key, int times) {
    for (int n = 0; n < times; ++n) {
      keys.push_back(key);
      testing_support::TestMachine test;
      testing_support::RunScripted(test, keys);
      screens.push_back({hosting::ComposeFrame(test.machine.video, {80, 25}), key.scan == kPageDown.scan || key.scan == kPageUp.scan});
    }
  };
  for (const int lines_further : {0, 11, 10}) {
    press(kDown, lines_further);
    for (const pc::KeyEvent key : {kDown, kUp, kPageDown, kPageUp}) press(key, 1);
  }
  return screens;
}

struct Cost {
  double line_us = 0;
  double page_us = 0;
  std::size_t bytes = 0;
};

Cost Measure(const std::vector<Screen>& screens, bool near, int runs) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> fastest(screens.size(), 1e30);
  Cost cost;
  for (int run = 0; run < runs; ++run) {
    vt::Presenter presenter(vt::ColourMode::kPalette256, {80, 25});
    presenter.SetRepeat(true);
    presenter.SetSynchronizedOutput(true);
    presenter.SetLocal(near);
    std::string first;
    testing_support::TestMachine viewer;
    testing_support::RunScripted(viewer, {kSpace});
    presenter.Draw(hosting::ComposeFrame(viewer.machine.video, {80, 25}), first);
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < screens.size(); ++i) {
      std::string out;
      const Clock::time_point began = Clock::now();
      presenter.Draw(screens[i].frame, out);
      const std::chrono::duration<double, std::micro> took = Clock::now() - began;
      fastest[i] = std::min(fastest[i], took.count());
      bytes += out.size();
    }
    cost.bytes = bytes;
  }
  int lines = 0, pages = 0;
  for (std::size_t i = 0; i < screens.size(); ++i) {
    (screens[i].page ? cost.page_us : cost.line_us) += fastest[i];
    ++(screens[i].page ? pages : lines);
  }
  cost.line_us /= lines;
  cost.page_us /= pages;
  return cost;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 200;
  if (argc == 3 && std::string_view(argv[1]) == "--runs") runs = std::max(1, std::atoi(argv[2]));
  else if (argc != 1) {
    std::fprintf(stderr, "usage: bench_frame_cost [--runs N]\n");
    return 2;
  }
  const std::vector<Screen> screens = ViewerScreens();
  std::printf("presenter, a frame of the viewer's keys (the fastest of %d runs, 256 colours, REP):\n", runs);
  for (const bool near : {true, false}) {
    const Cost cost = Measure(screens, near, runs);
    std::printf("  %-44s line %6.1f us   page %6.1f us   %zu bytes for the %zu keys\n",
                near ? "near the terminal (the finder's drawing)" : "far from it (the shortest of several)", cost.line_us,
                cost.page_us, cost.bytes, screens.size());
  }
  return 0;
}
