// The intro and the closing picture alone, drawn by the console driver straight from
// their bytes, as files: what the pictures are, whatever the program around them
// does. (The screens the program shows come from the tests' screen dump, in its
// --bin form; tools/render_screens.sh uses both.)
//
// A file is the text buffer as it is: 4000 bytes, a character and an attribute per
// cell, row by row (what `ansilove -t bin -c 80` reads).
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/console_driver.h"
#include "pc/video.h"
#include "screens/intro_art.h"
#include "screens/outro_art.h"

namespace {

void Dump(const pc::Video& video, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  for (const pc::Cell& cell : video.cells()) {
    out.put(static_cast<char>(cell.character));
    out.put(static_cast<char>(cell.attribute));
  }
  if (!out) throw std::runtime_error("cannot write " + path);
}

void DrawStream(const std::vector<std::string_view>& lines, std::size_t fragment, const std::string& path) {
  pc::Video video;  // blank on black, as the clear before each picture leaves it
  pc::ConsoleDriver con(video);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (char byte : lines[i]) con.Write(static_cast<std::uint8_t>(byte));
    if (i != fragment) {
      con.Write('\r');
      con.Write('\n');
    }
  }
  Dump(video, path);
}

void DrawArt(const std::string& directory) {
  using namespace screens;
  DrawStream({kIntroArt.begin(), kIntroArt.end()}, kIntroFragment, directory + "/intro.bin");
  std::vector<std::string_view> outro(kOutroArt.begin(), kOutroArt.end());
  outro.insert(outro.end(), {"", "", "", kSignatureLine, ""});
  DrawStream(outro, outro.size(), directory + "/outro.bin");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: screen_shots DIRECTORY\n");
    return 2;
  }
  try {
    DrawArt(argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "screen_shots: %s\n", error.what());
    return 1;
  }
  return 0;
}
