// The files the game-services plug-in reads and writes.
//
// The pending-work file: reports not yet confirmed as sent, per player, as an XML property list whose top
// dictionary holds "<player>:Scores" (an array of {"category": string, "value": integer}) and "<player>:Cheese"
// (an array of {"identifier": string, "percent": real}). Each player's entries are replaced on their own, so every
// other player's stay. It comes from the disk, so it is read with strict type checks: anything else in it, a list
// of more than kMaxPendingReports entries or a file of more than kMaxPendingFileBytes (neither of which the player
// writes) makes the whole file count as empty (logged, and the file moved aside to "<path>.corrupt", or a free
// name after it, so nothing is overwritten).
//
// The achievement descriptions of a game: "achievements.plist" in the bundle, an XML property list whose top is
// an array of {"identifier": string, "title": string, "achievedDescription": string}.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ZRGameService.h"

namespace zrplugins {

inline constexpr const char* kPendingFileName = "ZR_GAMECENTER_SAVED_INFO.plist";
inline constexpr const char* kAchievementDescriptionsFileName = "achievements.plist";
// Each report is saved with all the others of its player, so their number bounds what a report costs.
inline constexpr size_t kMaxPendingReports = 1000;  // per player and kind
inline constexpr size_t kMaxPendingFileBytes = 4 << 20;

struct ZRPendingReports {
  std::vector<ZRGameScore> scores;
  std::vector<ZRGameAchievement> achievements;
  friend bool operator==(const ZRPendingReports&, const ZRPendingReports&) = default;
};

// The player's lists in the file at `path`: empty when the file is missing, holds no entries for the player or
// is corrupt.
ZRPendingReports readPendingReports(const std::string& path, const std::string& playerID);
// Replaces the player's two entries in the file, keeping every other player's. False (logged) on failure.
bool writePendingReports(const std::string& path, const std::string& playerID, const ZRPendingReports& reports);
// The checks of the reader over a file's bytes: nothing when they are not a well-formed pending-work file.
std::optional<ZRPendingReports> parsePendingReports(const std::string& bytes, const std::string& playerID);

// The descriptions in the file at `path`: nothing when it is missing or not a well-formed descriptions file
// (logged); entries with an empty or repeated identifier are left out.
std::optional<std::vector<ZRAchievementDescription>> readAchievementDescriptions(const std::string& path);
std::optional<std::vector<ZRAchievementDescription>> parseAchievementDescriptions(const std::string& bytes);

}  // namespace zrplugins
