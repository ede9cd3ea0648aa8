/*
 * The local player is fixed at construction, and sign-in adds that player to the store; the
 * sign-in flag lives in a shared bool so queued answers can set it. Every store operation goes
 * through withStore, which runs on the serial worker, opens the store lazily there and posts the
 * result back to the main queue. Score and achievement reports are refused on the main queue while
 * signed out. The descriptions file is also read on the worker, without the store.
 */
#include "ZRLocalGameService.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "ZRBundle.h"
#include "ZRGameCenterFiles.h"
#include "ZRGameServicesStore.h"
#include "ZRMainQueue.h"

namespace zrplugins {

namespace {

double secondsSince1970() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string playerless() { return "No player is signed in."; }

}  // namespace

ZRLocalPlayer ZRLocalPlayer::loggedInUser() {
  passwd entry{};
  passwd* found = nullptr;
  // A fixed buffer for the account entry. When the lookup fails or finds nothing, the login stays
  // "player-<uid>" and there is no full name.
  std::string buffer(16384, '\0');
  std::string login = "player-" + std::to_string(getuid());
  std::string fullName;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
    if (found->pw_name && *found->pw_name) login = found->pw_name;
    // The full name is the account's comment field up to its first comma, so "Full
    // Name,Office,Phone" gives "Full Name". With no comma the whole field is kept, and an empty
    // field falls back to the login.
    if (found->pw_gecos) fullName = std::string(found->pw_gecos).substr(0, std::string(found->pw_gecos).find(','));
  }
  return {"local:" + login, fullName.empty() ? login : fullName};
}

ZRLocalGameService::ZRLocalGameService(std::string storePath, std::string descriptionsPath, ZRLocalPlayer player)
    : m_storePath(std::move(storePath)), m_descriptionsPath(std::move(descriptionsPath)), m_player(std::move(player)) {}

ZRLocalGameService::~ZRLocalGameService() = default;

std::shared_ptr<ZRLocalGameService> ZRLocalGameService::forMainBundle() {
  const std::filesystem::path documents = zrplatform::documentsDirectory(zrplatform::mainBundleIdentifier());
  // The store file goes in the parent of the Documents folder, not inside it.
  return std::make_shared<ZRLocalGameService>((documents.parent_path() / "game-services.sqlite").string(),
                                              zrplatform::mainBundlePath() + "/" + kAchievementDescriptionsFileName);
}

ZRGameServicesStore* ZRLocalGameService::store(std::string* error) {
  // Opened only on the worker; a failed open leaves m_store null, so the next call tries again.
  if (!m_store) m_store = ZRGameServicesStore::open(m_storePath, error);
  return m_store.get();
}

void ZRLocalGameService::withStore(std::function<ZRGameServiceResult(ZRGameServicesStore&)> work, Completion done) {
  // The second callable handed to the worker answers `done` with an error, so the caller also
  // hears back on that path.
  auto hung = [done] { done(ZRGameServiceError{0, "the game-services store gave no answer"}); };
  m_worker.post(
      [this, work = std::move(work), done = std::move(done)] {
        std::string error;
        ZRGameServicesStore* opened = store(&error);
        ZRGameServiceResult result =
            opened ? work(*opened) : ZRGameServiceResult(ZRGameServiceError{kGameServiceErrorNotSupported, error});
        zrplatform::mainQueue().post([done, result] { done(result); });
      },
      std::move(hung));
}

void ZRLocalGameService::authenticate(std::function<void(const ZRGameServiceResult&)> changed) {
  const ZRLocalPlayer player = m_player;
  withStore([player](ZRGameServicesStore& store) { return store.addPlayer(player.id, player.name); },
            [signedIn = m_authenticated, changed](const ZRGameServiceResult& result) {
              // A store that opens but cannot take the player cannot serve it either.
              ZRGameServiceResult outcome = result;
              if (outcome) outcome->code = kGameServiceErrorNotSupported;
              *signedIn = !outcome;
              changed(outcome);
            });
}

void ZRLocalGameService::reportScore(const ZRGameScore& score, Completion done) {
  // While signed out the store is never touched; the error is posted, so the answer still comes
  // later on the main queue and not inside this call.
  if (!*m_authenticated) return zrplatform::mainQueue().post([done] { done(ZRGameServiceError{0, playerless()}); });
  const std::string player = m_player.id;
  // The time is taken on the main thread at the call, not when the worker reaches the task.
  const double now = secondsSince1970();
  withStore([player, score, now](ZRGameServicesStore& store) { return store.reportScore(player, score, now); },
            std::move(done));
}

void ZRLocalGameService::reportAchievement(const ZRGameAchievement& achievement, Completion done) {
  if (!*m_authenticated) return zrplatform::mainQueue().post([done] { done(ZRGameServiceError{0, playerless()}); });
  const std::string player = m_player.id;
  const double now = secondsSince1970();
  withStore([player, achievement, now](
                ZRGameServicesStore& store) { return store.reportAchievement(player, achievement, now); },
            std::move(done));
}

void ZRLocalGameService::loadAchievements(
    std::function<void(const std::vector<ZRGameAchievement>&, const ZRGameServiceResult&)> done) {
  // Shared between the worker, which fills it, and the main-queue answer, which reads it after the
  // post.
  auto loaded = std::make_shared<std::vector<ZRGameAchievement>>();
  const std::string player = m_player.id;
  withStore([player, loaded](ZRGameServicesStore& store) { return store.achievements(player, loaded.get()); },
            [loaded, done](const ZRGameServiceResult& result) { done(*loaded, result); });
}

void ZRLocalGameService::loadAchievementDescriptions(
    std::function<void(const std::vector<ZRAchievementDescription>&, const ZRGameServiceResult&)> done) {
  auto hung = [done, path = m_descriptionsPath] { done({}, ZRGameServiceError{0, path + " could not be read in time"}); };
  m_worker.post(
      [path = m_descriptionsPath, done] {
        // A game without the file has no achievements to describe: an empty list, as a service answers for it.
        std::error_code ec;
        // The error_code form keeps an unreadable folder from throwing; such a failure counts as
        // no file.
        const bool present = std::filesystem::exists(path, ec);
        auto descriptions = present ? readAchievementDescriptions(path) : std::vector<ZRAchievementDescription>{};
        ZRGameServiceResult result;
        // A file that exists but cannot be read as descriptions gives an empty list together with
        // an error.
        if (!descriptions) result = ZRGameServiceError{0, path + " is not a list of achievement descriptions"};
        zrplatform::mainQueue().post([done, list = descriptions.value_or(std::vector<ZRAchievementDescription>{}),
                                      result] { done(list, result); });
      },
      std::move(hung));
}

void ZRLocalGameService::resetAchievements(Completion done) {
  const std::string player = m_player.id;
  withStore([player](ZRGameServicesStore& store) { return store.resetAchievements(player); }, std::move(done));
}

void ZRLocalGameService::loadLeaderboard(
    const std::string& category, int64_t scope,
    std::function<void(const std::vector<ZRLeaderboardEntry>&, const ZRGameServiceResult&)> done) {
  auto loaded = std::make_shared<std::vector<ZRLeaderboardEntry>>();
  const double now = secondsSince1970();
  withStore([category, scope, now, loaded](
                ZRGameServicesStore& store) { return store.leaderboard(category, scope, now, loaded.get()); },
            [loaded, done](const ZRGameServiceResult& result) { done(*loaded, result); });
}

}  // namespace zrplugins
