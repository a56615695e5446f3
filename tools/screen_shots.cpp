// Shows what the program shows, as files: runs it on a machine whose keys are
// scripted (one key for the intro, Escape for the viewer) and dumps the screen each
// time it waits for a key and once it has ended. With --art, the intro and the
// closing picture alone, drawn by the console driver straight from their bytes.
//
// A dump is the text buffer as it is: 4000 bytes, a character and an attribute per
// cell, row by row (what `ansilove -t bin -c 80` reads).
#include <cstdio>
#include <deque>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/program.h"
#include "pc/machine.h"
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

// Types the next key only when the program waits, and keeps the screen it waited on.
class ScriptedHost : public pc::Host {
 public:
  std::vector<pc::Video> waited_on;

  void Attach(const pc::Machine& machine) override { machine_ = &machine; }
  bool StdinIsConsole() const override { return true; }
  bool StdoutIsConsole() const override { return true; }
  bool HasEnhancedKeyboard() const override { return true; }
  std::optional<std::uint8_t> ReadStdinByte() override { return std::nullopt; }
  bool WriteStdout(std::span<const std::uint8_t>) override { return true; }
  void PumpKeys(pc::Keyboard& keyboard, Wait wait) override {
    if (wait == Wait::kNo) return;
    if (keys_.empty()) throw std::runtime_error("the program waited for a key after the script's last");
    waited_on.push_back(machine_->video);
    keyboard.Push(keys_.front());
    keys_.pop_front();
  }
  void Finish() override {}  // the last screen is dumped from the machine

 private:
  const pc::Machine* machine_ = nullptr;
  std::deque<pc::KeyEvent> keys_ = {{' ', 0x39}, {0x1B, 0x01}};  // Space, then Escape
};

int RunProgram(const std::string& directory) {
  ScriptedHost host;
  pc::Machine machine(host);
  const int exit_code = app::RunQvxnfo(machine);
  host.waited_on.push_back(machine.video);
  const std::vector<std::string> names = {"intro", "viewer", "outro"};
  if (host.waited_on.size() != names.size() || exit_code != 0) {
    std::fprintf(stderr, "screen_shots: the program showed %zu screens and ended with %d; try --art\n",
                 host.waited_on.size(), exit_code);
    return 1;
  }
  for (std::size_t i = 0; i < names.size(); ++i) Dump(host.waited_on[i], directory + "/" + names[i] + ".bin");
  return 0;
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

int DrawArt(const std::string& directory) {
  using namespace screens;
  DrawStream({kIntroArt.begin(), kIntroArt.end()}, kIntroFragment, directory + "/intro.bin");
  std::vector<std::string_view> outro(kOutroArt.begin(), kOutroArt.end());
  outro.insert(outro.end(), {"", "", "", kSignatureLine, ""});
  DrawStream(outro, outro.size(), directory + "/outro.bin");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 1) return RunProgram(args[0]);
    if (args.size() == 2 && args[0] == "--art") return DrawArt(args[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "screen_shots: %s\n", error.what());
    return 1;
  }
  std::fprintf(stderr, "usage: screen_shots [--art] DIRECTORY\n");
  return 2;
}
