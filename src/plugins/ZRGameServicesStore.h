// The local game-services store: an SQLite file holding the players, each player's best score on each leaderboard
// per local day (so the boards can be read for today, the last seven days or all time) and each player's
// achievement progress with the time it last rose. Used from one thread at a time (the local service's worker).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ZRGameService.h"

struct sqlite3;

namespace zrplugins {

class ZRGameServicesStore {
 public:
  // Opens (creating) the store at `path`; null with the reason in *error when it cannot.
  static std::unique_ptr<ZRGameServicesStore> open(const std::string& path, std::string* error);
  ~ZRGameServicesStore();
  ZRGameServicesStore(const ZRGameServicesStore&) = delete;
  ZRGameServicesStore& operator=(const ZRGameServicesStore&) = delete;

  // `now` is in seconds since 1970; days are the local calendar's.
  ZRGameServiceResult addPlayer(const std::string& id, const std::string& name);
  // Keeps the better of the score and the player's best of that day. Code 17 for an empty category.
  ZRGameServiceResult reportScore(const std::string& player, const ZRGameScore& score, double now);
  // Keeps the higher percent. Code 17 for an empty identifier or a percent that is not a number from 0 to 100.
  ZRGameServiceResult reportAchievement(const std::string& player, const ZRGameAchievement& achievement,
                                        double now);
  ZRGameServiceResult achievements(const std::string& player, std::vector<ZRGameAchievement>* out);
  ZRGameServiceResult resetAchievements(const std::string& player);
  // Each player's best within the scope, best first; equal scores share a rank.
  ZRGameServiceResult leaderboard(const std::string& category, int64_t scope, double now,
                                  std::vector<ZRLeaderboardEntry>* out);
  // The local day number of a time (days since 1970 on the local calendar).
  static int64_t localDay(double secondsSince1970);

 private:
  explicit ZRGameServicesStore(sqlite3* db) : m_db(db) {}
  ZRGameServiceResult failure(const char* what) const;

  sqlite3* m_db;
};

}  // namespace zrplugins
