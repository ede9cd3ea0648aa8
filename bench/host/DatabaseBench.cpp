// `database` reads and writes from the scripts against bare prepared statements on the same file, in one run.
#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchSupport.h"
#include "PeerReporter.h"

namespace {

// The engine script stores '12345' under the key 'existing' when the engine starts, so
// LoadValueForKey and BareLookup both read a row that is present rather than timing a miss.
const char* const kEngine = "function initEngine() database.storeValueForKey('12345', 'existing') end";

// A function-local static builds the engine on first use and keeps it for the whole program;
// BareConnection also needs it, to find the save folder.
zrbench::BenchEngine& engine() {
  static zrbench::BenchEngine instance(kEngine);
  return instance;
}

// A second connection to the store's file, set up as the store sets up its own.
class BareConnection {
 public:
  BareConnection() {
    // This is the file the engine's store keeps in its save folder, so both connections read and
    // write one database.
    std::string file = engine().saveDir() + "persistent.save";
    if (sqlite3_open(file.c_str(), &m_db) != SQLITE_OK) fail("open");
    // With synchronous off, SQLite does not wait for the disk after each write, so BareUpsert pays
    // what the store's own writes pay.
    sqlite3_exec(m_db, "pragma synchronous = 0", nullptr, nullptr, nullptr);
    // Both statements are prepared once here and reused by every call; if either fails to prepare,
    // the program exits through fail.
    if (sqlite3_prepare_v2(m_db, "SELECT value from savedValues WHERE key=?", -1, &m_select, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(m_db, "INSERT OR REPLACE INTO savedValues (key, value) VALUES (?, ?)", -1, &m_upsert,
                           nullptr) != SQLITE_OK)
      fail("prepare");
  }
  ~BareConnection() {
    sqlite3_finalize(m_select);
    sqlite3_finalize(m_upsert);
    sqlite3_close(m_db);
  }

  const unsigned char* lookup(const char* key) {
    // SQLITE_STATIC tells SQLite not to copy the key, so the key must stay valid until the reset;
    // the benchmarks pass string literals.
    sqlite3_bind_text(m_select, 1, key, -1, SQLITE_STATIC);
    // The text pointer belongs to the statement and stops being valid at the reset below, so
    // callers may only hand it to DoNotOptimize.
    const unsigned char* value = sqlite3_step(m_select) == SQLITE_ROW ? sqlite3_column_text(m_select, 0) : nullptr;
    sqlite3_reset(m_select);
    return value;
  }

  void upsert(const char* key, const char* value) {
    sqlite3_bind_text(m_upsert, 1, key, -1, SQLITE_STATIC);
    sqlite3_bind_text(m_upsert, 2, value, -1, SQLITE_STATIC);
    sqlite3_step(m_upsert);
    sqlite3_reset(m_upsert);
  }

 private:
  [[noreturn]] void fail(const char* what) {
    fprintf(stderr, "bare connection: %s failed: %s\n", what, sqlite3_errmsg(m_db));
    std::exit(1);
  }
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_select = nullptr;
  sqlite3_stmt* m_upsert = nullptr;
};

// main calls engine() before bare(), so the store has already opened the file when this connection
// prepares against savedValues.
BareConnection& bare() {
  static BareConnection instance;
  return instance;
}

// This leaves database[name] on top of the stack and removes the table beneath it, so the loops
// find the function at -1.
void pushDatabaseFunction(lua_State* L, const char* name) {
  lua_getglobal(L, "database");
  lua_getfield(L, -1, name);
  lua_remove(L, -2);
}

void LoadValueForKey(benchmark::State& state) {
  lua_State* L = engine().L();
  pushDatabaseFunction(L, "loadValueForKey");
  for (auto _ : state) {
    // lua_call pops the function it calls, so each call works on a copy and the original stays in
    // place for the next iteration.
    lua_pushvalue(L, -1);
    lua_pushliteral(L, "existing");
    lua_call(L, 1, 1);
    benchmark::DoNotOptimize(lua_tostring(L, -1));
    lua_pop(L, 1);
  }
  // Popping the original function restores the stack for the next repetition, which uses the same
  // shared state.
  lua_pop(L, 1);
  zrbench::setCallsPerIteration(state, 1);
}

void BareLookup(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(bare().lookup("existing"));
  zrbench::setCallsPerIteration(state, 1);
}

void StoreValueForKey(benchmark::State& state) {
  lua_State* L = engine().L();
  pushDatabaseFunction(L, "storeValueForKey");
  // Each call stores a larger number than the last, so every write changes the row's value instead
  // of repeating it.
  lua_Integer value = 0;
  for (auto _ : state) {
    lua_pushvalue(L, -1);
    lua_pushinteger(L, ++value);
    lua_pushliteral(L, "score");
    lua_call(L, 2, 0);
  }
  lua_pop(L, 1);
  zrbench::setCallsPerIteration(state, 1);
}

void BareUpsert(benchmark::State& state) {
  long value = 0;
  char text[24];
  for (auto _ : state) {
    // 24 bytes hold any 64-bit long in decimal, with its sign and terminator.
    snprintf(text, sizeof text, "%ld", ++value);
    // The key 'bareScore' is not the 'score' key the script writes, so the two benchmarks update
    // separate rows.
    bare().upsert("bareScore", text);
  }
  zrbench::setCallsPerIteration(state, 1);
}

BENCHMARK(LoadValueForKey)->Apply(zrbench::repeat);
BENCHMARK(BareLookup)->Apply(zrbench::repeat);
BENCHMARK(StoreValueForKey)->Apply(zrbench::repeat);
BENCHMARK(BareUpsert)->Apply(zrbench::repeat);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Both are built before any benchmark runs, so engine start-up and statement preparation stay
  // out of the first measured repetition.
  engine();
  bare();
  // A goal of 2.0 is met while the load takes at most twice as long as the bare lookup; the store
  // pair has goal 0, so it is printed without a goal.
  zrbench::PeerReporter reporter({
      {"LoadValueForKey", "BareLookup", "database.loadValueForKey against a bare prepared lookup", 2.0,
       "within 2x"},
      {"StoreValueForKey", "BareUpsert", "database.storeValueForKey against a bare prepared upsert", 0, ""},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printComparisons();
  benchmark::Shutdown();
  return 0;
}
