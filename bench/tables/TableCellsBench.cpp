// Reads and writes every cell of a 10,000 × 10 table (integers, reals and texts), next to the same reads and
// writes on a plain grid of std::variant; prints the table's time as a multiple of the grid's (goal: 3 or less).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "PeerReporter.h"
#include "ZRTable.h"

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 10;
const ColumnType kTypes[kColumns] = {
    ColumnType::Integer, ColumnType::Real, ColumnType::Text, ColumnType::Integer, ColumnType::Real,
    ColumnType::Text,    ColumnType::Integer, ColumnType::Real, ColumnType::Text, ColumnType::Integer,
};

using Value = std::variant<int, double, std::string>;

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

std::vector<Value>& grid() {
  static std::vector<Value> made = [] {
    std::vector<Value> cells;
    cells.reserve(kRows * kColumns);
    for (int row = 0; row < kRows; ++row) {
      for (ColumnType type : kTypes) {
        if (type == ColumnType::Integer) cells.emplace_back(0);
        if (type == ColumnType::Real) cells.emplace_back(0.0);
        if (type == ColumnType::Text) cells.emplace_back(std::string());
      }
    }
    return cells;
  }();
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

void writeGrid(benchmark::State& state) {
  std::vector<Value>& g = grid();
  const Values& v = values();
  for (auto _ : state) {
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        Value& cell = g[row * kColumns + column];
        switch (kTypes[column]) {
          case ColumnType::Integer: cell = v.integers[row]; break;
          case ColumnType::Real: cell = v.reals[row]; break;
          default: cell = v.strings[row]; break;
        }
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}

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
BENCHMARK(readTable)->Apply(repeated);
BENCHMARK(readGrid)->Apply(repeated);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  zrbench::PeerReporter reporter({
      {"writeTable", "writeGrid", "write, table against a plain grid", 3.0, "3x or less"},
      {"readTable", "readGrid", "read, table against a plain grid", 3.0, "3x or less"},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printComparisons();
  benchmark::Shutdown();
  return 0;
}
