/*
 * Keeps the viewer's lines as views in numbered slots, against a DOS reservation of 1000 * 4 =
 * 4000 bytes.
 */
#include "viewer/info_text.h"

#include "console/program_exit.h"

namespace viewer {

namespace {
constexpr console::Module kModule = console::module::kInfoText;
}  // namespace

InfoText::InfoText(pc::Dos& dos, std::span<const std::string_view> lines) : dos_(dos) {
  if (!dos_.Allocate(kSlots * kBytesPerSlot)) console::Fail(console::ErrorNumber::kOutOfMemory, kModule);
  // Slot 0 stays empty so that slot numbers equal line numbers; lines beyond slot 999 are dropped.
  for (std::size_t i = 0; i < lines.size() && i + 1 < kSlots; ++i) slots_[i + 1] = lines[i];
}

InfoText::~InfoText() { dos_.Free(kSlots * kBytesPerSlot); }

std::string_view InfoText::operator[](int slot) const {
  if (slot < 0 || slot >= kSlots) return {};
  return slots_[slot];
}

}  // namespace viewer
