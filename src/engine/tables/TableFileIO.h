// Files of tables: reading them whole, replacing them safely, and the paths scripts may name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zr::tables {

// The whole file, opened with zr_fopen; nothing when it cannot be opened or read.
std::optional<std::string> readFileBytes(const char* path);

// Replaces the file at `path` with `bytes`: written beside it first and renamed over it only once everything is
// on disk, so a failed save leaves the old file whole. Refuses any path inside the game's resource folder (the
// bundle is read-only to the game). False, with a log line, when nothing was saved.
bool writeFileReplacing(const char* path, std::string_view bytes);

// Whether `path` names something inside the main bundle's folder.
bool isInsideResourceFolder(const std::string& path);

// `directory` (ending with a separator) + `name` + ".xml", or nothing (with a log line) when the result would
// lie outside the directory or the name holds a NUL.
std::optional<std::string> tableFileInDirectory(std::string_view directory, std::string_view name);

// Replaces, in UTF-8 text, the characters that XML 1.0 does not allow (control characters other than tab, line
// feed and carriage return; U+FFFE and U+FFFF) with U+FFFD, so that the file stays readable.
void replaceCharactersXmlForbids(std::string& text);

}  // namespace zr::tables
