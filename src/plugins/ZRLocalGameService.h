// The game service a player on this computer uses: the local player is the logged-in user, and scores and
// achievements go to the local game-services store (ZRGameServicesStore) in the game's data folder. The store is
// opened, written and read on a worker thread; every answer is posted to the main queue.
#pragma once

#include <memory>
#include <string>

#include "ZRGameService.h"
#include "ZRSerialWorker.h"

namespace zrplugins {

class ZRGameServicesStore;

struct ZRLocalPlayer {
  std::string id;    // stable across runs
  std::string name;  // for people
  // The logged-in user: "local:<login>", named by the account's full name (the login when it has none).
  static ZRLocalPlayer loggedInUser();
};

class ZRLocalGameService : public ZRGameService {
 public:
  // `storePath`: the SQLite file; `descriptionsPath`: the game's achievement descriptions (ZRGameCenterFiles.h),
  // which a game may lack.
  ZRLocalGameService(std::string storePath, std::string descriptionsPath,
                     ZRLocalPlayer player = ZRLocalPlayer::loggedInUser());
  // Finishes every write handed to the worker first.
  ~ZRLocalGameService() override;

  // The store of the main bundle's game: "game-services.sqlite" beside its Documents folder; the descriptions
  // file in the bundle.
  static std::shared_ptr<ZRLocalGameService> forMainBundle();

  bool needsNetwork() const override { return false; }
  // Sign-in succeeds once the store opens; when it cannot, it fails with code 16 (not supported).
  void authenticate(std::function<void(const ZRGameServiceResult&)> changed) override;
  bool authenticated() const override { return *m_authenticated; }
  std::string playerID() const override { return *m_authenticated ? m_player.id : std::string(); }
  std::string playerName() const override { return *m_authenticated ? m_player.name : std::string(); }

  void reportScore(const ZRGameScore& score, Completion done) override;
  void reportAchievement(const ZRGameAchievement& achievement, Completion done) override;
  void loadAchievements(
      std::function<void(const std::vector<ZRGameAchievement>&, const ZRGameServiceResult&)> done) override;
  void loadAchievementDescriptions(
      std::function<void(const std::vector<ZRAchievementDescription>&, const ZRGameServiceResult&)> done) override;
  void resetAchievements(Completion done) override;
  void loadLeaderboard(
      const std::string& category, int64_t scope,
      std::function<void(const std::vector<ZRLeaderboardEntry>&, const ZRGameServiceResult&)> done) override;

  // Returns once the worker has run everything handed to it (tests and benchmarks).
  void waitUntilIdle() { m_worker.waitUntilIdle(); }

 private:
  // On the worker: the store, opened on first use; null (with *error) when it cannot be opened.
  ZRGameServicesStore* store(std::string* error);
  // Runs `work` against the store on the worker and posts `done(result)` to the main queue.
  void withStore(std::function<ZRGameServiceResult(ZRGameServicesStore&)> work, Completion done);

  const std::string m_storePath;
  const std::string m_descriptionsPath;
  const ZRLocalPlayer m_player;
  // Main thread; shared with the answers queued there, which may outlive the service.
  std::shared_ptr<bool> m_authenticated = std::make_shared<bool>(false);
  std::unique_ptr<ZRGameServicesStore> m_store;  // worker thread
  ZRSerialWorker m_worker;                  // last: joined before the store goes
};

}  // namespace zrplugins
