// Turns a picture held as a map of half-cell pixels into console bytes: each cell
// becomes "█", "▀", "▄", a space or a text character, with an SGR sequence only where
// the rendition must change, always the shortest one from the rendition in force,
// and a cursor-forward sequence over cells the picture leaves unwritten.
#pragma once

#include <array>
#include <cstddef>
#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "screens/rendition.h"

namespace screens {

inline constexpr char kFullBlock = '\xDB';
inline constexpr char kUpperHalfBlock = '\xDF';
inline constexpr char kLowerHalfBlock = '\xDC';
inline constexpr char kUnwritten = ' ';  // in a pixel map: the cell is passed over

// What one character of a pixel map stands for.
struct Ink {
  char symbol = 0;
  int colour = 0;      // PC text colour 0..15
  bool text = false;   // a text cell: the symbol itself is drawn, both pixels carry it
  bool blank = false;  // a space, which shows only the black background, in both pixels
};

// A row of a picture as its characters show, for a reader of the screen's text: the
// glyph bytes of the entries that draw it, each cursor forward over cells the clear
// left blank, which stay spaces. The SGR and the other sequences show nothing. Only
// what the pictures' writes hold is understood: a picture drawn another way fails to
// compile.
struct ShownRow {
  static constexpr std::size_t kColumns = 80;
  std::array<char, kColumns> glyphs{};
  std::size_t size = 0;    // columns up to the last one written
  std::size_t column = 0;  // where the next glyph goes

  constexpr ShownRow() { glyphs.fill(' '); }

  constexpr void Add(std::string_view entry) {
    for (std::size_t at = 0; at < entry.size(); ++at) {
      if (entry[at] != '\x1b') {
        Put(entry[at]);
        continue;
      }
      if (++at == entry.size() || entry[at] != '[') throw "an escape that is no CSI";
      std::size_t count = 0;
      while (++at < entry.size() && ((entry[at] >= '0' && entry[at] <= '9') || entry[at] == ';' || entry[at] == '?'))
        count = entry[at] >= '0' && entry[at] <= '9' ? count * 10 + static_cast<std::size_t>(entry[at] - '0') : 0;
      if (at == entry.size()) throw "a sequence cut off";
      const std::size_t moved = count == 0 ? 1 : count;
      switch (entry[at]) {
        case 'C':  // cursor forward
          column = std::min(column + moved, kColumns);
          break;
        case 'D':  // cursor back
          column -= std::min(column, moved);
          break;
        case 'm':  // rendition
        case 'h':  // line wrap on
        case 'J':  // clear
          break;
        default:
          throw "a sequence a picture row does not hold";
      }
    }
  }
  constexpr std::string_view view() const { return {glyphs.data(), size}; }

 private:
  constexpr void Put(char glyph) {
    if (column == kColumns) throw "a picture row wider than the screen";
    glyphs[column++] = glyph;
    size = std::max(size, column);
  }
};

// Bytes of several console writes, in one buffer; entry i is [ends[i-1], ends[i]).
template <std::size_t Capacity, std::size_t Entries>
struct ArtBytes {
  std::array<char, Capacity> bytes{};
  std::size_t size = 0;
  std::array<std::size_t, Entries> ends{};
  std::size_t entries = 0;

  constexpr void Append(char byte) {
    if (size == Capacity) throw "picture bytes over capacity";
    bytes[size++] = byte;
  }
  constexpr void Append(std::string_view text) {
    for (char byte : text) Append(byte);
  }
  constexpr void EndEntry() {
    if (entries == Entries) throw "more entries than the table holds";
    ends[entries++] = size;
  }
  constexpr std::string_view Entry(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends[i - 1];
    return {bytes.data() + begin, ends[i] - begin};
  }
};

// The entries as views into the buffer.
template <std::size_t Capacity, std::size_t Entries>
constexpr std::array<std::string_view, Entries> EntryViews(const ArtBytes<Capacity, Entries>& art) {
  if (art.entries != Entries) throw "entry table not filled";
  std::array<std::string_view, Entries> views{};
  for (std::size_t i = 0; i < Entries; ++i) views[i] = art.Entry(i);
  return views;
}

// A cell as a glyph and what it needs of the rendition.
struct CellChoice {
  char glyph = 0;
  RenditionNeed need;
};

// Writes a picture into `Bytes` (an ArtBytes) and keeps track of the console
// driver's rendition as the bytes will leave it.
template <typename Bytes, std::size_t LegendSize>
class ArtWriter {
 public:
  constexpr ArtWriter(Bytes& out, const std::array<Ink, LegendSize>& legend) : out_(out), legend_(legend) {}

  // Bytes that leave the rendition as it is.
  constexpr void Write(std::string_view bytes) { out_.Append(bytes); }
  constexpr void EndEntry() { out_.EndEntry(); }
  // ESC "[0m": from here on the rendition is known.
  constexpr void Reset() {
    out_.Append("\x1b[0m");
    rendition_ = Rendition{};
  }
  // The shortest SGR that meets `need`, or none when the rendition already does.
  constexpr void Meet(const RenditionNeed& need) {
    const SgrStep step = ShortestSgr(rendition_, need);
    if (step.needed) {
      out_.Append("\x1b[");
      out_.Append(step.parameters.view());
      out_.Append('m');
    }
    rendition_ = step.after;
  }

  // Cells [from, to) of the cell row drawn by pixel rows `top` and `bottom`. Unwritten
  // cells before the first written one, and between written ones, become one cursor
  // forward each (`skip_before` more columns in front); those at the end are left out
  // when `row_ends`.
  constexpr void Cells(std::string_view top, std::string_view bottom, std::size_t from, std::size_t to,
                       int skip_before = 0, bool row_ends = true) {
    int skipped = skip_before;
    for (std::size_t column = from; column < to; ++column) {
      const char upper = PixelAt(top, column);
      const char lower = PixelAt(bottom, column);
      if ((upper == kUnwritten) != (lower == kUnwritten)) throw "a cell half written";
      if (upper == kUnwritten) {
        ++skipped;
        continue;
      }
      CursorForward(std::exchange(skipped, 0));
      const CellChoice cell = Choose(upper, lower);
      Meet(cell.need);
      out_.Append(cell.glyph);
    }
    if (!row_ends) CursorForward(skipped);
  }

 private:
  static constexpr char PixelAt(std::string_view line, std::size_t column) {
    return column < line.size() ? line[column] : kUnwritten;
  }

  // "\x1b[" n "C"; nothing for no columns.
  constexpr void CursorForward(int columns) {
    if (columns == 0) return;
    if (columns < 0 || columns > 99) throw "cursor-forward count out of range";
    SgrParameters count;
    count.Add(columns);
    out_.Append("\x1b[");
    out_.Append(count.view());
    out_.Append('C');
  }

  constexpr Ink Lookup(char symbol) const {
    for (const Ink& ink : legend_)
      if (ink.symbol == symbol) return ink;
    throw "a pixel map character without a legend entry";
  }

  // The cheapest of the ways to show the two pixels, from the rendition in force.
  constexpr CellChoice Choose(char upper, char lower) const {
    std::array<CellChoice, 2> choices{};
    std::size_t count = 0;
    const Ink top = Lookup(upper);
    const Ink bottom = Lookup(lower);
    if (top.blank || bottom.blank) {
      if (upper != lower) throw "a space fills both pixels of its cell";
      choices[count++] = {' ', {std::nullopt, std::nullopt, kAnsiBlack}};
    } else if (top.text || bottom.text) {
      if (upper != lower) throw "a text cell needs its symbol in both pixels";
      choices[count++] = {upper, ShowingColour(top.colour, 0)};
    } else if (top.colour == bottom.colour) {
      choices[count++] = {kFullBlock, ShowingColour(top.colour, 0)};
    } else {
      if (bottom.colour < 8) choices[count++] = {kUpperHalfBlock, ShowingColour(top.colour, bottom.colour)};
      if (top.colour < 8) choices[count++] = {kLowerHalfBlock, ShowingColour(bottom.colour, top.colour)};
      if (count == 0) throw "two bright pixels cannot share a cell";
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < count; ++i)
      if (Cost(choices[i].need) < Cost(choices[best].need)) best = i;
    return choices[best];
  }

  // Bytes of the SGR the cell would need.
  constexpr std::size_t Cost(const RenditionNeed& need) const {
    const SgrStep step = ShortestSgr(rendition_, need);
    return step.needed ? step.parameters.size + 3 : 0;
  }

  Bytes& out_;
  std::array<Ink, LegendSize> legend_;
  std::optional<Rendition> rendition_;  // nullopt: whatever came before the picture
};

}  // namespace screens
