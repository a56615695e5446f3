/*
 * Turns the document, typed below as readable UTF-8, into a table of CP437 lines while the program
 * is compiled. Each literal passes through pc::Cp437 and then Line, which brings the differently
 * sized results to one type so that they can share the array kSource. ShareRepeatedLines then
 * builds the public table, whose views point into kSource, with equal lines pointing at one stored
 * copy. The position in the table is the line number less one, and the viewer scrolls by those
 * numbers. More than 64 entries do not compile, while fewer would leave default-made lines at the
 * end.
 */
#include "viewer/info_document.h"

#include <cstddef>

#include "pc/code_page_437.h"

namespace viewer {
namespace {

// Room for the longest line as UTF-8 source: 77 characters of up to 3 bytes each.
constexpr std::size_t kLineCapacity = 77 * 3 + 1;
using StoredLine = pc::Cp437Text<kLineCapacity>;

// A line's bytes in a slot of one fixed size, so that the whole document fits one table.
template <std::size_t N>
constexpr StoredLine Line(const pc::Cp437Text<N>& text) {
  // N is the room of the converted text's type, not the length of the text in it, so a literal is
  // judged by its capacity even when its characters would fit. The limit is 77 * 3 + 1 = 232. A
  // longer line needs a larger kLineCapacity, which widens all 64 slots.
  static_assert(N <= kLineCapacity, "document line too long");
  StoredLine line;
  // Cp437Text is a different type for every N, so a shorter text cannot simply be assigned to a
  // StoredLine and its bytes are copied one by one. Only the text.size bytes in use are taken; the
  // size is carried over separately, because the slot's fixed capacity says nothing about the
  // length of its line.
  for (std::size_t i = 0; i < text.size; ++i) line.bytes[i] = text.bytes[i];
  line.size = text.size;
  return line;
}

// The document as it reads on screen, line 1 first.
constexpr std::array<StoredLine, kDocumentLineCount> kSource = {
    // 1-10: Header logo: the team tag in block letters.
    Line(pc::Cp437(u8"                            ▄▄▄    ▄▄     ▄▄")),
    Line(pc::Cp437(u8"                          ▄█▀▀▀█▄  ██    ██ ▄▄    ▄▄")),
    Line(pc::Cp437(u8"                         ▐██   ██  ▐█▌   █▌ ▐█▌  ▐█▌")),
    Line(pc::Cp437(u8"                          ██   ██   ██  ▐█   ██  ██")),
    Line(pc::Cp437(u8"                          ██   ██   ▐█▌ ██   ▐█▌▐█▌▀")),
    Line(pc::Cp437(u8"                          ██   ██    ██▐█     ▐██▌")),
    Line(pc::Cp437(u8"                         ▐██ ▄ ██    ▐██▌     ▐██▌")),
    Line(pc::Cp437(u8"                         ▐██ ▀███▄    ██     ▐█▌▐█▌")),
    Line(pc::Cp437(u8"                          ▀█▄▄▄█▀█▄   ▀▀     ██  ██")),
    Line(pc::Cp437(u8"                                                ▀▀")),
    // 11-13: Title bar, the presents rule and the product line.
    Line(pc::Cp437(u8"   ┌┐─┬─∙─∙ ∙ H a l c y o n i d e · P r o g r a m m i n g · T e a m ∙ ∙──┬─┌┐")),
    Line(pc::Cp437(u8"   └┼────────────────────────[·P·R·E·S·E·N·T·S·]───────────────────────────┼┘")),
    Line(pc::Cp437(u8"   ├│─┘  Vellix-Cairn [QVX]                                              └─:┤")),
    // 14-22: Credits.
    Line(pc::Cp437(u8"   ├:────────────────────────═─══[ Credits ]══─═───────────────────────────:┤")),
    Line(pc::Cp437(u8"   │:                                                                      .│")),
    Line(pc::Cp437(u8"   │        Author<s>·········∙ -■·Zerko·························■-         │")),
    Line(pc::Cp437(u8"   │        Packaged by·······∙ -■·Zerko·························■-         │")),
    Line(pc::Cp437(u8"   │        Compiled with·····∙ -■·PPLC v2.oO····················■-         │")),
    Line(pc::Cp437(u8"   │.       Z.E.P.H. Version··∙ -■·v1.o1·························■-        .│")),
    Line(pc::Cp437(u8"   │        Release Date······∙ -■·[o3∙14∙1995] ·················■-        :│")),
    Line(pc::Cp437(u8"   │.       Beta Test Rating··∙ -■·[■■■■■■■■■·] ·················■-        :│")),
    Line(pc::Cp437(u8"   ├:─┐                                                                  ┌─│┤")),
    // 23-32: Release notes.
    Line(pc::Cp437(u8"   ┌┼─│────────────────────═─══[ Release Notes ]══─═─────────────────────│─┼┐")),
    Line(pc::Cp437(u8"   ├│─│─∙∙ ∙   ∙                                                    ∙ ∙∙─│─│┤")),
    Line(pc::Cp437(u8"   ├│─┘                                                                  └─:┤")),
    Line(pc::Cp437(u8"   │:   This is an update from the previous releases version, v1.o1.  It   :│")),
    Line(pc::Cp437(u8"   │:   includes 8 different prompts that SysOps can use.  Another major   .│")),
    Line(pc::Cp437(u8"   │    upgrade is the newer ZEPH version, from version 1.oO to v1.o1.      │")),
    Line(pc::Cp437(u8"   │.   Also, it is being released under the Halcyonide Programming Team,  ∙│")),
    Line(pc::Cp437(u8"   │    rather than KRYL.  No big deal, this one just runs smoother and    :│")),
    Line(pc::Cp437(u8"   │.   includes a few extra options that the old one was lacking.         :│")),
    Line(pc::Cp437(u8"   ├:─┐                                                                  ┌─│┤")),
    // 33-39: Beta testing.
    Line(pc::Cp437(u8"   ├┤─┼─∙∙ ∙   ∙                                                    ∙ ∙∙─┼─├┤")),
    Line(pc::Cp437(u8"   └┼───────────────────────═─══[ Beta Testing ]══─═───────────────────────┼┘")),
    Line(pc::Cp437(u8"   ├│─┘                                                                  └─:┤")),
    Line(pc::Cp437(u8"   │:              All PPE's are Beta Tested on PCBoard v15.1              .│")),
    Line(pc::Cp437(u8"   │:                                                                      ∙│")),
    Line(pc::Cp437(u8"   │.        Found a bug?  Leave Zerko a note at The Copper Anchor.        :│")),
    Line(pc::Cp437(u8"   ├:─┐                                                                  ┌─│┤")),
    // 40-48: Board sites.
    Line(pc::Cp437(u8"   ┌┼─│───────────────────═─══[ qVx Board Sites ]══─═────────────────────│─┼┐")),
    Line(pc::Cp437(u8"   ├│─│─∙∙ ∙   ∙                                                    ∙ ∙∙─│─│┤")),
    Line(pc::Cp437(u8"   ├│─┘                                                                  └─:┤")),
    Line(pc::Cp437(u8"   │:   [···The Copper Anchor···]                   [6o9]∙¿?¿∙¿??¿ WHQ     .│")),
    Line(pc::Cp437(u8"   │    [···Silent Waterwheel···]                   [7i2]∙KoR.VANE EHQ      │")),
    Line(pc::Cp437(u8"   │.   [·······················]                   [???]∙TOR∙MEKA WHQ     .│")),
    Line(pc::Cp437(u8"   │.   [·······················]                   [???]∙TOR∙MEKA MEM     :│")),
    Line(pc::Cp437(u8"   │.   [····Hollow Meridia·····]                   [8o5]∙XxX∙XxXX MEM     :│")),
    Line(pc::Cp437(u8"   ├:─┐                                                                  ┌─│┤")),
    // 49-57: Members.
    Line(pc::Cp437(u8"   ├┤─┼─∙∙ ∙   ∙                                                    ∙ ∙∙─┼─├┤")),
    Line(pc::Cp437(u8"   └┼───────────────────────═─══[ qVx Members ]══─═────────────────────────┼┘")),
    Line(pc::Cp437(u8"   ├│─┘                                                                  └─:┤")),
    Line(pc::Cp437(u8"   │:    [·Zerko·············] Main PPE Programmer/Routines                .│")),
    Line(pc::Cp437(u8"   │:                                                                      ∙│")),
    Line(pc::Cp437(u8"   │.    [·Morvat·Quell······] Main PPE Programmer/Routines/Fine Tuner     :│")),
    Line(pc::Cp437(u8"   │·                                                                      .│")),
    Line(pc::Cp437(u8"   │:    [·Tarn·Velo·········] Main PPE Programmer/Routines/Courier        :│")),
    Line(pc::Cp437(u8"   ├:─┐                                                                  ┌─│┤")),
    // 58-59: Bottom of the frame.
    Line(pc::Cp437(u8"   ┌┼──────────────────────────────────────────────────────────────────────┼┐")),
    Line(pc::Cp437(u8"   └┘─┴─∙∙ ∙   ∙                                                   -∙ ∙∙─┴─└┘")),
    // 60-64: Greetings, below the frame.
    Line(pc::Cp437(u8"")),
    Line(pc::Cp437(u8"  ───────────────────────────────────────────────────────────────────────────")),
    Line(pc::Cp437(u8"  Group Greets!:")),
    Line(pc::Cp437(u8"        Ombrix - Brume - Tazuun - Vyrr - Dravoq - Ixtel - Murnow - Selk")),
    Line(pc::Cp437(u8"  ───────────────────────────────────────────────────────────────────────────")),
};

// Each line views the first stored line with the same text, so the rows the frame
// repeats between its sections are one text however often they appear.
constexpr std::array<std::string_view, kDocumentLineCount> ShareRepeatedLines() {
  std::array<std::string_view, kDocumentLineCount> lines{};
  // Every line is looked up from the start of the table, which takes at most 1 + 2 + ... + 64 =
  // 2080 comparisons. They cost nothing at run time, because the result initialises a constexpr
  // table.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The search needs no bounds check: line i equals itself, so it stops at i at the latest.
    // Starting from 0 makes the lowest index win, which gives all copies of a line the same
    // target. The comparison covers length and bytes, so frame rows that differ in a single dot or
    // colon stay separate texts.
    std::size_t first = 0;
    while (kSource[first].view() != kSource[i].view()) ++first;
    lines[i] = kSource[first].view();
  }
  return lines;
}

}  // namespace

// A constexpr variable at namespace scope has internal linkage unless it was declared extern
// before, so the header must stay included above for other sources to link to this table. Being a
// compile-time constant, it is also ready before any dynamic initialisation runs, whatever the
// order of the source files.
constexpr std::array<std::string_view, kDocumentLineCount> kDocumentLines = ShareRepeatedLines();

}  // namespace viewer
