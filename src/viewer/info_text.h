// The document store the viewer reads: 1000 slots of byte strings, all empty when
// made, the document's lines in slots 1 onwards. Made on entry to the viewer, its
// memory given back when the viewer returns.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "pc/dos.h"

namespace viewer {

class InfoText {
 public:
  static constexpr int kSlots = 1000;

  // Takes room for the slots from DOS ("Out of memory" when there is none), then puts
  // line i of `lines` into slot i + 1. The lines must outlive the store.
  InfoText(pc::Dos& dos, std::span<const std::string_view> lines);
  ~InfoText();
  InfoText(const InfoText&) = delete;
  InfoText& operator=(const InfoText&) = delete;

  // The text in a slot; empty for slots never assigned and for numbers past the store.
  std::string_view operator[](int slot) const;

 private:
  static constexpr std::size_t kBytesPerSlot = 4;  // a length and a pointer to shared text

  pc::Dos& dos_;
  std::array<std::string_view, kSlots> slots_{};  // views into the constant document text
};

}  // namespace viewer
