// A* on table grids: small grids whose paths are known, the failures, and random grids against a plain reference
// search written here (an ordered open set scanned for its minimum, as simple as it gets).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ZRAI.h"
#include "ZRTable.h"

namespace {

using Path = std::vector<std::pair<int, int>>;  // (row, column), 0-based

// A grid of Integer columns holding `values` (row by row).
std::unique_ptr<ZRTable> grid(const std::vector<std::vector<int>>& values) {
  // clear() removes the columns the table starts with, so the grid has exactly the Integer columns
  // added below; empty values give zero rows and zero columns.
  auto table = std::make_unique<ZRTable>();
  table->clear();
  int columns = values.empty() ? 0 : static_cast<int>(values[0].size());
  for (int c = 0; c < columns; ++c) table->addColumnAtIndex(c, ColumnType::Integer);
  table->setNumberOfRows(static_cast<int>(values.size()));
  for (size_t r = 0; r < values.size(); ++r) {
    for (int c = 0; c < columns; ++c) table->setCellValue(static_cast<int>(r), c, values[r][c]);
  }
  return table;
}

std::unique_ptr<ZRTable> resultTable() {
  auto table = std::make_unique<ZRTable>();
  table->clear();
  table->addColumnAtIndex(0, ColumnType::Integer);
  table->addColumnAtIndex(1, ColumnType::Integer);
  // If a search left this row in place, pathOf would report the cell (98, -1), so every test also
  // proves the result was cleared.
  table->setCellValue(0, 0, 99);  // a stale row, which every search clears
  return table;
}

// The result table's rows as 0-based (row, column) pairs.
Path pathOf(const ZRTable& result) {
  Path path;
  for (int i = 0; i < result.numberOfRows(); ++i) {
    // The casts depend on resultTable having made both columns Integer. Stored positions are
    // 1-based, hence the subtraction.
    auto* row = static_cast<TableIntCell*>(result.cellValue(i, 0));
    auto* column = static_cast<TableIntCell*>(result.cellValue(i, 1));
    path.emplace_back(row->value() - 1, column->value() - 1);
  }
  return path;
}

// Runs one search into a fresh result table. It asserts that findPath's return value agrees with
// whether any row was written, and returns the path as 0-based pairs.
Path find(const ZRTable& g, std::pair<int, int> start, std::pair<int, int> goal, int topology, bool* found = nullptr,
          ZRAI::OpenKeys keys = ZRAI::OpenKeys::Packed) {
  auto result = resultTable();
  bool ok = ZRAI::findPath(g, *result, start.first, start.second, goal.first, goal.second, topology, nullptr, keys);
  if (found) *found = ok;
  EXPECT_EQ(ok, result->numberOfRows() > 0);
  return pathOf(*result);
}

std::vector<std::vector<int>> zeros(int rows, int columns) {
  return std::vector<std::vector<int>>(rows, std::vector<int>(columns, 0));
}

// Topology 0 uses eight neighbours, 1 uses four, and 2 uses staggered rows. Entering a cell costs
// its value plus 1, and negative values are walls. Every case runs once with Packed open-set keys
// and once with Wide keys.
TEST(ZRAIPaths, KnownAnswersOnSmallGrids) {
  const int kMax = INT_MAX;
  const struct {
    const char* name;
    std::vector<std::vector<int>> values;
    std::pair<int, int> start, goal;
    int topology;
    Path expected;
  } cases[] = {
      {"start is the goal", zeros(3, 3), {1, 1}, {1, 1}, 0, {{1, 1}}},
      {"start is the goal, unknown topology", zeros(3, 3), {1, 1}, {1, 1}, 5, {{1, 1}}},
      {"eight neighbours go diagonally", zeros(3, 3), {0, 0}, {2, 2}, 0, {{0, 0}, {1, 1}, {2, 2}}},
      // Equal f: the smaller row, then the smaller column, is expanded first.
      {"four neighbours break ties by row, then column", zeros(3, 3), {0, 0}, {2, 2}, 1,
       {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}},
      {"a costly square is walked around", {{0, 0, 0}, {0, 9, 0}, {0, 0, 0}}, {0, 0}, {2, 2}, 0,
       {{0, 0}, {0, 1}, {1, 2}, {2, 2}}},
      {"walls are never entered", {{0, -1, 0}, {0, -5, 0}, {0, 0, 0}}, {0, 0}, {0, 2}, 1,
       {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}}},
      {"the start's own value is never a cost", {{-1, 0}, {0, 0}}, {0, 0}, {1, 1}, 0, {{0, 0}, {1, 1}}},
      {"staggered rows from even rows", zeros(9, 1), {0, 0}, {8, 0}, 2, {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}}},
      {"staggered rows from odd rows step right", zeros(4, 2), {1, 0}, {2, 1}, 2, {{1, 0}, {2, 1}}},
      {"staggered rows from even rows step left", zeros(4, 2), {2, 1}, {3, 0}, 2, {{2, 1}, {3, 0}}},
      // Through the two largest squares the cost is above 2^32: a 32-bit sum would wrap and take it.
      {"costs do not wrap", {{0, kMax, kMax, 0}, {0, 0, 0, 0}}, {0, 0}, {0, 3}, 1,
       {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {0, 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = grid(c.values);
    EXPECT_EQ(find(*g, c.start, c.goal, c.topology), c.expected);
    EXPECT_EQ(find(*g, c.start, c.goal, c.topology, nullptr, ZRAI::OpenKeys::Wide), c.expected);
  }
}

// Each failure must return false and leave no rows, including the stale row resultTable put there.
// Topology 3 and -1 are rejected like 5, and a Text or Real column anywhere in the grid makes the
// search fail.
TEST(ZRAIPaths, FailuresLeaveTheResultEmpty) {
  auto open = grid(zeros(3, 3));
  auto walled = grid({{0, 0, 0}, {0, -1, -1}, {0, -1, 0}});
  auto textColumn = grid(zeros(3, 2));
  textColumn->setColumnType(1, ColumnType::Text);
  auto realColumn = grid(zeros(3, 3));
  realColumn->setColumnType(2, ColumnType::Real);
  const struct {
    const char* name;
    const ZRTable& g;
    std::pair<int, int> start, goal;
    int topology;
  } cases[] = {
      {"goal walled in", *walled, {0, 0}, {2, 2}, 0},
      {"unknown topology", *open, {0, 0}, {2, 2}, 5},
      {"topology 3 is no topology of its own", *open, {0, 0}, {2, 2}, 3},
      {"negative topology", *open, {0, 0}, {2, 2}, -1},
      {"a Text column next to the way", *textColumn, {0, 0}, {2, 0}, 1},
      {"a Real column next to the way", *realColumn, {0, 1}, {2, 1}, 0},
      {"start off the grid", *open, {-1, 0}, {2, 2}, 0},
      {"goal off the grid", *open, {0, 0}, {2, 3}, 0},
      {"goal below the grid", *open, {0, 0}, {3, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool found = true;
    EXPECT_EQ(find(c.g, c.start, c.goal, c.topology, &found), Path());
    EXPECT_FALSE(found);
  }
}

// The plain search: every structure ordered by row-major index, the minimum found by scanning.
struct ReferenceSearch {
  // g is the grid being searched. Inside run, a local map also named g holds path costs, which is
  // why cells are read through this->g.
  const ZRTable& g;
  int columns, rows;

  std::optional<Path> run(std::pair<int, int> start, std::pair<int, int> goal, int topology) const {
    // The pairs are read as (column offset, row offset). For example, list 2, used on even rows,
    // reaches rows ±2 in the same column and rows ±1 in the same column or one column left. List
    // 3, used on odd rows, reaches rows ±1 one column right instead.
    static const std::vector<std::pair<int, int>> lists[] = {
        {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}},
        {{-1, 0}, {0, -1}, {0, 1}, {1, 0}},
        {{0, -2}, {0, -1}, {0, 1}, {0, 2}, {-1, 1}, {-1, -1}},
        {{0, -2}, {1, -1}, {1, 1}, {0, 2}, {0, 1}, {0, -1}},
    };
    auto index = [&](int r, int c) { return int64_t(r) * columns + c; };
    auto h = [&](int r, int c) { return uint64_t(std::abs(goal.first - r) + std::abs(goal.second - c)); };
    // Ordered maps keyed by the row-major index, together with a scan that replaces the best only
    // on a strictly smaller f, break ties by smaller row and then smaller column. The known-answer
    // cases expect findPath to break ties the same way.
    std::map<int64_t, uint64_t> open, g;
    std::map<int64_t, int64_t> from;
    std::set<int64_t> closed;
    open[index(start.first, start.second)] = h(start.first, start.second);
    g[index(start.first, start.second)] = 0;
    while (!open.empty()) {
      auto best = open.begin();
      for (auto it = open.begin(); it != open.end(); ++it) {
        if (it->second < best->second) best = it;
      }
      int64_t current = best->first;
      int r = int(current / columns), c = int(current % columns);
      // The goal test comes before the topology check, so start equal to goal succeeds for any
      // topology, matching the "unknown topology" known answer.
      if (r == goal.first && c == goal.second) {
        Path path;
        // Walks the predecessors back to the start, which has none, putting each cell in front so
        // the path runs from start to goal.
        for (int64_t at = current;; at = from.at(at)) {
          path.insert(path.begin(), {int(at / columns), int(at % columns)});
          if (!from.count(at)) break;
        }
        return path;
      }
      open.erase(best);
      closed.insert(current);
      int list = topology == 2 && r % 2 ? 3 : topology;
      // The check must come before lists[list] is used, because a topology of -1 would index
      // outside the array.
      if (topology < 0 || topology > 2) return std::nullopt;
      for (auto [dc, dr] : lists[list]) {
        int nr = r + dr, nc = c + dc;
        if (nr < 0 || nr >= rows || nc < 0 || nc >= columns) continue;
        int value = static_cast<TableIntCell*>(this->g.cellValue(nr, nc))->value();
        int64_t n = index(nr, nc);
        if (value < 0 || closed.count(n)) continue;
        // The cost of a path is the sum of each entered cell's value plus 1, kept in 64 bits like
        // the search under test.
        uint64_t tentative = g[current] + uint64_t(value) + 1;
        if (!open.count(n) || tentative < (g.count(n) ? g[n] : UINT64_MAX)) {
          from[n] = current;
          g[n] = tentative;
          open[n] = tentative + h(nr, nc);
        }
      }
    }
    return std::nullopt;
  }
};

// The fixed seed makes the grids repeatable. About 30% of cells are walls, every third trial has
// all costs 0 to force many ties, and the topology cycles through 0, 1 and 2. Grids grow from
// 20x30 up to 135x99.
TEST(ZRAIPaths, MatchTheReferenceSearchOnRandomGrids) {
  std::mt19937 random(8);
  int paths = 0;
  for (int trial = 0; trial < 24; ++trial) {
    const int rows = 20 + trial * 5, columns = 30 + trial * 3;
    std::vector<std::vector<int>> values(rows, std::vector<int>(columns));
    std::uniform_int_distribution<int> cost(0, trial % 3 == 0 ? 0 : 4);
    for (auto& row : values) {
      for (int& v : row) v = random() % 10 < 3 ? -1 : cost(random);
    }
    auto g = grid(values);
    std::pair<int, int> start{random() % rows, random() % columns}, goal{random() % rows, random() % columns};
    int topology = trial % 3;
    SCOPED_TRACE("trial " + std::to_string(trial));
    std::optional<Path> expected = ReferenceSearch{*g, columns, rows}.run(start, goal, topology);
    EXPECT_EQ(find(*g, start, goal, topology), expected.value_or(Path()));
    EXPECT_EQ(find(*g, start, goal, topology, nullptr, ZRAI::OpenKeys::Wide), expected.value_or(Path()));
    paths += expected.has_value();
  }
  // This guards against the comparison passing only because both searches fail.
  EXPECT_GE(paths, 12) << "most grids should have a path";
}

// The predecessor function looks cells up by their column field only: 3 leads to 2, 2 leads to 1,
// and 1 has none. unrollPath appends the chain from its start to the given cell after what the
// vector already holds, so {9,9} stays first.
TEST(ZRAIPaths, UnrollsFromTheStartToThePosition) {
  std::map<int, int> from = {{3, 2}, {2, 1}};
  std::vector<ZRAI::Cell> path = {{9, 9}};
  ZRAI::unrollPath(
      [&](ZRAI::Cell c) -> std::optional<ZRAI::Cell> {
        auto found = from.find(c.column);
        if (found == from.end()) return std::nullopt;
        return ZRAI::Cell{found->second, 0};
      },
      ZRAI::Cell{3, 0}, path);
  EXPECT_EQ(path, (std::vector<ZRAI::Cell>{{9, 9}, {1, 0}, {2, 0}, {3, 0}}));
}

}  // namespace
