// `ZRAI`: A* path finding on a grid kept in a table. Each cell of the grid is the cost of entering its square
// (E ≥ 0 costs E + 1; a negative value is a wall); the path found is written into a second table, one row per
// square from the start to the goal, holding the square's 1-based row and column numbers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

class IZRTable;

class ZRAI {
 public:
  // Which squares neighbour a square: 0 eight, 1 four, 2 six on staggered rows (one list from even rows, another
  // from odd rows). Any other value finds no path beyond the start itself.
  enum Topology { EightNeighbours = 0, FourNeighbours = 1, StaggeredRows = 2 };

  struct Cell {
    int column;
    int row;
    bool operator==(const Cell&) const = default;
  };

  // What a search did, for measuring it.
  struct Stats {
    uint64_t expanded = 0;  // squares taken from the open set and expanded (the goal included)
  };

  // How the open set orders its squares: by 64-bit keys that pack the cost estimate with the square, searching
  // again with 128-bit keys when the costs grow too large to pack; or by 128-bit keys from the start. Both expand
  // the same squares in the same order.
  enum class OpenKeys { Packed, Wide };

  // Searches the grid from the start to the goal (0-based rows and columns) and writes the path into `result`,
  // whose rows are cleared first. True when a path was found and written. The grid's every square read must be
  // an integer cell; reaching any other ends the search without a path.
  static bool findPath(const IZRTable& grid, IZRTable& result, int startRow, int startColumn, int goalRow,
                       int goalColumn, int topology, Stats* stats = nullptr, OpenKeys keys = OpenKeys::Packed);

  // Appends to `path` the squares from the start to `position`, following `cameFrom` (a square → the square it
  // was reached from, or nothing for the start) backwards; without recursion, so long paths are fine.
  template <class CameFrom>
  static void unrollPath(const CameFrom& cameFrom, Cell position, std::vector<Cell>& path) {
    size_t first = path.size();
    for (std::optional<Cell> at = position; at; at = cameFrom(*at)) path.push_back(*at);
    std::reverse(path.begin() + static_cast<std::ptrdiff_t>(first), path.end());
  }
};
