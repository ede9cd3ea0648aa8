// The game service behind the game-services plug-in: who the local player is, where scores and achievement
// progress go, and what the game's achievements are. Every answer arrives later on the main queue, never inside
// the call that asked for it, as a service over the network would answer. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zrplugins {

// The error codes the plug-in tells apart.
enum ZRGameServiceErrorCode : int {
  kGameServiceErrorCancelled = 2,
  kGameServiceErrorGameUnrecognized = 15,
  kGameServiceErrorNotSupported = 16,
  kGameServiceErrorInvalidParameter = 17,
};

struct ZRGameServiceError {
  int code = 0;
  std::string description;  // for people
};
using ZRGameServiceResult = std::optional<ZRGameServiceError>;  // nothing: success

struct ZRGameScore {
  std::string category;
  int64_t value = 0;
  friend bool operator==(const ZRGameScore&, const ZRGameScore&) = default;
};

struct ZRGameAchievement {
  std::string identifier;
  double percentComplete = 0.0;
  friend bool operator==(const ZRGameAchievement&, const ZRGameAchievement&) = default;
};

struct ZRAchievementDescription {
  std::string identifier;
  std::string title;
  std::string achievedDescription;
};

// The leaderboard screen's time scopes, numbered as the scripts give them.
enum ZRLeaderboardScope : int64_t { kLeaderboardToday = 0, kLeaderboardWeek = 1, kLeaderboardAllTime = 2 };

struct ZRLeaderboardEntry {
  int rank = 0;
  std::string playerName;
  int64_t value = 0;
};

class ZRGameService {
 public:
  using Completion = std::function<void(const ZRGameServiceResult&)>;

  virtual ~ZRGameService() = default;

  // Whether reports can go only while the network is reachable (a store on this computer needs none).
  virtual bool needsNetwork() const { return true; }

  // Signs the local player in. `changed` is called whenever the player's state changes (first with the outcome
  // of this sign-in), with the error that ended it, if any; authenticated() and playerID() then tell the state.
  virtual void authenticate(std::function<void(const ZRGameServiceResult&)> changed) = 0;
  virtual bool authenticated() const = 0;
  virtual std::string playerID() const = 0;
  virtual std::string playerName() const = 0;

  virtual void reportScore(const ZRGameScore& score, Completion done) = 0;
  virtual void reportAchievement(const ZRGameAchievement& achievement, Completion done) = 0;
  virtual void loadAchievements(
      std::function<void(const std::vector<ZRGameAchievement>&, const ZRGameServiceResult&)> done) = 0;
  virtual void loadAchievementDescriptions(
      std::function<void(const std::vector<ZRAchievementDescription>&, const ZRGameServiceResult&)> done) = 0;
  virtual void resetAchievements(Completion done) = 0;
  // The best score of each player on a board within a scope, best first.
  virtual void loadLeaderboard(
      const std::string& category, int64_t scope,
      std::function<void(const std::vector<ZRLeaderboardEntry>&, const ZRGameServiceResult&)> done) = 0;
};

}  // namespace zrplugins
