/*
 * Keeps one SQLite connection per store, opened once by openConnection, which also creates the
 * savedValues table, and two statements that prepared compiles on first use and keeps for later
 * calls. loadValue and storeValue bind their texts, run one step and let a StatementUse reset the
 * statement on each return path. The destructor finalizes both statements before closing the
 * connection, and the C functions create, configure and delete the record.
 */
#include "ZRDatabase.h"

#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <new>

namespace {

// Both columns are declared char(32), but SQLite's type affinity stores text of any length, so
// keys and values are not cut to 32 characters.
const char* const kCreateTable =
    "CREATE TABLE IF NOT EXISTS savedValues (key char(32) primary key, value char(32))";
// Outside text reaches SQL only as bound parameters.
const char* const kSelectValue = "SELECT value from savedValues WHERE key=?";
const char* const kUpsertValue = "INSERT OR REPLACE INTO savedValues (key, value) VALUES (?, ?)";

// Leaves a statement reset and unbound however its use ends, so no read transaction stays open.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* statement) : m_statement(statement) {}
  ~StatementUse() {
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* m_statement;
};

bool bindText(sqlite3_stmt* statement, int parameter, std::string_view text) {
  if (text.size() > INT_MAX) return false;
  // SQLITE_STATIC means SQLite does not copy the text, so the caller's view must outlive the step;
  // the StatementUse in each caller clears the bindings before it returns.
  return sqlite3_bind_text(statement, parameter, text.data(), static_cast<int>(text.size()), SQLITE_STATIC) ==
         SQLITE_OK;
}

}  // namespace

// Finalizing or closing a null pointer does nothing in SQLite, so a store that never opened is
// torn down the same way.
ZRDatabase::~ZRDatabase() {
  sqlite3_finalize(m_select);
  sqlite3_finalize(m_upsert);
  sqlite3_close(db);
}

bool ZRDatabase::openConnection() {
  if (db) return true;
  sqlite3* handle = nullptr;
  if (sqlite3_open(filePath.c_str(), &handle) != SQLITE_OK) {
    // A failed open still hands back a handle; no statement may run on it.
    sqlite3_close(handle);
    return false;
  }
  // synchronous = 0 lets commits return without waiting for the disk to sync.
  sqlite3_exec(handle, "pragma synchronous = 0", nullptr, nullptr, nullptr);
  sqlite3_exec(handle, kCreateTable, nullptr, nullptr, nullptr);
  db = handle;
  return true;
}

sqlite3_stmt* ZRDatabase::prepared(sqlite3_stmt*& statement, const char* sql) {
  if (!statement && sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    statement = nullptr;
  }
  return statement;
}

std::optional<std::string> ZRDatabase::loadValue(std::string_view key) {
  // Reading never creates the file: an unopened store opens only a file that exists and is readable and writable.
  if (!db && access(filePath.c_str(), R_OK | W_OK) != 0) return std::nullopt;
  if (!openConnection()) return std::nullopt;
  sqlite3_stmt* statement = prepared(m_select, kSelectValue);
  if (!statement) return std::nullopt;
  StatementUse use(statement);
  if (!bindText(statement, 1, key) || sqlite3_step(statement) != SQLITE_ROW) return std::nullopt;
  if (sqlite3_column_type(statement, 0) == SQLITE_NULL) return std::nullopt;
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  // The length is taken after sqlite3_column_text, so it matches the text form, and NUL bytes
  // inside the value are kept.
  return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
}

void ZRDatabase::storeValue(std::string_view key, std::optional<std::string_view> value) {
  if (!openConnection()) return;
  sqlite3_stmt* statement = prepared(m_upsert, kUpsertValue);
  if (!statement) return;
  StatementUse use(statement);
  bool bound = bindText(statement, 1, key) &&
               (value ? bindText(statement, 2, *value) : sqlite3_bind_null(statement, 2) == SQLITE_OK);
  if (bound) sqlite3_step(statement);
}

extern "C" ZRDatabase* ZRDatabaseOpen(const char* path) { return new (std::nothrow) ZRDatabase(path ? path : ""); }

extern "C" void ZRDatabaseSetTablesDirectory(ZRDatabase* database, const char* directory) {
  if (database) database->tablesDir = directory ? directory : "";
}

extern "C" void ZRDatabaseClose(ZRDatabase* database) {
  if (!database) return;
  if (database->scriptHandle) *database->scriptHandle = nullptr;
  delete database;
}
