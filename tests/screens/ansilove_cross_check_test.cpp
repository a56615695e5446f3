// An independent check of the console driver and the art together: Debian's
// ansilove draws each picture's byte stream (as it reaches the console, line ends
// and all) and the machine's screen dump after it; the two images must be the same
// pixel for pixel. Both streams stay inside what ansilove draws as DOS does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/program_exit.h"
#include "screens/console_bytes.h"
#include "screens/intro.h"
#include "screens/intro_art.h"
#include "screens/outro.h"
#include "screens/outro_art.h"
#include "support/test_host.h"

#ifdef QVXNFO_HAVE_PNG
#include <png.h>
#endif

namespace screens_test {
namespace {

namespace fs = std::filesystem;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;  // row by row, three bytes a pixel
};

std::optional<Image> ReadPng(const fs::path& path) {
#ifdef QVXNFO_HAVE_PNG
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  Image read{static_cast<int>(image.width), static_cast<int>(image.height),
             std::vector<unsigned char>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, read.rgb.data(), 0, nullptr)) return std::nullopt;
  return read;
#else
  (void)path;
  return std::nullopt;
#endif
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The text buffer as 4000 bytes: character, attribute, cell by cell.
std::string ScreenDump(const pc::Video& video) {
  std::string dump;
  for (const pc::Cell& cell : video.cells()) {
    dump += static_cast<char>(cell.character);
    dump += static_cast<char>(cell.attribute);
  }
  return dump;
}

class AnsiloveCrossCheck : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef QVXNFO_HAVE_PNG
    GTEST_SKIP() << "built without libpng (.ci/setup installs libpng-dev), so the images cannot be read";
#endif
    if (std::system("command -v ansilove >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "ansilove is not installed (.ci/setup installs it)";
    directory_ = fs::temp_directory_path() / ("qvxnfo-ansilove-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(directory_);
  }
  void TearDown() override {
    if (!directory_.empty()) fs::remove_all(directory_);
  }

  std::optional<Image> Render(const std::string& name, std::string_view bytes, const std::string& options) {
    WriteFile(directory_ / name, bytes);
    const fs::path png = directory_ / (name + ".png");
    const std::string command = "ansilove -q " + options + " -o '" + png.string() + "' '" + (directory_ / name).string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    return ReadPng(png);
  }

  // The stream's image must be the top of the screen's image; the screen's rows
  // below it are black, as nothing is drawn there.
  void ExpectSamePixels(std::string_view stream, const pc::Video& screen) {
    const auto drawn = Render("stream.ans", stream, "-t ans -f 80x25 -c 80 -b 8");
    const auto dumped = Render("screen.bin", ScreenDump(screen), "-t bin -c 80");
    ASSERT_TRUE(drawn && dumped) << "ansilove failed";
    ASSERT_EQ(drawn->width, dumped->width);
    ASSERT_LE(drawn->height, dumped->height);
    const std::size_t stride = static_cast<std::size_t>(dumped->width) * 3;
    int differing = 0;
    for (int y = 0; y < dumped->height; ++y) {
      for (std::size_t i = 0; i < stride; ++i) {
        const unsigned char expected = y < drawn->height ? drawn->rgb[y * stride + i] : 0;
        differing += dumped->rgb[y * stride + i] != expected;
      }
    }
    EXPECT_EQ(differing, 0) << "colour bytes that differ between " << (directory_ / "stream.ans.png") << " and "
                            << (directory_ / "screen.bin.png");
    if (differing != 0) directory_.clear();  // keep the images for a look
  }

  fs::path directory_;
  testing_support::TestMachine test_;
  console::TextScreen screen_{test_.machine, {}};
  console::ConsoleStreams streams_{test_.machine};
};

TEST_F(AnsiloveCrossCheck, IntroStreamAndScreenLookTheSame) {
  screen_.ClearScreen();
  screens::ShowIntro(streams_);
  ExpectSamePixels(WithLineEnds({screens::kIntroArt.begin(), screens::kIntroArt.end()}, screens::kIntroFragment),
                   test_.machine.video);
}

TEST_F(AnsiloveCrossCheck, OutroStreamAndScreenLookTheSame) {
  screen_.ClearScreen();
  screens::ShowIntro(streams_);
  screen_.ClearScreen();
  EXPECT_THROW(screens::ShowOutro(streams_, screen_), console::ProgramEnd);
  std::vector<std::string_view> lines(screens::kOutroArt.begin(), screens::kOutroArt.end());
  lines.insert(lines.end(), {"", "", "", screens::kSignatureLine, ""});
  ExpectSamePixels(WithLineEnds(lines), test_.machine.video);
}

}  // namespace
}  // namespace screens_test
