#include "host/web/web_host.h"

#include <array>
#include <cstddef>

#include "host/web/page.h"
#include "pc/code_page_437.h"
#include "pc/keyboard.h"
#include "hosting/cga_palette.h"
#include "hosting/clock.h"
#include "hosting/key_wait.h"

namespace host {

static_assert(sizeof(pc::Cell) == 2, "the page reads the cells as character and attribute bytes");
static_assert(offsetof(hosting::CgaColour, red) == 0 && offsetof(hosting::CgaColour, green) == 1 &&
                  offsetof(hosting::CgaColour, blue) == 2,
              "the page reads red, green and blue as each colour's first three bytes");

WebHost::WebHost(std::span<const PagePicture> pictures) {
  web_set_palette(&hosting::kCgaColours[0].red, static_cast<int>(hosting::kCgaColours.size()), sizeof(hosting::CgaColour));
  web_set_code_page(pc::kCp437Glyphs.data(), static_cast<int>(pc::kCp437Glyphs.size()));
  for (const PagePicture& picture : pictures) {
    web_add_picture(picture.name.data(), static_cast<int>(picture.name.size()), picture.description.data(),
                    static_cast<int>(picture.description.size()));
    for (const std::string_view row : picture.rows)
      web_add_picture_row(reinterpret_cast<const std::uint8_t*>(row.data()), static_cast<int>(row.size()));
  }
}

void WebHost::Attach(const pc::HostView& screen) {
  screen_.emplace(screen);
  decoder_ = vt::KeyDecoder();  // each run starts with nothing half-typed
  gate_ = hosting::FrameGate();
}

// The canvas is the whole screen: no window to fit, no notice.
void WebHost::Present() {
  if (!screen_) return;
  const std::optional<hosting::Frame> frame = gate_.Take(*screen_, hosting::WindowSize{}, /*with_notice=*/false);
  if (!frame) return;
  const std::optional<hosting::ShownCursor>& cursor = frame->cursor;
  web_present(&frame->cells[0].character, cursor ? cursor->at.row : 0, cursor ? cursor->at.column : 0,
              cursor ? cursor->top_line : -1, cursor ? cursor->bottom_line : -1);
  if (frame->bells > 0) web_ring_bell(frame->bells);
}

// The page hands over one key's whole sequence at a time, so nothing is left for
// the Escape wait to settle: an Escape is the Escape key at once, and two keys in a
// row are never read as one (Escape then Down is not Alt+Down).
void WebHost::TakeKeys(pc::Keyboard& keyboard) {
  std::array<std::uint8_t, kLongestKey> bytes{};
  for (int size; (size = web_take_key(bytes.data(), static_cast<int>(bytes.size()))) > 0;) {
    for (int i = 0; i < size; ++i) decoder_.Feed(bytes[static_cast<std::size_t>(i)]);
    decoder_.Tick(vt::KeyDecoder::kSequenceWait);
    while (const auto event = decoder_.TakeEvent()) keyboard.Push(*event);
    // A page asks the decoder nothing, so no answer is due; a stray one is no key.
    while (decoder_.TakeReply()) continue;
  }
}

void WebHost::PumpKeys(pc::Keyboard& keyboard, Wait wait) {
  const hosting::KeyWait key_wait(wait, hosting::SteadyNow());
  if (key_wait.presents()) Present();
  for (;;) {
    TakeKeys(keyboard);  // a key the decoder drops is no key
    if (key_wait.over(hosting::SteadyNow(), keyboard.waiting() > 0)) return;
    web_wait_for_key(hosting::TimeoutMs(key_wait.until(std::nullopt), hosting::SteadyNow()));
  }
}

void WebHost::Finish() { Present(); }

void WebHost::AwaitRunAgain() { web_wait_to_run_again(); }

}  // namespace host
