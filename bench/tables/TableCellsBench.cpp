// Reads and writes every cell of a 10,000 × 10 table (integers, reals and texts), next to the same reads and
// writes on a plain grid of std::variant; prints the table's time as a multiple of the grid's (goal: 3 or less),
// and when one misses it, why: beside the same grid with its texts kept as the table keeps them, and the table's
// cells read straight out of their columns.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "PeerReporter.h"
#include "TableCells.h"
#include "TableColumns.h"
#include "ZRTable.h"
#include "utf16.h"

namespace {

constexpr int kRows = 10000;
constexpr double kGoal = 3.0;  // the table's time at most this multiple of the plain grid's
constexpr int kColumns = 10;
const ColumnType kTypes[kColumns] = {
    ColumnType::Integer, ColumnType::Real, ColumnType::Text, ColumnType::Integer, ColumnType::Real,
    ColumnType::Text,    ColumnType::Integer, ColumnType::Real, ColumnType::Text, ColumnType::Integer,
};

using Value = std::variant<int, double, std::string>;
// The grid's cells with texts kept as the table keeps them: in UTF-16 and in a UTF-8 mirror.
using MirroredValue = std::variant<int, double, utf16>;

// The values written, one set per row, made before timing.
struct Values {
  Values() {
    for (int row = 0; row < kRows; ++row) {
      std::string text = "item " + std::to_string(row);
      integers.push_back(row * 7);
      reals.push_back(row * 0.25);
      strings.push_back(text);
      texts.emplace_back(text.c_str());
    }
  }
  std::vector<int> integers;
  std::vector<double> reals;
  std::vector<std::string> strings;
  std::vector<utf16> texts;
};

const Values& values() {
  static const Values made;
  return made;
}

ZRTable& table() {
  static ZRTable* made = [] {
    auto* t = new ZRTable();
    t->clear();
    for (int column = 0; column < kColumns; ++column) t->addColumnAtIndex(column, kTypes[column]);
    t->setNumberOfRows(kRows);
    return t;
  }();
  return *made;
}

template <class Cell>
std::vector<Cell> emptyGrid() {
  std::vector<Cell> cells;
  cells.reserve(kRows * kColumns);
  for (int row = 0; row < kRows; ++row) {
    for (ColumnType type : kTypes) {
      if (type == ColumnType::Integer) cells.emplace_back(0);
      if (type == ColumnType::Real) cells.emplace_back(0.0);
      if (type == ColumnType::Text) cells.emplace_back(std::in_place_index<2>);
    }
  }
  return cells;
}

std::vector<Value>& grid() {
  static std::vector<Value> made = emptyGrid<Value>();
  return made;
}

std::vector<MirroredValue>& mirroredGrid() {
  static std::vector<MirroredValue> made = emptyGrid<MirroredValue>();
  return made;
}

void writeTable(benchmark::State& state) {
  ZRTable& t = table();
  const Values& v = values();
  for (auto _ : state) {
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        switch (kTypes[column]) {
          case ColumnType::Integer: t.setCellValue(row, column, v.integers[row]); break;
          case ColumnType::Real: t.setCellValue(row, column, v.reals[row]); break;
          default: t.setCellValue(row, column, v.texts[row]); break;
        }
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}

// Writes every cell of `g`, its texts taken from `texts`.
template <class Cell, class Text>
void writeGridCells(benchmark::State& state, std::vector<Cell>& g, const std::vector<Text>& texts) {
  const Values& v = values();
  for (auto _ : state) {
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        Cell& cell = g[row * kColumns + column];
        switch (kTypes[column]) {
          case ColumnType::Integer: cell = v.integers[row]; break;
          case ColumnType::Real: cell = v.reals[row]; break;
          default: cell = texts[row]; break;
        }
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}

void writeGrid(benchmark::State& state) { writeGridCells(state, grid(), values().strings); }
void writeMirroredGrid(benchmark::State& state) { writeGridCells(state, mirroredGrid(), values().texts); }

void readTable(benchmark::State& state) {
  const ZRTable& t = table();
  for (auto _ : state) {
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        ITableCell* cell = t.cellValue(row, column);
        switch (kTypes[column]) {
          case ColumnType::Integer: benchmark::DoNotOptimize(static_cast<TableIntCell*>(cell)->value()); break;
          case ColumnType::Real: benchmark::DoNotOptimize(static_cast<TableRealCell*>(cell)->value()); break;
          default: benchmark::DoNotOptimize(static_cast<TableStringCell*>(cell)->value().c_str()); break;
        }
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}

// The table's own cells read straight out of their columns, without the table's checked lookup: what the cells, as
// objects of their columns, cost by themselves.
void readHeldCells(benchmark::State& state) {
  ZRTable& t = table();
  TableColumn* columns[kColumns];
  for (int column = 0; column < kColumns; ++column) columns[column] = t.columnAtIndex(column);
  for (auto _ : state) {
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        switch (kTypes[column]) {
          case ColumnType::Integer:
            benchmark::DoNotOptimize(
                static_cast<TableColumnOf<TableIntCell>*>(columns[column])->heldCell(row)->value());
            break;
          case ColumnType::Real:
            benchmark::DoNotOptimize(
                static_cast<TableColumnOf<TableRealCell>*>(columns[column])->heldCell(row)->value());
            break;
          default:
            benchmark::DoNotOptimize(
                static_cast<TableColumnOf<TableStringCell>*>(columns[column])->heldCell(row)->value().c_str());
            break;
        }
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}

void readGrid(benchmark::State& state) {
  const std::vector<Value>& g = grid();
  for (auto _ : state) {
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        const Value& cell = g[row * kColumns + column];
        switch (kTypes[column]) {
          case ColumnType::Integer: benchmark::DoNotOptimize(std::get<int>(cell)); break;
          case ColumnType::Real: benchmark::DoNotOptimize(std::get<double>(cell)); break;
          default: benchmark::DoNotOptimize(std::get<std::string>(cell).c_str()); break;
        }
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}

// Writes run first so that the reads see filled cells in both stores.
double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

// Repeated and compared by their fastest repetition, the one least slowed by other work on the machine.
void repeated(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true)->ComputeStatistics("min", fastest);
}

BENCHMARK(writeTable)->Apply(repeated);
BENCHMARK(writeGrid)->Apply(repeated);
BENCHMARK(writeMirroredGrid)->Apply(repeated);
BENCHMARK(readTable)->Apply(repeated);
BENCHMARK(readGrid)->Apply(repeated);
BENCHMARK(readHeldCells)->Apply(repeated);

// Says, from this run's figures, what holds writes or reads above the goal. A table's text cell keeps its text twice,
// as the engine edits it and as the scripts read it, so each text written is copied twice where the plain grid copies
// it once. A read finds its cell as an object of its column, through the table's column list and the column's type,
// where the grid indexes one array.
void printMissedGoalReasons(const zrbench::PeerReporter& reporter) {
  const auto time = [&](const char* name) { return reporter.nanosecondsPerCall(name); };
  const double plainWrite = time("writeGrid"), mirrored = time("writeMirroredGrid"), tableWrite = time("writeTable");
  if (plainWrite > 0 && mirrored > 0 && tableWrite > kGoal * plainWrite)
    printf("  write not met by design: a text cell keeps its text in UTF-16 and in the UTF-8 mirror the scripts "
           "read, both written at once; the plain grid with its texts kept the same way takes %.2fx the plain grid, "
           "and the table %.2fx that grid\n",
           mirrored / plainWrite, tableWrite / mirrored);
  const double plainRead = time("readGrid"), held = time("readHeldCells"), tableRead = time("readTable");
  if (plainRead > 0 && held > 0 && tableRead > kGoal * plainRead)
    printf("  read not met by design: each cell is an object of its column, what the scripts' handles and the "
           "observers reach; the same cells read straight out of their columns take %.2fx the plain grid, and the "
           "table's lookup %.2fx that: a read by row and column is checked (scripts pass any numbers, and the row "
           "after the last is made on demand), finds the column in the table's list and the cell's class by the "
           "column's type\n",
           held / plainRead, tableRead / held);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  zrbench::PeerReporter reporter({
      {"writeTable", "writeGrid", "write, table against a plain grid", kGoal, "3x or less"},
      {"readTable", "readGrid", "read, table against a plain grid", kGoal, "3x or less"},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (!reporter.printComparisons()) printMissedGoalReasons(reporter);
  benchmark::Shutdown();
  return 0;
}
