#include "ZRAI.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <new>
#include <unordered_map>
#include <utility>

#include "IZRTable.h"
#include "TableCells.h"
#include "ZRAIOpenSet.h"
#include "ZRLog.h"

namespace {

using Cell = ZRAI::Cell;
struct Offset {
  int column;
  int row;
};

// The neighbour lists, tried in this order. List 3 (odd rows) is reached only through topology 2.
const std::map<int, std::vector<Offset>> kNeighbours = {
    {0, {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}}},
    {1, {{-1, 0}, {0, -1}, {0, 1}, {1, 0}}},
    {2, {{0, -2}, {0, -1}, {0, 1}, {0, 2}, {-1, 1}, {-1, -1}}},
    {3, {{0, -2}, {1, -1}, {1, 1}, {0, 2}, {0, 1}, {0, -1}}},
};

// A neighbour offset with the change of row-major index it makes on a grid of a given width.
struct Step {
  int column;
  int row;
  int64_t indexChange;
};

// The steps a topology takes from even and from odd rows, in list order; none for a topology without a list.
struct NeighbourSteps {
  NeighbourSteps(int topology, int gridColumns) {
    if (topology < 0 || topology > ZRAI::StaggeredRows) return;
    valid = true;
    even = stepsOf(kNeighbours.at(topology), gridColumns);
    odd = topology == ZRAI::StaggeredRows ? stepsOf(kNeighbours.at(3), gridColumns) : even;
  }
  const std::vector<Step>& from(int row) const { return row % 2 != 0 ? odd : even; }

  bool valid = false;
  std::vector<Step> even;
  std::vector<Step> odd;

 private:
  static std::vector<Step> stepsOf(const std::vector<Offset>& offsets, int gridColumns) {
    std::vector<Step> steps;
    for (const Offset& o : offsets) steps.push_back({o.column, o.row, int64_t(o.row) * gridColumns + o.column});
    return steps;
  }
};

constexpr uint64_t kNoCost = UINT64_MAX;
// kBlocked marks a square no step may enter: a wall, or a square already expanded (then kClosed is set too).
enum : uint8_t { kOpen = 1, kClosed = 2, kValueRead = 4, kReached = 8, kBlocked = 16 };

// What the search knows of one square, in 16 bytes. Costs are 64-bit: a path of squares of the largest cell
// value cannot wrap. The square it was reached from is kept as the step taken from there.
struct Node {
  uint64_t g = kNoCost;  // cost from the start
  uint32_t cost = 0;     // the cost of entering the square, cell value + 1, once read (walls are kBlocked)
  int8_t stepColumn = 0;
  int8_t stepRow = 0;
  uint8_t flags = 0;  // kReached when stepColumn and stepRow are set
};

// Squares by row-major index, in one array for grids of moderate size and in a hash map for larger ones.
class FlatNodes {
 public:
  explicit FlatNodes(uint64_t squares) : m_nodes(squares) {}
  Node& at(uint64_t index) { return m_nodes[index]; }
  const Node* find(uint64_t index) const { return &m_nodes[index]; }

 private:
  std::vector<Node> m_nodes;
};

class SparseNodes {
 public:
  explicit SparseNodes(uint64_t hint) { m_nodes.reserve(std::min<uint64_t>(hint, uint64_t(1) << 16)); }
  Node& at(uint64_t index) { return m_nodes[index]; }
  const Node* find(uint64_t index) const {
    auto found = m_nodes.find(index);
    return found != m_nodes.end() ? &found->second : nullptr;
  }

 private:
  std::unordered_map<uint64_t, Node> m_nodes;
};

constexpr uint64_t kFlatLimit = uint64_t(1) << 21;

class Search {
 public:
  Search(const IZRTable& grid, Cell goal, int topology)
      : m_grid(grid), m_columns(grid.numberOfColumns()), m_rows(grid.numberOfRows()), m_goal(goal),
        m_topology(topology) {}

  // The counts are never negative, so one unsigned comparison per coordinate also refuses negative ones.
  bool contains(Cell c) const { return unsigned(c.column) < unsigned(m_columns) && unsigned(c.row) < unsigned(m_rows); }
  uint64_t squares() const { return uint64_t(m_columns) * uint64_t(m_rows); }

  enum class Outcome { Found, NotFound, KeyTooNarrow };

  // The open set is a binary heap of keys that hold f above the square's row above its column: its top is the open
  // square of least f and, among equal ones, of least row-major index (smallest row, then column). A square whose
  // cost drops is pushed again; the older entry comes out after the square is closed and is skipped. With 64-bit
  // keys an f too large to pack ends the search with KeyTooNarrow, and it is run again with wider keys.
  template <class Key, class Nodes>
  Outcome run(Nodes& nodes, Cell start, std::vector<Cell>& path, ZRAI::Stats& stats) {
    const unsigned columnBits = bitsFor(uint64_t(m_columns) - 1);
    const unsigned squareBits = columnBits + bitsFor(uint64_t(m_rows) - 1);  // at most 62
    const uint64_t columnMask = (uint64_t(1) << columnBits) - 1;
    const uint64_t squareMask = (uint64_t(1) << squareBits) - 1;
    const uint64_t fLimit = sizeof(Key) > 8 ? ~uint64_t(0) : ~uint64_t(0) >> squareBits;
    ZRAIOpenSet<Key> open;
    auto push = [&](uint64_t f, Cell c) {
      if (f > fLimit) return false;
      open.push(Key(f) << squareBits | (uint64_t(c.row) << columnBits | uint64_t(c.column)));
      return true;
    };
    const NeighbourSteps steps(m_topology, m_columns);
    Node& first = nodes.at(indexOf(start));
    first.g = 0;
    first.flags |= kOpen;
    if (!push(estimate(start), start)) return Outcome::KeyTooNarrow;
    while (!open.empty()) {
      const uint64_t square = static_cast<uint64_t>(open.pop()) & squareMask;
      const Cell current{static_cast<int>(square & columnMask), static_cast<int>(square >> columnBits)};
      const uint64_t index = indexOf(current);
      Node& node = nodes.at(index);
      if (node.flags & kClosed) continue;
      ++stats.expanded;
      if (current == m_goal) {
        ZRAI::unrollPath([&](Cell c) { return cameFrom(nodes, c); }, current, path);
        return Outcome::Found;
      }
      node.flags = static_cast<uint8_t>((node.flags & ~kOpen) | kClosed | kBlocked);
      const uint64_t g = node.g;
      if (!steps.valid) return Outcome::NotFound;
      for (const Step& step : steps.from(current.row)) {
        const Cell next{current.column + step.column, current.row + step.row};
        if (!contains(next)) continue;
        Node& neighbour = nodes.at(index + uint64_t(step.indexChange));
        // Every square stepped to is read, even one already closed: a cell that is not an integer ends the search.
        if (!(neighbour.flags & kValueRead) && !readValue(next, neighbour)) return Outcome::NotFound;
        if (neighbour.flags & kBlocked) continue;
        const uint64_t tentative = g + neighbour.cost;
        if (tentative < neighbour.g || !(neighbour.flags & kOpen)) {
          neighbour.stepColumn = static_cast<int8_t>(step.column);
          neighbour.stepRow = static_cast<int8_t>(step.row);
          neighbour.flags |= kReached | kOpen;
          neighbour.g = tentative;
          if (!push(tentative + estimate(next), next)) return Outcome::KeyTooNarrow;
        }
      }
    }
    return Outcome::NotFound;
  }

  // Searches with packed 64-bit keys unless told otherwise, and with 128-bit ones when those do not suffice;
  // `makeNodes` gives a fresh square store for each run.
  template <class MakeNodes>
  bool find(const MakeNodes& makeNodes, Cell start, std::vector<Cell>& path, ZRAI::Stats& stats, ZRAI::OpenKeys keys) {
    Outcome outcome = Outcome::KeyTooNarrow;
    if (keys == ZRAI::OpenKeys::Packed) {
      auto nodes = makeNodes();
      outcome = run<uint64_t>(nodes, start, path, stats);
    }
    if (outcome == Outcome::KeyTooNarrow) {
      stats = {};
      auto nodes = makeNodes();
      outcome = run<unsigned __int128>(nodes, start, path, stats);
    }
    return outcome == Outcome::Found;
  }

 private:
  static unsigned bitsFor(uint64_t largest) { return largest == 0 ? 1 : 64 - unsigned(__builtin_clzll(largest)); }
  uint64_t indexOf(Cell c) const { return uint64_t(c.row) * uint64_t(m_columns) + uint64_t(c.column); }
  // The Manhattan distance to the goal, for every topology.
  uint64_t estimate(Cell c) const {
    return uint64_t(std::llabs(int64_t(m_goal.column) - c.column)) + uint64_t(std::llabs(int64_t(m_goal.row) - c.row));
  }
  // Reads a square's cell once; false when it is missing or not an integer cell.
  bool readValue(Cell c, Node& node) const {
    ITableCell* cell = m_grid.cellValue(c.row, c.column);
    if (!cell || cell->kind() != TableIntCell::kKind) return false;
    int32_t value = static_cast<TableIntCell*>(cell)->value();
    node.cost = static_cast<uint32_t>(value) + 1;
    node.flags |= value < 0 ? kValueRead | kBlocked : kValueRead;
    return true;
  }

  template <class Nodes>
  std::optional<Cell> cameFrom(const Nodes& nodes, Cell c) const {
    const Node* node = nodes.find(indexOf(c));
    if (!node || !(node->flags & kReached)) return std::nullopt;
    return Cell{c.column - node->stepColumn, c.row - node->stepRow};
  }

  const IZRTable& m_grid;
  int m_columns;
  int m_rows;
  Cell m_goal;
  int m_topology;
};

}  // namespace

bool ZRAI::findPath(const IZRTable& grid, IZRTable& result, int startRow, int startColumn, int goalRow,
                    int goalColumn, int topology, Stats* stats, OpenKeys keys) {
  result.clearRows();
  Cell start{startColumn, startRow}, goal{goalColumn, goalRow};
  Search search(grid, goal, topology);
  if (!search.contains(start) || !search.contains(goal)) return false;
  std::vector<Cell> path;
  Stats counted;
  bool found = false;
  try {
    if (search.squares() <= kFlatLimit) {
      found = search.find([&] { return FlatNodes(search.squares()); }, start, path, counted, keys);
    } else {
      uint64_t hint = uint64_t(std::abs(goalColumn - startColumn)) * uint64_t(std::abs(goalRow - startRow));
      found = search.find([&] { return SparseNodes(hint); }, start, path, counted, keys);
    }
  } catch (const std::bad_alloc&) {
    LOGE("ZRAI", "path search on a %d x %d grid ran out of memory", grid.numberOfColumns(), grid.numberOfRows());
    return false;
  }
  if (stats) *stats = counted;
  if (!found) return false;
  for (size_t i = 0; i < path.size(); ++i) {
    int row = static_cast<int>(i);
    result.setCellValue(row, 0, path[i].row + 1);
    result.setCellValue(row, 1, path[i].column + 1);
  }
  return true;
}
