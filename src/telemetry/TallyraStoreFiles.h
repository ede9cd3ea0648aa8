// The file-system side of the metrics store: moving the folder an earlier version kept in Documents, removing a
// store file that cannot be used, and the file's creation time.
#pragma once

#include <string>

namespace zrtelemetry::storefiles {

// Moves `from` to `to` when `from` exists: by renaming, or by copying and then removing when the two are on
// different file systems. When `to` exists already, or the move fails otherwise, `from` is removed. A copy that
// fails part way is removed and `from` kept.
void migrateFolder(const std::string& from, const std::string& to);

// Removes whatever stands at the store's path (a symbolic link itself, not its target), with SQLite's journal
// files beside it.
void removeStore(const std::string& path);

// Birth time when the file system keeps one, else the earlier of the change and modification times; 0 when the
// file cannot be read.
double creationTime(const std::string& path);

}  // namespace zrtelemetry::storefiles
