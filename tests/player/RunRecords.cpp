/*
 * inOrder moves a cursor past each match, so the texts must appear in sequence without
 * overlapping. queryRows collects each result row through an sqlite3_exec callback.
 */
#include "RunRecords.h"

#include <sqlite3.h>

bool inOrder(const std::string& output, const std::vector<std::string>& texts) {
  size_t at = 0;
  for (const std::string& text : texts) {
    at = output.find(text, at);
    if (at == std::string::npos) return false;
    // Example: "ab" with {"a","b"} gives true, but with {"b","a"} gives false.
    at += text.size();
  }
  return true;
}

std::vector<std::string> queryRows(const std::string& path, const std::string& sql) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        db, sql.c_str(),
        [](void* out, int count, char** values, char**) {
          std::string row;
          // NULL columns become empty text.
          for (int i = 0; i < count; ++i) row += std::string(i ? "|" : "") + (values[i] ? values[i] : "");
          static_cast<std::vector<std::string>*>(out)->push_back(row);
          return 0;
        },
        &rows, nullptr);
  }
  // Closing is also needed when opening fails, because SQLite may still return a handle. Closing a
  // null handle does nothing.
  sqlite3_close(db);
  return rows;
}
