// The engine state's key/value store: one SQLite file in the save directory holding the table "savedValues",
// opened on first use, and the script library `database` over it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ZREngine.h"

struct sqlite3;
struct sqlite3_stmt;

struct ZRDatabase {
  std::string filePath;
  std::string tablesDir;
  sqlite3* db = nullptr;  // null until the file is first opened

  explicit ZRDatabase(std::string path) : filePath(std::move(path)) {}
  ~ZRDatabase();
  ZRDatabase(const ZRDatabase&) = delete;
  ZRDatabase& operator=(const ZRDatabase&) = delete;

  // The text stored under `key`; nothing for a missing row, a NULL value or a file that cannot be used. A file
  // that does not exist yet is not created.
  std::optional<std::string> loadValue(std::string_view key);
  // Stores `value` (nothing stores SQL NULL) under `key`, creating the file when needed.
  void storeValue(std::string_view key, std::optional<std::string_view> value);

  // The pointer slot of the `database` library's upvalue, nulled when the store closes so a late script call
  // finds no store instead of freed memory.
  ZRDatabase** scriptHandle = nullptr;

 private:
  bool openConnection();
  sqlite3_stmt* prepared(sqlite3_stmt*& statement, const char* sql);

  sqlite3_stmt* m_select = nullptr;
  sqlite3_stmt* m_upsert = nullptr;
};

extern "C" {
ZRDatabase* ZRDatabaseOpen(const char* path);  // touches no file
void ZRDatabaseSetTablesDirectory(ZRDatabase* database, const char* directory);
void ZRDatabaseLoadLib(ZRDatabase* database, lua_State* L);  // the global library `database`
void ZRDatabaseClose(ZRDatabase* database);                   // closes the file when open and frees the record
}

// Creates the state's store for saveDir + "persistent.save" and opens the `database` library; nothing without a
// save directory.
void ZR_LoadDatabaseLib(ZR_State* state, const char* saveDir);
