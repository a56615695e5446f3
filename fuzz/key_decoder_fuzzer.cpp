// Arbitrary bytes and pauses into the key decoder, answers expected or not: it never
// crashes, every event is one a PC keyboard's BIOS gives, and once the longest wait
// has passed nothing waits on time.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "vt/key_decoder.h"

namespace {

// The scan codes of BIOS key events, first and last of each run. 0 comes with a
// character typed as Alt and keypad digits; 0xE0 with keypad Enter and keypad /.
constexpr std::array<std::pair<int, int>, 9> kBiosScanCodes = {{
    {0x00, 0x1C}, {0x1E, 0x29}, {0x2B, 0x35}, {0x37, 0x37}, {0x39, 0x39},
    {0x3B, 0x44}, {0x47, 0x53}, {0x54, 0xA6}, {0xE0, 0xE0},
}};

// The grey keys, which alone carry the character 0xE0 with a scan code.
constexpr std::array<int, 20> kGreyScanCodes = {
    0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53,
    0x73, 0x74, 0x75, 0x76, 0x77, 0x84, 0x8D, 0x91, 0x92, 0x93,
};

template <typename Table, typename Test>
bool Any(const Table& table, Test test) {
  for (const auto& row : table)
    if (test(row)) return true;
  return false;
}

bool IsBiosEvent(pc::KeyEvent e) {
  if (!Any(kBiosScanCodes, [&](auto run) { return e.scan >= run.first && e.scan <= run.second; })) return false;
  if (e.character == 0xE0 && e.scan != 0 && e.scan != 0xE0)
    return Any(kGreyScanCodes, [&](int scan) { return e.scan == scan; });
  // Without a scan code: never (0, 0), the Ctrl+Break event, nor an ASCII character,
  // which always comes with its key.
  if (e.scan == 0) return e.character != 0 && (e.character < 0x20 || e.character > 0x7E);
  return true;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  vt::KeyDecoder decoder(input.ConsumeBool() ? 0x08 : 0x7F);
  while (input.remaining_bytes() > 0) {
    switch (input.ConsumeIntegralInRange(0, 4)) {
      case 0:
        decoder.ExpectAnswers(input.ConsumeBool());
        break;
      case 1: {
        const hosting::Duration pause{input.ConsumeIntegralInRange<int>(-1, 2 * static_cast<int>(vt::KeyDecoder::kSequenceWait.count()))};
        decoder.Tick(pause);
        if (pause >= vt::KeyDecoder::kSequenceWait) Check(!decoder.until_settled());
        break;
      }
      default:
        decoder.Feed(input.ConsumeIntegral<std::uint8_t>());
        break;
    }
    const std::optional<hosting::Duration> wait = decoder.until_settled();
    Check(!wait || (*wait >= hosting::Duration{0} && *wait <= vt::KeyDecoder::kSequenceWait));
    while (auto event = decoder.TakeEvent()) Check(IsBiosEvent(*event));
    while (decoder.TakeReply()) {
    }
  }
  return 0;
}
