/*
 * Tests the database library against the SQLite file persistent.save in the save folder. It checks
 * that values come back as text, that the file appears with the first store, that values last
 * across states and stay readable by the sqlite3 tool, that bad keys and unopenable stores write
 * nothing, and that a library which is shut down, collected or replaced no longer reaches the
 * store. SavedEngine gives each state its own resource folder while several states can share one
 * save folder. query reads the file read-only, independent of the engine.
 */
#include <gtest/gtest.h>
#include <lua.hpp>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "ZRDatabase.h"

namespace {

namespace fs = std::filesystem;

const char* const kEngine = "function initEngine() end";

// An engine state over a save folder that outlives it, so several states can share one store.
class SavedEngine {
 public:
  // The save folder path gets a trailing slash, which getTablesDirectoryPath later reports back.
  SavedEngine(const zrtest::TempDir& saves, const std::string& engineSource = kEngine)
      : m_saveDir(saves.str() + "/") {
    // Each state gets its own resource folder holding engine.lua, so the engine source can differ
    // between states.
    m_resources.write("engine.lua", engineSource);
    m_state = ZR_NewState();
    ZR_Init(m_state, m_resources.str().c_str(), m_saveDir.c_str());
  }
  ~SavedEngine() { destroy(); }
  // Can be called more than once. The pointer is cleared, so the destructor won't destroy the
  // state a second time.
  void destroy() {
    if (m_state) ZR_DestroyState(m_state);
    m_state = nullptr;
  }
  ZR_State* state() const { return m_state; }

  // Runs `body` as a function and returns its result as text; an error fails the test.
  std::string call(const std::string& body) {
    lua_State* L = m_state->luaState;
    // tostring turns every result into text, including nil as "nil".
    std::string chunk = "return tostring(((function() " + body + " end)()))";
    std::string result;
    // On a load or run error the message is at the stack top; the result stays "".
    if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0)
      ADD_FAILURE() << body << ": " << lua_tostring(L, -1);
    else
      result = lua_tostring(L, -1);
    // Clears the stack after each call, whatever the outcome.
    lua_settop(L, 0);
    return result;
  }

 private:
  zrtest::TempDir m_resources;
  std::string m_saveDir;
  ZR_State* m_state = nullptr;
};

fs::path storeFile(const zrtest::TempDir& saves) { return saves.path() / "persistent.save"; }

// Reads a store file directly: the answer of `sql` (first column of the first row) as text, "" for none.
std::string query(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string answer;
  // Opened read-only, so querying a missing file creates nothing and yields "".
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
      answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
  }
  // Runs even when opening failed, because sqlite3_open_v2 can hand back a handle on failure, and
  // closing a null handle does nothing.
  sqlite3_close(db);
  return answer;
}

TEST(DatabaseLibrary, StoredValuesComeBackAsText) {
  zrtest::TempDir saves;
  SavedEngine engine(saves);
  struct Case {
    const char* store;  // arguments of storeValueForKey
    const char* key;
    const char* loaded;  // type and value of loadValueForKey(key)
  } cases[] = {
      {"true, 'sound'", "'sound'", "string true"},
      {"false, 'music'", "'music'", "string false"},
      {"3, 'level'", "'level'", "string 3"},
      {"2.5, 'speed'", "'speed'", "string 2.5"},
      {"\"it's\", \"q'k\"", "\"q'k\"", "string it's"},
      {"'v', \"x'); DROP TABLE savedValues; --\"", "\"x'); DROP TABLE savedValues; --\"", "string v"},
      {"'seven', 7", "7", "string seven"},
      {"nil, 'k'", "'k'", "nil nil"},
      {"{}, 't'", "'t'", "nil nil"},
      {"'a\\0b', 'zero'", "'zero'", "string a\\0b"},
      {"'ignored', 'x', 'last'", "'last'", "string x"},
  };
  for (const auto& c : cases) {
    std::string body = std::string("database.storeValueForKey(") + c.store + ") local v = database.loadValueForKey(" +
                       c.key + ") return type(v) .. ' ' .. string.gsub(tostring(v), '%z', '\\\\0')";
    EXPECT_EQ(engine.call(body), c.loaded) << c.store;
  }
  // 100 characters come back whole, even though the column is declared char(32).
  EXPECT_EQ(engine.call("database.storeValueForKey(string.rep('x', 100), 'long') "
                        "return database.loadValueForKey('long') == string.rep('x', 100)"),
            "true");
  EXPECT_EQ(engine.call("database.storeValueForKey('a', 'level') database.storeValueForKey('b', 'level') "
                        "return database.loadValueForKey('level')"),
            "b");
  // Storing a second time under 'level' replaced the row instead of adding one.
  EXPECT_EQ(query(storeFile(saves), "SELECT count(*) FROM savedValues WHERE key='level'"), "1");
  EXPECT_EQ(query(storeFile(saves), "SELECT count(*) FROM sqlite_master WHERE name='savedValues'"), "1");
}

TEST(DatabaseLibrary, FileIsCreatedByTheFirstStoreOnly) {
  zrtest::TempDir saves;
  SavedEngine engine(saves);
  // A load before any store leaves the file missing.
  EXPECT_EQ(engine.call("return database.loadValueForKey('anything')"), "nil");
  EXPECT_FALSE(fs::exists(storeFile(saves)));
  engine.call("database.storeValueForKey('1', 'launchCount')");
  ASSERT_TRUE(fs::exists(storeFile(saves)));
  EXPECT_EQ(query(storeFile(saves), "SELECT sql FROM sqlite_master WHERE name='savedValues'"),
            "CREATE TABLE savedValues (key char(32) primary key, value char(32))");
  EXPECT_EQ(query(storeFile(saves), "SELECT value FROM savedValues WHERE key='launchCount'"), "1");
}

TEST(DatabaseLibrary, ValuesPersistAcrossStatesOnOneSaveFolder) {
  zrtest::TempDir saves;
  {
    SavedEngine first(saves);
    // The first state is destroyed at the end of this block, before the second one opens the
    // store.
    first.call("database.storeValueForKey(41, 'launchCount')");
  }
  SavedEngine second(saves);
  // The stored 41 loads as a string, so it is converted with tonumber before adding.
  EXPECT_EQ(second.call("local n = tonumber(database.loadValueForKey('launchCount')) + 1 "
                        "database.storeValueForKey(n, 'launchCount') return n"),
            "42");
  second.destroy();
  EXPECT_EQ(query(storeFile(saves), "SELECT value FROM savedValues WHERE key='launchCount'"), "42");
}

TEST(DatabaseLibrary, ReadsAndExtendsAFileWrittenByTheSqliteTool) {
  zrtest::TempDir saves;
  std::string sql =
      "CREATE TABLE savedValues (key char(32) primary key, value char(32));"
      "INSERT INTO savedValues VALUES ('highScore', '1200');"
      "INSERT INTO savedValues VALUES ('name', 'O''Neil');"
      "INSERT INTO savedValues VALUES ('level', 7);"
      "INSERT INTO savedValues VALUES ('cleared', NULL);";
  // The file is made outside the engine, by the sqlite3 command-line tool.
  std::string command = "sqlite3 '" + storeFile(saves).string() + "' \"" + sql + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  SavedEngine engine(saves);
  EXPECT_EQ(engine.call("return database.loadValueForKey('highScore')"), "1200");
  EXPECT_EQ(engine.call("return database.loadValueForKey('name')"), "O'Neil");
  // The integer 7 inserted by the tool still loads as a string.
  EXPECT_EQ(engine.call("return type(database.loadValueForKey('level')) .. database.loadValueForKey('level')"),
            "string7");
  // A NULL value loads as nil.
  EXPECT_EQ(engine.call("return database.loadValueForKey('cleared')"), "nil");
  engine.call("database.storeValueForKey('1300', 'highScore')");
  // The state is destroyed before the tool reads the file again, so the engine has closed the
  // store.
  engine.destroy();

  std::string read = "sqlite3 '" + storeFile(saves).string() +
                     "' \"SELECT value FROM savedValues WHERE key='highScore'\" > '" +
                     (saves.path() / "out.txt").string() + "'";
  ASSERT_EQ(std::system(read.c_str()), 0);
  // The tool prints the value followed by a newline.
  EXPECT_EQ(zrtest::readFile(saves.path() / "out.txt"), "1300\n");
}

TEST(DatabaseLibrary, AKeyWithoutTextStoresNothing) {
  zrtest::TempDir saves;
  SavedEngine engine(saves);
  engine.call("database.storeValueForKey('first', 'k')");
  // Keys that are not text (nil, a boolean, a table or no argument) must leave the single row
  // stored above as the only one.
  const char* const calls[] = {
      "database.storeValueForKey('v', nil)", "database.storeValueForKey('v', true)",
      "database.storeValueForKey('v', {})",  "database.storeValueForKey()",
      "database.storeValueForKey(nil)",
  };
  for (const char* c : calls) {
    engine.call(c);
    EXPECT_EQ(query(storeFile(saves), "SELECT count(*) FROM savedValues"), "1") << c;
  }
  // With one argument the key is that argument and the value is missing, so NULL.
  engine.call("database.storeValueForKey('only')");
  EXPECT_EQ(query(storeFile(saves), "SELECT count(*) FROM savedValues WHERE key='only' AND value IS NULL"), "1");
  // Loading with no key, or with a table as key, gives nil.
  EXPECT_EQ(engine.call("return database.loadValueForKey()"), "nil");
  EXPECT_EQ(engine.call("return database.loadValueForKey({})"), "nil");
}

TEST(DatabaseLibrary, AStoreThatCannotBeOpenedIssuesNothing) {
  zrtest::TempDir saves;
  // A folder at the store's path means the store file can't be opened.
  fs::create_directory(storeFile(saves));
  SavedEngine engine(saves);
  EXPECT_EQ(engine.call("database.storeValueForKey('v', 'k') return database.loadValueForKey('k')"), "nil");
  // The folder is left as it was.
  EXPECT_TRUE(fs::is_directory(storeFile(saves)));

  // Opening inside folders that don't exist gives a database with a null handle. Store and load
  // then do nothing, and no folders are made.
  ZRDatabase* missing = ZRDatabaseOpen((saves.str() + "/no/such/folder/persistent.save").c_str());
  missing->storeValue("k", "v");
  EXPECT_EQ(missing->db, nullptr);
  EXPECT_FALSE(missing->loadValue("k"));
  ZRDatabaseClose(missing);
  EXPECT_FALSE(fs::exists(saves.path() / "no"));
}

TEST(DatabaseLibrary, TablesDirectoryIsTheSaveFolderAndNoSaveFolderMeansNoLibrary) {
  zrtest::TempDir saves;
  SavedEngine engine(saves);
  EXPECT_EQ(engine.call("return database.getTablesDirectoryPath()"), saves.str() + "/");
  // The second argument builds the engine without a save folder, so no database library or state
  // database exists.
  zrtest::Engine without(kEngine, false);
  EXPECT_EQ(without.eval("database"), "nil");
  EXPECT_EQ(without.state()->database, nullptr);
}

TEST(DatabaseLibrary, ShutdownSeesAClosedStoreAndNothingReachesTheFile) {
  zrtest::TempDir saves;
  zrtest::LogCapture log;
  {
    // shutdownEngine runs while the state is destroyed, after the store has been closed.
    SavedEngine engine(saves, R"(
      function initEngine() end
      function shutdownEngine()
        database.storeValueForKey('late', 'k')
        NativeDebugTrace('shutdown', database.loadValueForKey('first'), database.getTablesDirectoryPath(),
                         select('#', database.storeValueForKey('late', 'k')))
      end)");
    engine.call("database.storeValueForKey('kept', 'first')");
  }
  // During shutdown, load and the directory path give nil and store returns no values.
  EXPECT_TRUE(log.contains("Lua: shutdown nil nil 0")) << log.text();
  // Only 'kept' reached the file; both stores made during shutdown were dropped.
  EXPECT_EQ(query(storeFile(saves), "SELECT count(*) FROM savedValues"), "1");
}

TEST(DatabaseLibrary, ACollectedLibraryLeavesTheStoreSafeToClose) {
  zrtest::TempDir saves;
  SavedEngine engine(saves);
  // Both references to the library table are dropped, so nothing keeps it reachable.
  engine.call("database.storeValueForKey('v', 'k') database = nil package.loaded.database = nil");
  // Collected from outside any script call, so no stale register of a running chunk keeps the library alive.
  lua_gc(engine.state()->luaState, LUA_GCCOLLECT, 0);
  lua_gc(engine.state()->luaState, LUA_GCCOLLECT, 0);
  // Collecting the library cleared the database's handle to it.
  EXPECT_EQ(engine.state()->database->scriptHandle, nullptr);
  engine.destroy();
  // Destroying the state afterwards still leaves the stored value in the file.
  EXPECT_EQ(query(storeFile(saves), "SELECT value FROM savedValues WHERE key='k'"), "v");
}

TEST(DatabaseLibrary, ReopeningTheLibraryCutsOffTheOldOne) {
  zrtest::TempDir saves;
  SavedEngine engine(saves);
  engine.call("oldLoad = database.loadValueForKey");
  // Loading the library again replaces the global and cuts off the function saved from the old
  // library.
  ZRDatabaseLoadLib(engine.state()->database, engine.state()->luaState);
  EXPECT_EQ(engine.call("database.storeValueForKey('v', 'k') "
                        "return tostring(oldLoad('k')) .. ' ' .. database.loadValueForKey('k')"),
            "nil v");
  engine.destroy();  // the old library's handle must not be written through after the store is gone
}

}  // namespace
