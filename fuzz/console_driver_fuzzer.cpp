// Arbitrary bytes into the console driver: the cursor stays on the screen and every
// cell written lies inside the 80 x 25 buffer (the sanitizers catch any write past it).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "pc/console_driver.h"
#include "pc/video.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pc::Video video;
  pc::ConsoleDriver con(video);
  for (std::size_t i = 0; i < size; ++i) {
    con.Write(data[i]);
    const pc::Position at = video.cursor();
    if (at.row < 0 || at.row >= pc::Video::kRows || at.column < 0 || at.column >= pc::Video::kColumns) std::abort();
  }
  return 0;
}
