// The info document the viewer shows: its 64 lines as the CP437 bytes the screen
// cells receive, fixed at build time.
#pragma once

#include <array>
#include <string_view>

namespace viewer {

inline constexpr int kDocumentLineCount = 64;

// The document's lines in slot order (index 0 = line 1), as CP437 bytes. Lines the
// document repeats are views of one stored text (the same data() pointer):
// 22/32/39/48/57, 25/35/42/51, 24/41, 33/49, 37/53, 61/64.
extern const std::array<std::string_view, kDocumentLineCount> kDocumentLines;

// Lines 1 to 10 are a picture, the team's tag; to a person who cannot see it, a short
// name and what it shows.
inline constexpr int kLogoLineCount = 10;
inline constexpr std::string_view kLogoName = "The tag QVX in tall block letters";
inline constexpr std::string_view kLogoDescription =
    "The document's heading: the letters Q, V and X in bright white blocks, narrow and tall, over ten "
    "lines, the Q's tail curling in under its bowl.";

}  // namespace viewer
