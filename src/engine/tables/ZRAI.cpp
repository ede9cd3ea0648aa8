#include "ZRAI.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <new>
#include <queue>
#include <unordered_map>
#include <utility>

#include "IZRTable.h"
#include "TableCells.h"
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

const std::vector<Offset>* neighboursOf(int topology, int row) {
  int list = topology == ZRAI::StaggeredRows && row % 2 != 0 ? 3 : topology;
  if (topology < 0 || topology > ZRAI::StaggeredRows) return nullptr;
  return &kNeighbours.at(list);
}

constexpr uint64_t kNoCost = UINT64_MAX;
enum : uint8_t { kOpen = 1, kClosed = 2, kValueRead = 4, kReached = 8 };

// What the search knows of one square, in 16 bytes. Costs are 64-bit: a path of squares of the largest cell
// value cannot wrap. The square it was reached from is kept as the step taken from there.
struct Node {
  uint64_t g = kNoCost;  // cost from the start
  int32_t value = 0;     // the grid cell, once read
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

  bool contains(Cell c) const { return c.column >= 0 && c.column < m_columns && c.row >= 0 && c.row < m_rows; }
  uint64_t squares() const { return uint64_t(m_columns) * uint64_t(m_rows); }

  // The open set is a binary heap of (f, row-major index): its top is the open square of least f and, among equal
  // ones, of least index (smallest row, then column). A square whose cost drops is pushed again; the older entry
  // comes out after the square is closed and is skipped.
  template <class Nodes>
  bool run(Nodes& nodes, Cell start, std::vector<Cell>& path, ZRAI::Stats& stats) {
    using Entry = std::pair<uint64_t, uint64_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    Node& first = nodes.at(indexOf(start));
    first.g = 0;
    first.flags |= kOpen;
    open.push({estimate(start), indexOf(start)});
    while (!open.empty()) {
      uint64_t index = open.top().second;
      open.pop();
      Node& node = nodes.at(index);
      if (node.flags & kClosed) continue;
      ++stats.expanded;
      Cell current = cellOf(index);
      if (current == m_goal) {
        ZRAI::unrollPath([&](Cell c) { return cameFrom(nodes, c); }, current, path);
        return true;
      }
      node.flags = static_cast<uint8_t>((node.flags & ~kOpen) | kClosed);
      const uint64_t g = node.g;
      const std::vector<Offset>* offsets = neighboursOf(m_topology, current.row);
      if (!offsets) return false;
      for (const Offset& offset : *offsets) {
        Cell next{current.column + offset.column, current.row + offset.row};
        if (!contains(next)) continue;
        uint64_t nextIndex = indexOf(next);
        Node& neighbour = nodes.at(nextIndex);
        if (!(neighbour.flags & kValueRead) && !readValue(next, neighbour)) return false;
        if (neighbour.value < 0 || (neighbour.flags & kClosed)) continue;
        uint64_t tentative = g + uint64_t(neighbour.value) + 1;
        if (tentative < neighbour.g || !(neighbour.flags & kOpen)) {
          neighbour.stepColumn = static_cast<int8_t>(offset.column);
          neighbour.stepRow = static_cast<int8_t>(offset.row);
          neighbour.flags |= kReached;
          neighbour.g = tentative;
          neighbour.flags |= kOpen;
          open.push({tentative + estimate(next), nextIndex});
        }
      }
    }
    return false;
  }

 private:
  uint64_t indexOf(Cell c) const { return uint64_t(c.row) * uint64_t(m_columns) + uint64_t(c.column); }
  Cell cellOf(uint64_t index) const {
    return Cell{static_cast<int>(index % uint64_t(m_columns)), static_cast<int>(index / uint64_t(m_columns))};
  }
  // The Manhattan distance to the goal, for every topology.
  uint64_t estimate(Cell c) const {
    return uint64_t(std::llabs(int64_t(m_goal.column) - c.column)) + uint64_t(std::llabs(int64_t(m_goal.row) - c.row));
  }
  // Reads a square's cell once; false when it is missing or not an integer cell.
  bool readValue(Cell c, Node& node) const {
    ITableCell* cell = m_grid.cellValue(c.row, c.column);
    if (!cell || cell->kind() != TableIntCell::kKind) return false;
    node.value = static_cast<TableIntCell*>(cell)->value();
    node.flags |= kValueRead;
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
                    int goalColumn, int topology, Stats* stats) {
  result.clearRows();
  Cell start{startColumn, startRow}, goal{goalColumn, goalRow};
  Search search(grid, goal, topology);
  if (!search.contains(start) || !search.contains(goal)) return false;
  std::vector<Cell> path;
  Stats counted;
  bool found = false;
  try {
    if (search.squares() <= kFlatLimit) {
      FlatNodes nodes(search.squares());
      found = search.run(nodes, start, path, counted);
    } else {
      SparseNodes nodes(uint64_t(std::abs(goalColumn - startColumn)) * uint64_t(std::abs(goalRow - startRow)));
      found = search.run(nodes, start, path, counted);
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
