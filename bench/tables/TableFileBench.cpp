// Loading a 5 MB enciphered table file (reading, deciphering, parsing and building the table), next to a bare
// expat parse of the deciphered bytes with empty handlers. Prints the load's throughput as a share of the bare
// parse's (goal: 0.4 or more).
#include <benchmark/benchmark.h>
#include <expat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "PeerReporter.h"
#include "ZRCrypto.h"
#include "ZRTable.h"

namespace {

// Row count of the generated table; main also prints it in its measured reason.
constexpr int kRows = 44000;

// A game-like table: names, counts, prices, flags, angles and sound names.
std::string tableXml() {
  ZRTable table;
  table.clear();
  const ColumnType types[] = {ColumnType::Text,    ColumnType::Integer, ColumnType::Real,  ColumnType::Boolean,
                              ColumnType::Integer, ColumnType::Angle,   ColumnType::Sound, ColumnType::Text};
  for (int c = 0; c < 8; ++c) table.addColumnAtIndex(c, types[c]);
  table.setNumberOfRows(kRows);
  for (int r = 0; r < kRows; ++r) {
    // Every seventh row (r = 0, 7, 14…) gets a comma and quotes in its name.
    std::string name = "item " + std::to_string(r) + (r % 7 ? "" : ", \"rare\"");
    table.setCellValue(r, 0, utf16(name.c_str()));
    // Counts cycle below 1000, e.g. r = 100 gives 1300 % 1000 = 300.
    table.setCellValue(r, 1, r * 13 % 1000);
    table.setCellValue(r, 2, r * 0.37);
    table.setCellValue(r, 3, r % 2);
    table.setCellValue(r, 4, -r);
    table.setCellValue(r, 5, (r % 360) * 1.0);
    table.setCellValue(r, 6, utf16(("sfx/hit" + std::to_string(r % 50) + ".caf").c_str()));
    // Every third row (r % 3 == 0) holds a UTF-8 é and &, < and >, which the XML text cannot hold
    // raw.
    table.setCellValue(r, 7, utf16(r % 3 ? "plain" : "caf\xC3\xA9 & <tea>"));
    table.setRowTitle(r, utf16(("row" + std::to_string(r)).c_str()));
  }
  // This UTF-8 text is what the bare parse reads and what every benchmark counts as bytes
  // processed.
  return utf16(table.getFileStream()).utf8();
}

struct Input {
  std::string plain;
  std::string path;

  Input() : plain(tableXml()) {
    std::string padded = plain;
    // Rounds the length up to a multiple of 16 with spaces, e.g. 1,000,001 bytes become 1,000,016;
    // whitespace after the root element is still well-formed XML.
    padded.resize((padded.size() + 15) / 16 * 16, ' ');
    std::unique_ptr<uint8_t, decltype(&free)> enciphered(
        ZRCrypto::encrypt(padded.data(), padded.size(), ZRCrypto::getGameKey()), free);
    // The process id keeps concurrent runs from sharing one file.
    path = (std::filesystem::temp_directory_path() / ("zr-table-bench-" + std::to_string(getpid()))).string();
    // The file gets exactly padded.size() bytes of the enciphered buffer.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(enciphered.get()), std::streamsize(padded.size()));
  }
  // The file is removed when the static Input is destroyed at exit.
  ~Input() { std::filesystem::remove(path); }
};

const Input& input() {
  // Built on the first call (main's printf), so the table and file exist before any timing.
  static const Input made;
  return made;
}

void loadEncipheredTable(benchmark::State& state) {
  const Input& in = input();
  // The path is converted once, outside the timed loop.
  utf16 path(in.path.c_str());
  for (auto _ : state) {
    // A fresh table each iteration, so every load starts empty and its destruction is timed too.
    ZRTable table;
    if (!table.loadTable(path)) state.SkipWithError("the table did not load");
    // Using the row count keeps the load from being optimized away.
    benchmark::DoNotOptimize(table.numberOfRows());
  }
  // Counted in plain XML bytes, not file bytes, so all three throughputs share one basis.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.plain.size()));
}

// Deciphering alone, into memory, as the load does it (the reading thread and its helpers).
void decipherOnly(benchmark::State& state) {
  const Input& in = input();
  std::ifstream file(in.path, std::ios::binary);
  // Read once before the loop, so disk reading is not timed.
  const std::string ciphertext((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (auto _ : state) {
    std::unique_ptr<uint8_t, decltype(&free)> plain(ZRCrypto::decrypt(ciphertext.data(), ciphertext.size()), free);
    if (!plain) state.SkipWithError("the file did not decipher");
    benchmark::DoNotOptimize(plain.get());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.plain.size()));
}

// Empty handlers make expat still tokenize every element and text run, with nothing done for them.
void XMLCALL noStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL noEnd(void*, const XML_Char*) {}
void XMLCALL noText(void*, const XML_Char*, int) {}

void bareExpatParse(benchmark::State& state) {
  const std::string& plain = input().plain;
  for (auto _ : state) {
    // A new parser each iteration, matching the load's fresh table.
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetElementHandler(parser, noStart, noEnd);
    XML_SetCharacterDataHandler(parser, noText);
    // The whole document in one call, marked final.
    if (XML_Parse(parser, plain.data(), static_cast<int>(plain.size()), 1) == XML_STATUS_ERROR)
      state.SkipWithError("the document did not parse");
    XML_ParserFree(parser);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(plain.size()));
}

// The fastest repetition, reported as the "min" statistic.
double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

void repeated(benchmark::internal::Benchmark* b) {
  // Five repetitions with only aggregates (and the min) reported.
  b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics("min", fastest);
}

BENCHMARK(loadEncipheredTable)->Apply(repeated);
BENCHMARK(bareExpatParse)->Apply(repeated);
BENCHMARK(decipherOnly)->Apply(repeated);

}  // namespace

int main(int argc, char** argv) {
  if (!zrbench::initializeInterleaved(argc, argv)) return 1;
  // This first call to input() builds the table and writes the file.
  printf("table file: %.2f MB of table XML, enciphered\n", input().plain.size() / 1e6);
  // Throughput is bytes over time: at least 0.4x the bare parse's throughput is at most 2.5x its time.
  zrbench::PeerReporter reporter({
      {"loadEncipheredTable", "bareExpatParse", "enciphered table load against a bare expat parse", 2.5,
       "at least 0.4x the bare parse's throughput"},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The breakdown below is printed only when printComparisons returns false.
  if (!reporter.printComparisons()) {
    const double load = reporter.nanosecondsPerCall("loadEncipheredTable") / 1e6;
    const double parse = reporter.nanosecondsPerCall("bareExpatParse") / 1e6;
    const double decipher = reporter.nanosecondsPerCall("decipherOnly") / 1e6;
    // Printed only when all three benchmarks reported a positive time.
    if (load > 0 && parse > 0 && decipher > 0)
      printf("  measured reason: deciphering alone takes %.1f ms (%.2fx the bare parse's %.1f ms) and overlaps the "
             "parse; the other %.1f ms of the %.1f ms load are the table's own work, which a parse with empty "
             "handlers does not do: its handlers gathering each column's text and %d rows of cells read into "
             "typed columns\n",
             decipher, decipher / parse, parse, load - std::max(decipher, parse), load, kRows);
  }
  benchmark::Shutdown();
  return 0;
}
