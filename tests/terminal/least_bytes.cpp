#include "least_bytes.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "hosting/glyphs.h"
#include "vt/cursor_motion.h"
#include "vt/terminal_pen.h"

namespace vt_test {

namespace {

using vt::Look;
using vt::Looks;
using vt::PenNeed;

constexpr int kColumns = pc::Video::kColumns;
constexpr int kRows = pc::Video::kRows;
constexpr int kCells = kColumns * kRows;
constexpr int kRowNodes = kColumns + 1;  // a node a cell, and the row's end past its last one
constexpr int kNodes = kRows * kRowNodes;
constexpr int kInfinity = std::numeric_limits<int>::max() / 4;
// A jump may end this many cells short of the next cell to draw, the cells between
// written again.
constexpr int kShortOfNext = 8;
// Sweeps are tried for pens that draw this many cells at least, and every order of
// the first kOrderedPens of them.
constexpr int kCellsForASweep = 4;
constexpr std::size_t kMostSweeps = 10;
constexpr std::size_t kOrderedPens = 5;
constexpr std::uint8_t kRest = 0xFF;  // the stage that draws every cell still to draw
// Of the starts, the ones whose bytes and cells left to draw are fewest are drawn.
constexpr std::size_t kStartsDrawn = 6;

std::string_view Glyph(std::uint8_t character) { return hosting::kUtf8Glyphs[character].view(); }
int GlyphBytes(std::uint8_t character) { return static_cast<int>(Glyph(character).size()); }
int Bytes(const std::string& text) { return static_cast<int>(text.size()); }
// The length of CSI `count` and a final byte, for every count a row can need.
int CsiBytes(int count) {
  static const std::array<int, kColumns + 1> bytes = [] {
    std::array<int, kColumns + 1> table{};
    for (int n = 1; n <= kColumns; ++n) table[static_cast<std::size_t>(n)] = Bytes(vt::Csi(n, 'X'));
    return table;
  }();
  return bytes[static_cast<std::size_t>(count)];
}

pc::Position CursorOfNode(int node) {
  const int column = node % kRowNodes;
  return {node / kRowNodes, column == kColumns ? vt::kPastEdge : column};
}
int NodeOfCell(int at) { return at / kColumns * kRowNodes + at % kColumns; }
// The first cell a node has not dealt with yet.
int CellOfNode(int node) { return node / kRowNodes * kColumns + std::min(node % kRowNodes, kColumns); }

// The pens the search considers: every colour some cell asks for (a scroll may
// leave any cell to draw), and the pen it starts with. A state is an index into them;
// the last one is a pen not known.
class Pens {
 public:
  Pens(vt::ColourMode mode, const vt::Cells& cells, const std::optional<KnownPen>& start) : mode_(mode) {
    std::array<bool, 16> foregrounds{};
    std::array<bool, 8> backgrounds{};
    for (const pc::Cell& cell : cells) {
      const PenNeed need = vt::NeedOf(cell);
      if (need.parts & vt::kForegroundPart) foregrounds[need.attribute & 0x0F] = true;
      if (need.parts & vt::kBackgroundPart) backgrounds[static_cast<std::size_t>(hosting::Background(need.attribute))] = true;
    }
    for (int colour = 0; colour < 16; ++colour)
      if (foregrounds[static_cast<std::size_t>(colour)] || (start && start->foreground == colour)) foreground_.push_back(colour);
    for (int colour = 0; colour < 8; ++colour)
      if (backgrounds[static_cast<std::size_t>(colour)] || (start && start->background == colour)) background_.push_back(colour);
    // What SGR 0, or a first change from a pen not known, leaves in the parts not set.
    foreground_.push_back(-1);
    background_.push_back(-1);
    unknown_ = static_cast<int>(foreground_.size() * background_.size() * 2);
    start_ = start ? StateOf(*start).value_or(unknown_) : unknown_;
    BuildCosts();
  }

  int count() const { return unknown_; }  // the known ones
  int unknown() const { return unknown_; }
  int start() const { return start_; }
  KnownPen PenOf(int state) const {
    const int blink = state % 2;
    const int rest = state / 2;
    return {foreground_[static_cast<std::size_t>(rest / static_cast<int>(background_.size()))],
            background_[static_cast<std::size_t>(rest % static_cast<int>(background_.size()))], blink != 0};
  }
  std::optional<int> StateOf(const KnownPen& pen) const {
    const auto f = std::find(foreground_.begin(), foreground_.end(), pen.foreground);
    const auto b = std::find(background_.begin(), background_.end(), pen.background);
    if (f == foreground_.end() || b == background_.end()) return std::nullopt;
    return static_cast<int>(((f - foreground_.begin()) * static_cast<std::ptrdiff_t>(background_.size()) + (b - background_.begin())) * 2 +
                            (pen.blink ? 1 : 0));
  }
  bool Draws(int state, PenNeed need) const {
    if (state == unknown_) return false;
    const KnownPen pen = PenOf(state);
    if ((need.parts & vt::kForegroundPart) && pen.foreground != (need.attribute & 0x0F)) return false;
    if ((need.parts & vt::kBackgroundPart) && pen.background != hosting::Background(need.attribute)) return false;
    if ((need.parts & vt::kBlinkPart) && pen.blink != ((need.attribute & 0x80) != 0)) return false;
    return true;
  }
  int Background(int state) const { return state == unknown_ ? -1 : PenOf(state).background; }
  // The state with the parts in `parts` (a mask) taken from state 0, the rest from
  // `state`: one state stands for all that differ only there.
  int Class(int state, std::uint8_t parts) const { return class_[static_cast<std::size_t>(state * 8 + parts)]; }
  // What changing the parts `parts` to those of `to` costs, from any pen whose parts
  // there differ; from a pen not known, what setting every part of `to` costs.
  int ChangeCost(std::uint8_t parts, int to) const { return change_cost_[static_cast<std::size_t>(to * 8 + parts)]; }
  int FromUnknownCost(int to) const { return from_unknown_[static_cast<std::size_t>(to)]; }
  std::string Change(int from, int to) const {
    vt::TerminalPen pen = PenIn(from);
    std::string out;
    pen.Select(NeedTo(to, from), out);
    return out;
  }
  // The state a pen is in after the SGR that selects `need` from `state`.
  int After(int state, PenNeed need) const {
    KnownPen pen = state == unknown_ ? KnownPen{} : PenOf(state);
    if (need.parts & vt::kForegroundPart) pen.foreground = need.attribute & 0x0F;
    if (need.parts & vt::kBackgroundPart) pen.background = hosting::Background(need.attribute);
    if (need.parts & vt::kBlinkPart) pen.blink = (need.attribute & 0x80) != 0;
    return StateOf(pen).value_or(unknown_);
  }
  std::string Select(int from, PenNeed need) const {
    vt::TerminalPen pen = PenIn(from);
    std::string out;
    pen.Select(need, out);
    return out;
  }
  // A pen of the core's in the state.
  vt::TerminalPen PenIn(int state) const {
    vt::TerminalPen pen(mode_);
    if (state == unknown_) return pen;
    std::string ignored;
    pen.Reset(ignored);
    pen.Select(NeedTo(state, unknown_), ignored);
    return pen;
  }

 private:
  // The need that sets the parts of `to` that differ from `from` (every known part
  // of `to` from a pen not known).
  PenNeed NeedTo(int to, int from) const {
    const KnownPen b = PenOf(to);
    const std::optional<KnownPen> a = from == unknown_ ? std::nullopt : std::optional<KnownPen>(PenOf(from));
    std::uint8_t parts = 0;
    if (b.foreground >= 0 && (!a || a->foreground != b.foreground)) parts |= vt::kForegroundPart;
    if (b.background >= 0 && (!a || a->background != b.background)) parts |= vt::kBackgroundPart;
    if (!a || a->blink != b.blink) parts |= vt::kBlinkPart;
    return {static_cast<std::uint8_t>((std::max(b.foreground, 0) | std::max(b.background, 0) << 4 | (b.blink ? 0x80 : 0)) &
                                      vt::AttributeBits(parts)),
            parts};
  }
  void BuildCosts() {
    class_.resize(static_cast<std::size_t>(unknown_ * 8));
    for (int state = 0; state < unknown_; ++state)
      for (std::uint8_t parts = 0; parts < 8; ++parts) {
        const KnownPen a = PenOf(state);
        const KnownPen b = PenOf(0);
        class_[static_cast<std::size_t>(state * 8 + parts)] =
            *StateOf({parts & vt::kForegroundPart ? b.foreground : a.foreground,
                      parts & vt::kBackgroundPart ? b.background : a.background, parts & vt::kBlinkPart ? b.blink : a.blink});
      }
    change_cost_.assign(static_cast<std::size_t>(unknown_ * 8), kInfinity);
    from_unknown_.assign(static_cast<std::size_t>(unknown_), kInfinity);
    for (int to = 0; to < unknown_; ++to) {
      from_unknown_[static_cast<std::size_t>(to)] = Bytes(Change(unknown_, to));
      const KnownPen b = PenOf(to);
      for (std::uint8_t parts = 1; parts < 8; ++parts) {
        if (((parts & vt::kForegroundPart) && b.foreground < 0) || ((parts & vt::kBackgroundPart) && b.background < 0)) continue;
        KnownPen other = b;  // differs in `parts`
        if (parts & vt::kForegroundPart) other.foreground = b.foreground == 0 ? 1 : 0;
        if (parts & vt::kBackgroundPart) other.background = b.background == 0 ? 1 : 0;
        if (parts & vt::kBlinkPart) other.blink = !b.blink;
        vt::TerminalPen pen(mode_);
        std::string out;
        pen.Reset(out);
        pen.Select(PenNeed{static_cast<std::uint8_t>(std::max(other.foreground, 0) | std::max(other.background, 0) << 4 |
                                                     (other.blink ? 0x80 : 0)),
                           vt::kEveryPart},
                   out);
        out.clear();
        pen.Select(PenNeed{static_cast<std::uint8_t>(((b.foreground & 0x0F) | (b.background & 0x07) << 4 | (b.blink ? 0x80 : 0)) &
                                                     vt::AttributeBits(parts)),
                           parts},
                   out);
        change_cost_[static_cast<std::size_t>(to * 8 + parts)] = Bytes(out);
      }
    }
  }

  vt::ColourMode mode_;
  std::vector<int> foreground_;  // -1: the terminal's own
  std::vector<int> background_;
  int unknown_ = 0;
  int start_ = 0;
  std::vector<int> change_cost_;   // by state * 8 + parts
  std::vector<int> class_;         // by state * 8 + parts
  std::vector<int> from_unknown_;  // by state
};

// The terminal as the search has it so far.
struct Progress {
  Looks shown{};
  int pen = 0;                         // a state of Pens
  std::optional<pc::Position> cursor;  // nullopt: not known
  std::string bytes;
};

// One drawing of what is still due, as a shortest path over the cursor's place (a
// node a cell, and one past each row's end, all dealt with before it) and the pen.
// A stage of one pen sweeps with it; one of any pen may change it anywhere.
class Stage {
 public:
  Stage(const Ways& ways, const Pens& pens, const vt::Cells& wanted, const Looks& looks,
        const std::array<std::uint8_t, kCells>& owner, std::uint8_t stage, std::optional<pc::Position> end_cursor)
      : ways_(ways), pens_(pens), wanted_(wanted), looks_(looks), owner_(owner), stage_(stage), end_cursor_(end_cursor) {}

  void Run(Progress& progress, bool any_pen);

 private:
  static constexpr int kStartNode = kNodes;  // the cursor where the stage finds it
  enum class Kind : std::uint8_t { kNone, kStart, kPen, kDraw, kRepeat, kJump, kEraseJump, kLineJump };
  struct Step {
    int node = -1;  // where it came from
    int state = -1;
    Kind kind = Kind::kNone;
    int count = 0;  // cells repeated or erased
  };
  struct End {
    int cost = kInfinity;
    int node = -1;
    int state = -1;
    Kind kind = Kind::kNone;  // kNone: at the node; else the erase done there last
    int count = 0;
  };

  bool Due(int at) const { return shown_[at] != looks_[at] && owner_[at] <= stage_; }
  bool Scratch(int at) const { return shown_[at] != looks_[at] && owner_[at] > stage_; }
  bool TakesGlyph(int at, std::uint8_t character, int state) const {
    return Scratch(at) || (wanted_[at].character == character && pens_.Draws(ids_[state], vt::NeedOf(wanted_[at])));
  }
  bool TakesBlank(int at, int background) const { return Scratch(at) || looks_[at] == vt::BlankLook(background); }
  std::size_t Slot(int node, int state) const { return static_cast<std::size_t>(node * static_cast<int>(ids_.size()) + state); }
  std::optional<pc::Position> CursorAt(int node) const {
    return node == kStartNode ? start_cursor_ : std::optional<pc::Position>(CursorOfNode(node));
  }
  struct Jump {
    int node = 0;  // kEnd: the stage is over
    int cost = 0;
  };
  static constexpr int kEnd = -1;
  void Relax(int node, int state, int cost, Step step);
  const std::vector<Jump>& JumpsFrom(int from_node, int first);
  void Follow(const std::vector<Jump>& jumps, int state, int cost, Step step);
  void Transitions(int node);
  void ChangePens(int node);
  void Replay(Progress& progress) const;
  void Mark(int from, int count, Progress& progress) const;

  const Ways& ways_;
  const Pens& pens_;
  const vt::Cells& wanted_;
  const Looks& looks_;
  const std::array<std::uint8_t, kCells>& owner_;
  const std::uint8_t stage_;
  const std::optional<pc::Position> end_cursor_;
  Looks shown_{};
  std::array<int, kCells + 1> next_due_{};  // the first due cell at or after each; kCells: none
  std::vector<int> ids_;                    // the pen states this stage may draw in
  std::optional<pc::Position> start_cursor_;
  // What each node and state has cost so far and how it was reached: kept from stage
  // to stage, a node's part set anew when a stage first reaches it.
  struct Paths {
    std::vector<int> cost;
    std::vector<Step> step;
    std::vector<int> reached_in;  // by node: the stage that reached it last
    int stage = 0;
  };
  static Paths& SharedPaths() {
    thread_local Paths paths;
    return paths;
  }
  bool Reached(int node) const { return paths_.reached_in[static_cast<std::size_t>(node)] == paths_.stage; }

  Paths& paths_ = SharedPaths();
  std::unordered_map<int, std::vector<Jump>> jumps_;  // by from_node * (kCells + 1) + first
  End end_;
};

void Stage::Relax(int node, int state, int cost, Step step) {
  if (node == kStartNode) return;
  if (!Reached(node)) {
    std::fill_n(paths_.cost.begin() + static_cast<std::ptrdiff_t>(Slot(node, 0)), ids_.size(), kInfinity);
    paths_.reached_in[static_cast<std::size_t>(node)] = paths_.stage;
  }
  if (cost >= paths_.cost[Slot(node, state)]) return;
  paths_.cost[Slot(node, state)] = cost;
  paths_.step[Slot(node, state)] = step;
}

// The jumps from a cursor at `from_node` to the next cell due at or after cell
// `first`, or to a few cells short of it to write them again on the way, with what
// each move costs; where none is due any more, the end, at what the last move costs.
const std::vector<Stage::Jump>& Stage::JumpsFrom(int from_node, int first) {
  const auto [found, added] = jumps_.try_emplace(from_node * (kCells + 1) + first);
  std::vector<Jump>& jumps = found->second;
  if (!added) return jumps;
  const std::optional<pc::Position> from = CursorAt(from_node);
  const int due = next_due_[static_cast<std::size_t>(first)];
  if (due == kCells) {
    jumps.push_back({kEnd, end_cursor_ ? Bytes(vt::CursorMove(from, *end_cursor_)) : 0});
    return jumps;
  }
  const int row_start = due / kColumns * kColumns;
  for (int target = std::max({first, row_start, due - kShortOfNext}); target <= due; ++target) {
    const pc::Position to{target / kColumns, target % kColumns};
    if (from != to) jumps.push_back({NodeOfCell(target), Bytes(vt::CursorMove(from, to))});
  }
  return jumps;
}

void Stage::Follow(const std::vector<Jump>& jumps, int state, int cost, Step step) {
  for (const Jump& jump : jumps) {
    if (jump.node != kEnd) {
      Relax(jump.node, state, cost + jump.cost, step);
    } else if (cost + jump.cost < end_.cost) {
      end_ = {cost + jump.cost, step.node, state, step.kind == Kind::kJump ? Kind::kNone : step.kind, step.count};
    }
  }
}

void Stage::Transitions(int node) {
  const int cell = CellOfNode(node);
  const std::vector<Jump>& jumps = JumpsFrom(node, cell);
  const bool past_end = node % kRowNodes == kColumns;
  const std::uint8_t character = wanted_[static_cast<std::size_t>(cell % kCells)].character;
  const int row_end = (cell / kColumns + 1) * kColumns;
  for (int state = 0; state < static_cast<int>(ids_.size()); ++state) {
    const int cost = paths_.cost[Slot(node, state)];
    if (cost >= kInfinity) continue;
    Follow(jumps, state, cost, {node, state, Kind::kJump, 0});
    if (past_end) continue;
    if (TakesGlyph(cell, character, state)) {
      Relax(node + 1, state, cost + GlyphBytes(character), {node, state, Kind::kDraw, 0});
      if (ways_.repeat) {
        for (int next = cell + 1; next < row_end && TakesGlyph(next, character, state); ++next) {
          if (!Due(next) && next + 1 < row_end) continue;
          const int count = next - cell;
          Relax(node + 1 + count, state, cost + GlyphBytes(character) + CsiBytes(count), {node, state, Kind::kRepeat, count});
        }
      }
    }
    const int background = pens_.Background(ids_[static_cast<std::size_t>(state)]);
    if (!ways_.background_erase || background < 0 || !TakesBlank(cell, background)) continue;
    int end = cell;
    bool any_due = false;
    for (; end < row_end && TakesBlank(end, background); ++end) any_due = any_due || Due(end);
    if (!any_due) continue;
    const int count = end - cell;
    const std::vector<Jump>& after_erase = JumpsFrom(node, end);
    Follow(after_erase, state, cost + CsiBytes(count), {node, state, Kind::kEraseJump, count});
    if (end == row_end) Follow(after_erase, state, cost + 3, {node, state, Kind::kLineJump, count});
  }
}

// Any pen from any other at this node, at what the change costs: for each set of
// parts changed, the cheapest state that agrees with the target on the others.
void Stage::ChangePens(int node) {
  const int known = pens_.count();
  std::vector<int> best(static_cast<std::size_t>(known));
  std::vector<int> from(static_cast<std::size_t>(known));
  for (std::uint8_t parts = 1; parts < 8; ++parts) {
    std::fill(best.begin(), best.end(), kInfinity);
    for (int state = 0; state < known; ++state) {
      const auto representative = static_cast<std::size_t>(pens_.Class(state, parts));
      if (paths_.cost[Slot(node, state)] < best[representative]) {
        best[representative] = paths_.cost[Slot(node, state)];
        from[representative] = state;
      }
    }
    for (int to = 0; to < known; ++to) {
      const auto representative = static_cast<std::size_t>(pens_.Class(to, parts));
      const int change = pens_.ChangeCost(parts, to);
      if (best[representative] >= kInfinity || change >= kInfinity || from[representative] == to) continue;
      Relax(node, to, best[representative] + change, {node, from[representative], Kind::kPen, 0});
    }
  }
  const int unknown = pens_.unknown();
  if (paths_.cost[Slot(node, unknown)] < kInfinity)
    for (int to = 0; to < known; ++to)
      Relax(node, to, paths_.cost[Slot(node, unknown)] + pens_.FromUnknownCost(to), {node, unknown, Kind::kPen, 0});
}

void Stage::Run(Progress& progress, bool any_pen) {
  shown_ = progress.shown;
  start_cursor_ = progress.cursor;
  next_due_[kCells] = kCells;
  for (int at = kCells - 1; at >= 0; --at) {
    const auto cell = static_cast<std::size_t>(at);
    next_due_[cell] = Due(at) ? at : next_due_[cell + 1];
  }
  if (next_due_[0] == kCells) {
    if (end_cursor_) progress.bytes += vt::CursorMove(progress.cursor, *end_cursor_);
    if (end_cursor_) progress.cursor = end_cursor_;
    return;
  }
  ids_.clear();
  if (any_pen) {
    ids_.resize(static_cast<std::size_t>(pens_.count() + 1));
    std::iota(ids_.begin(), ids_.end(), 0);
  } else {
    ids_.push_back(progress.pen);
  }
  const int start = any_pen ? progress.pen : 0;
  if (paths_.cost.size() < Slot(kNodes, 0)) {
    paths_.cost.resize(Slot(kNodes, 0));
    paths_.step.resize(Slot(kNodes, 0));
  }
  paths_.reached_in.resize(kNodes, -1);
  ++paths_.stage;
  end_ = End{};
  if (start_cursor_) {  // already at a cell, nothing due before it
    const int node = start_cursor_->column == vt::kPastEdge ? start_cursor_->row * kRowNodes + kColumns
                                                            : start_cursor_->row * kRowNodes + start_cursor_->column;
    if (next_due_[0] >= CellOfNode(node)) Relax(node, start, 0, {kStartNode, start, Kind::kStart, 0});
  }
  Follow(JumpsFrom(kStartNode, 0), start, 0, {kStartNode, start, Kind::kJump, 0});
  for (int node = 0; node < kNodes; ++node) {
    if (!Reached(node)) continue;
    if (any_pen) ChangePens(node);
    Transitions(node);
  }
  Replay(progress);
}

void Stage::Mark(int from, int count, Progress& progress) const {
  for (int at = from; at < from + count; ++at) {
    const auto cell = static_cast<std::size_t>(at);
    progress.shown[cell] = Scratch(at) ? vt::TerminalView::kUnknown : looks_[cell];
  }
}

void Stage::Replay(Progress& progress) const {
  if (end_.node < 0) throw std::logic_error("least bytes: no way found to draw a cell");
  std::vector<std::pair<int, int>> chain;  // (node, state), from the end back
  for (int node = end_.node, state = end_.state; node != kStartNode;) {
    chain.emplace_back(node, state);
    const Step& step = paths_.step[Slot(node, state)];
    node = step.node;
    state = step.state;
  }
  std::reverse(chain.begin(), chain.end());
  for (const auto& [node, state] : chain) {
    const Step& step = paths_.step[Slot(node, state)];
    const int cell = step.node == kStartNode ? 0 : CellOfNode(step.node);
    const std::uint8_t character = wanted_[static_cast<std::size_t>(cell)].character;
    switch (step.kind) {
      case Kind::kPen:
        progress.bytes += pens_.Change(ids_[static_cast<std::size_t>(step.state)], ids_[static_cast<std::size_t>(state)]);
        break;
      case Kind::kDraw:
        progress.bytes += Glyph(character);
        Mark(cell, 1, progress);
        break;
      case Kind::kRepeat:
        progress.bytes += std::string(Glyph(character)) + vt::Csi(step.count, 'b');
        Mark(cell, step.count + 1, progress);
        break;
      case Kind::kEraseJump:
      case Kind::kLineJump:
        progress.bytes += step.kind == Kind::kLineJump ? std::string("\x1b[K") : vt::Csi(step.count, 'X');
        Mark(cell, step.count, progress);
        [[fallthrough]];
      case Kind::kJump:
        progress.bytes += vt::CursorMove(CursorAt(step.node), CursorOfNode(node));
        break;
      case Kind::kStart:
      case Kind::kNone:
        break;
    }
  }
  if (end_.kind == Kind::kEraseJump || end_.kind == Kind::kLineJump) {
    progress.bytes += end_.kind == Kind::kLineJump ? std::string("\x1b[K") : vt::Csi(end_.count, 'X');
    Mark(CellOfNode(end_.node), end_.count, progress);
  }
  progress.cursor = CursorAt(end_.node);
  if (end_cursor_) {
    progress.bytes += vt::CursorMove(progress.cursor, *end_cursor_);
    progress.cursor = end_cursor_;
  }
  progress.pen = ids_[static_cast<std::size_t>(end_.state)];
}

class Search {
 public:
  Search(const Ways& ways, const Before& before, const After& after)
      : ways_(ways), after_(after), looks_(LooksOf(after.cells)), pens_(ways.colours, after.cells, before.pen) {}

  std::vector<Progress> Starts(const Before& before) const;
  void Draw(Progress& progress, Effort effort) const;
  std::size_t Estimate(const Progress& start) const;

 private:
  std::vector<std::uint8_t> SweepPens(const Progress& progress) const;
  void Sweeps(Progress& progress, const std::vector<std::uint8_t>& order) const;
  void Clear(Progress& start, int background) const;
  void AddScrolls(const Progress& base, std::vector<Progress>& starts) const;
  bool RowShown(const Looks& shown, int row, int shown_row) const {
    return std::equal(&looks_[static_cast<std::size_t>(row * kColumns)], &looks_[static_cast<std::size_t>((row + 1) * kColumns)],
                      &shown[static_cast<std::size_t>(shown_row * kColumns)]);
  }

  const Ways& ways_;
  const After& after_;
  const Looks looks_;
  const Pens pens_;
};

// The pens that draw the most cells still to draw, as long as each draws a few.
std::vector<std::uint8_t> Search::SweepPens(const Progress& progress) const {
  std::vector<PenNeed> needs;
  for (int at = 0; at < kCells; ++at)
    if (progress.shown[static_cast<std::size_t>(at)] != looks_[static_cast<std::size_t>(at)])
      needs.push_back(vt::NeedOf(after_.cells[static_cast<std::size_t>(at)]));
  std::vector<std::uint8_t> pens;
  std::vector<bool> covered(needs.size());
  while (pens.size() < kMostSweeps) {
    std::array<int, 256> cells{};
    for (std::size_t i = 0; i < needs.size(); ++i)
      if (!covered[i])
        for (int attribute = 0; attribute < 256; ++attribute)
          cells[static_cast<std::size_t>(attribute)] += vt::Meets(static_cast<std::uint8_t>(attribute), needs[i]);
    const auto best = std::max_element(cells.begin(), cells.end());
    if (*best < kCellsForASweep) break;
    const auto pen = static_cast<std::uint8_t>(best - cells.begin());
    pens.push_back(pen);
    for (std::size_t i = 0; i < needs.size(); ++i) covered[i] = covered[i] || vt::Meets(pen, needs[i]);
  }
  return pens;
}

void Search::Sweeps(Progress& progress, const std::vector<std::uint8_t>& order) const {
  std::array<std::uint8_t, kCells> owner{};
  std::vector<std::uint8_t> parts(order.size());
  for (int at = 0; at < kCells; ++at) {
    if (progress.shown[static_cast<std::size_t>(at)] == looks_[static_cast<std::size_t>(at)]) continue;
    const PenNeed need = vt::NeedOf(after_.cells[static_cast<std::size_t>(at)]);
    const auto first = std::find_if(order.begin(), order.end(), [&](std::uint8_t pen) { return vt::Meets(pen, need); });
    owner[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(first - order.begin());
    if (first != order.end()) parts[static_cast<std::size_t>(first - order.begin())] |= need.parts;
  }
  for (std::size_t sweep = 0; sweep < order.size(); ++sweep) {
    const PenNeed need{static_cast<std::uint8_t>(order[sweep] & vt::AttributeBits(parts[sweep])), parts[sweep]};
    progress.bytes += pens_.Select(progress.pen, need);
    progress.pen = pens_.After(progress.pen, need);
    Stage(ways_, pens_, after_.cells, looks_, owner, static_cast<std::uint8_t>(sweep), std::nullopt).Run(progress, false);
  }
  Stage(ways_, pens_, after_.cells, looks_, owner, kRest, after_.cursor).Run(progress, true);
}

// Row by row, or in sweeps of pens in one order (a quick search) or in every order of
// the first few: the shortest.
void Search::Draw(Progress& progress, Effort effort) const {
  Progress best = progress;
  const std::array<std::uint8_t, kCells> everyone{};
  Stage(ways_, pens_, after_.cells, looks_, everyone, kRest, after_.cursor).Run(best, true);
  std::vector<std::uint8_t> order = SweepPens(progress);
  const std::size_t ordered = effort == Effort::kThorough ? std::min(order.size(), kOrderedPens) : 0;
  std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(ordered));
  do {
    if (order.empty()) break;
    Progress trial = progress;
    Sweeps(trial, order);
    if (trial.bytes.size() < best.bytes.size()) best = std::move(trial);
  } while (std::next_permutation(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(ordered)));
  progress = std::move(best);
}

void Search::Clear(Progress& start, int background) const {
  const PenNeed need{static_cast<std::uint8_t>(background << 4), vt::kBackgroundPart};
  start.bytes += pens_.Select(start.pen, need);
  start.pen = pens_.After(start.pen, need);
}

// Every shift of a band of rows that brings some row where it is wanted: the band of
// the rows it moves, and the band of every changed row; its rows brought in blank in
// the background most of their blanks want, or in the pen's.
void Search::AddScrolls(const Progress& base, std::vector<Progress>& starts) const {
  int first = 0;
  while (first < kRows && RowShown(base.shown, first, first)) ++first;
  int last = kRows - 1;
  while (last > first && RowShown(base.shown, last, last)) --last;
  if (first >= last) return;
  for (int shift = -(kRows - 1); shift < kRows; ++shift) {
    std::vector<std::pair<int, int>> bands;
    if (shift == 0) continue;
    int top = kRows, bottom = -1;
    for (int row = 0; row < kRows; ++row) {
      const int from = row + shift;
      if (from < 0 || from >= kRows || RowShown(base.shown, row, row) || !RowShown(base.shown, row, from)) continue;
      top = std::min({top, row, from});
      bottom = std::max({bottom, row, from});
    }
    if (bottom > top) bands.emplace_back(top, bottom);
    if (std::abs(shift) <= last - first) bands.emplace_back(first, last);
    for (const auto& [region_top, region_bottom] : bands) {
      const int lines = std::abs(shift);
      const int new_top = shift > 0 ? region_bottom - lines + 1 : region_top;
      std::array<int, 8> blanks{};
      for (int row = std::max(new_top, region_top); row < std::min(new_top + lines, region_bottom + 1); ++row)
        for (int column = 0; column < kColumns; ++column)
          if (const Look look = looks_[static_cast<std::size_t>(row * kColumns + column)]; vt::IsBlankLook(look))
            ++blanks[static_cast<std::size_t>(hosting::Background(look & 0xFF))];
      const int commonest = static_cast<int>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
      std::vector<int> fills{commonest};
      if (const int pen = pens_.Background(base.pen); pen >= 0 && pen != commonest) fills.push_back(pen);
      for (const int fill : fills) {
        Progress start = base;
        Clear(start, fill);
        start.bytes += "\x1b[" + std::to_string(region_top + 1) + ";" + std::to_string(region_bottom + 1) + "r" +
                       vt::Csi(lines, shift > 0 ? 'S' : 'T') + "\x1b[r";
        start.cursor = pc::Position{0, 0};
        for (int row = region_top; row <= region_bottom; ++row) {
          const int from = row + shift;
          for (int column = 0; column < kColumns; ++column)
            start.shown[static_cast<std::size_t>(row * kColumns + column)] =
                from >= region_top && from <= region_bottom ? base.shown[static_cast<std::size_t>(from * kColumns + column)]
                                                            : vt::BlankLook(fill);
        }
        starts.push_back(std::move(start));
      }
    }
  }
}

std::size_t Search::Estimate(const Progress& start) const {
  vt::TerminalView view(ways_.colours);
  view.shown = start.shown;
  view.pen = pens_.PenIn(start.pen);
  view.cursor = start.cursor;
  std::string bytes;
  vt::PaintCells(after_.cells, looks_, {kRows, kColumns, kColumns, ways_.background_erase, ways_.repeat}, view, bytes);
  return start.bytes.size() + bytes.size();
}

std::vector<Progress> Search::Starts(const Before& before) const {
  Progress base;
  if (before.looks) base.shown = *before.looks;
  else base.shown.fill(vt::TerminalView::kUnknown);
  base.pen = pens_.start();
  base.cursor = before.cursor;
  std::vector<Progress> starts{base};
  if (!ways_.background_erase) return starts;
  std::array<bool, 8> blank_backgrounds{};
  for (const Look look : looks_)
    if (vt::IsBlankLook(look)) blank_backgrounds[static_cast<std::size_t>(hosting::Background(look & 0xFF))] = true;
  for (int background = 0; background < 8; ++background) {
    if (!blank_backgrounds[static_cast<std::size_t>(background)]) continue;
    Progress start = base;
    Clear(start, background);
    start.bytes += "\x1b[2J";
    start.shown.fill(vt::BlankLook(background));
    starts.push_back(std::move(start));
  }
  if (before.looks) AddScrolls(base, starts);
  return starts;
}

}  // namespace

vt::Looks LooksOf(const vt::Cells& cells) {
  vt::Looks looks{};
  std::transform(cells.begin(), cells.end(), looks.begin(), vt::LookOf);
  return looks;
}

// Every start is estimated by what it sends and what the presenter's painter sends
// after it; the few best are searched quickly, and the best two of those thoroughly.
std::string LeastBytes(const Ways& ways, const Before& before, const After& after, Effort effort) {
  const Search search(ways, before, after);
  std::vector<Progress> starts = search.Starts(before);
  std::vector<std::pair<std::size_t, std::size_t>> ranked;  // estimate, start
  for (std::size_t i = 0; i < starts.size(); ++i) ranked.emplace_back(search.Estimate(starts[i]), i);
  std::sort(ranked.begin(), ranked.end());
  ranked.resize(std::min(ranked.size(), kStartsDrawn));
  std::vector<std::pair<std::size_t, std::size_t>> quick;  // bytes, start
  std::vector<Progress> drawn(starts.size());
  for (const auto& [estimate, i] : ranked) {
    drawn[i] = starts[i];
    search.Draw(drawn[i], Effort::kQuick);
    quick.emplace_back(drawn[i].bytes.size(), i);
  }
  std::sort(quick.begin(), quick.end());
  std::string best = drawn[quick.front().second].bytes;
  if (effort == Effort::kQuick) return best;
  for (std::size_t i = 0; i < std::min<std::size_t>(2, quick.size()); ++i) {
    Progress thorough = starts[quick[i].second];
    search.Draw(thorough, Effort::kThorough);
    if (thorough.bytes.size() < best.size()) best = thorough.bytes;
  }
  return best;
}

}  // namespace vt_test
