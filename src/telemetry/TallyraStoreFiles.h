// The file-system side of the metrics store: moving the folder an earlier version kept in Documents, creating the
// store readable by the user alone, setting aside what stands at its path and is no database, and the file's
// creation time.
#pragma once

#include <string>

namespace zrtelemetry::storefiles {

// Moves `from` to `to` when `from` exists and `to` does not: by renaming, or by copying and then removing when
// the two are on different file systems. A move that fails leaves `from` as it was (a copy that fails part way is
// removed). True when `from` is left because `to` exists already: its records are still to be merged.
bool migrateFolder(const std::string& from, const std::string& to);
// Removes the folder and everything in it.
void removeFolder(const std::string& path);

// Creates the folder, and any missing parent, with access for the user alone when it is new.
void createPrivateFolder(const std::string& path);
// Creates the store file empty when nothing stands at `path`, readable and writable by the user alone, and takes
// the access of others away from the store's files of the user's that have it (SQLite gives its journal files
// the store file's mode).
void createPrivateStore(const std::string& path);

// Whether something other than a regular file (a folder, say) stands at `path`.
bool standsThereAsNoFile(const std::string& path);
// Renames what stands at the store's path, and SQLite's journal files beside it, to "<path>.unreadable" (then
// "<path>.unreadable-2", ...: the first name none of them has); false when nothing could be moved.
bool setAside(const std::string& path);

// Birth time when the file system keeps one, else the earlier of the change and modification times; 0 when the
// file cannot be read.
double creationTime(const std::string& path);

}  // namespace zrtelemetry::storefiles
