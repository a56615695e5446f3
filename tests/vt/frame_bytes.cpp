// Prints how many bytes the presenter sends for the program's first screen (a full
// frame) and for one of its rows rewritten with other text, in both colour modes.
// A measuring tool, not a test: the program's screen comes from the program itself.
#include <cstdio>
#include <string>

#include "app/program.h"
#include "vt/presenter.h"
#include "support/test_host.h"

int main() {
  testing_support::TestMachine test;
  test.host.empty_polls_allowed = 0;
  try {
    app::RunQvxnfo(test.machine);
  } catch (const testing_support::ScriptExhausted&) {
    // The program waits for its first key: its first screen is drawn.
  }
  for (const auto mode : {vt::ColourMode::kStandard16, vt::ColourMode::kTrueColour}) {
    pc::Video video = test.machine.video;
    vt::Presenter presenter(mode, {});
    std::string full;
    presenter.Frame(video, full);
    for (int column = 0; column < 79; ++column) video.at(11, column).character = "0123456789"[column % 10];
    std::string row;
    presenter.Frame(video, row);
    std::printf("%s: full frame %zu bytes, one row rewritten %zu bytes\n",
                mode == vt::ColourMode::kTrueColour ? "24-bit colour" : "16 colours", full.size(), row.size());
  }
  return 0;
}
