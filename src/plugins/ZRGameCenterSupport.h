// The game-services plug-in ("gameCenter"): signs the local player in to the game service, reports scores to
// leaderboards and progress to achievements, shows the leaderboard and achievement screens over the game, and
// tells the scripts "PlatformConnected" ("1" signed in, "0" signed out).
//
// Reports wait in two pending lists and are sent one at a time. The lists are kept in the pending-work file
// (ZRGameCenterFiles.h) under the signed-in player: saved whenever they change (off the main thread), merged with
// what is in memory at sign-in, so nothing is lost at exit or when a sign-in is under way. A report in flight is
// not sent again; one whose send failed waits for the next sign-in or the next time the network comes back, so a
// lasting error does not bring its alert back after every dismissal. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TallyraRecords.h"
#include "ZRExternalFunctionTypes.h"
#include "ZRGameCenterAchievementSupport.h"
#include "ZRGameService.h"
#include "ZRNotificationCenter.h"
#include "ZRPluginSupport.h"
#include "ZRSerialWorker.h"
#include "ZROverlayView.h"

namespace zrshell {
class ZRGameViewController;
}

namespace zrplugins {

// What the plug-in works with; each empty member takes the player's own.
struct ZRGameCenterServices {
  std::shared_ptr<ZRGameService> service;  // the local store of the main bundle's game
  std::string pendingFilePath;             // the pending-work file in the game's Documents folder
  // Metrics tags; the shared metrics session.
  std::function<void(const std::string& event, const zrtelemetry::Attributes&)> tagEvent;
  // Announces a completed achievement; the achievement banner's default handler.
  std::function<void(const std::string& title, const std::string& message)> announce;
  zrplatform::NotificationCenter* center = nullptr;  // the default centre
};

class ZRGameCenterSupport : public zrshell::ZRPluginSupport {
 public:
  using Controller = zrshell::ZRGameViewController;

  // One report waiting to be confirmed: `inFlight` while its send is under way; `held` after a send failed.
  template <class Report>
  struct Pending {
    Report report;
    uint64_t serial = 0;
    bool inFlight = false;
    bool held = false;
    double previousPercent = 0.0;  // achievements: the cached percent before this send raised it
  };

  static const char* pluginIdentifier() { return "gameCenter"; }

  explicit ZRGameCenterSupport(Controller* controller);
  ZRGameCenterSupport(Controller* controller, ZRGameCenterServices services);
  ~ZRGameCenterSupport() override;
  // Made and registered as the plug-in manager does (for tests and benchmarks that give their own services).
  static std::shared_ptr<ZRGameCenterSupport> create(Controller* controller, ZRGameCenterServices services);

  // The operations, by number: 0, 2, 3, 4, 5, 6 (there is no 1).
  void authenticateLocalUser(Controller*);
  // The score arrives as a double and is truncated toward zero; a score that is not finite is dropped.
  void reportScore(Controller*, double score, ZRExternalObject category);
  void showLeaderboard(Controller*, ZRExternalObject category, int64_t timeScope);
  void updateAchievement(Controller*, ZRExternalObject identifier, float percent);
  void showAchievements(Controller*);
  void resetAchievements(Controller*);

  // 0 signed out, 1 signed in, 2 signing in.
  int userAuthenticated() const { return m_userAuthenticated; }
  // 0 not available, 1 available, 2 the game is not recognised.
  int gameCenterSupported() const { return m_gameCenterSupported; }
  bool networkReachable() const { return m_networkReachable; }
  bool fullScreenDisplay() const { return m_fullScreenDisplay; }
  const std::vector<Pending<ZRGameScore>>& pendingScores() const { return m_pendingScores; }
  const std::vector<Pending<ZRGameAchievement>>& pendingAchievements() const { return m_pendingAchievements; }
  ZRGameCenterAchievementSupport& achievementSupport() { return *m_achievementSupport; }
  // The screen on show, null when none is.
  const zroverlay::ViewPtr& shownScreen() const { return m_screen; }
  // Returns once the pending-work file holds every change made so far (tests).
  void waitForSavedReports();

  // The screen on show was closed (its Done button).
  void screenFinished();
  // Both caches have loaded.
  void achievementSupportReady() { performPendingAction(); }
  // The network's status changed: 0 not reachable, 1 or 2 reachable.
  void networkStatusChanged(int status);

 protected:
  void registerExternalFunctions() override;

 private:
  bool isAvailable(bool alert);
  void signInResult(const ZRGameServiceResult& error);
  void signedIn();
  void signedOut();
  void loadPendingLists();
  void scheduleSave();
  void saveNow();
  void performPendingAction();
  bool roomForReport(size_t waiting, const char* kind) const;
  void trySendScore(Pending<ZRGameScore>& item);
  void trySendAchievement(Pending<ZRGameAchievement>& item);
  void scoreResult(uint64_t serial, const ZRGameServiceResult& error);
  void achievementResult(uint64_t serial, const ZRGameServiceResult& error);
  bool canSend() const;
  void releaseHeldReports();
  void presentScreen(const zroverlay::ViewPtr& screen);
  void showAlert(const std::string& title, const std::string& message);
  void raiseConnected(bool connected);
  std::weak_ptr<ZRGameCenterSupport> weakSelf();

  ZRGameCenterServices m_services;
  int m_userAuthenticated = 0;
  int m_gameCenterSupported = 0;
  bool m_networkReachable = false;
  std::unique_ptr<ZRGameCenterAchievementSupport> m_achievementSupport;
  std::vector<Pending<ZRGameScore>> m_pendingScores;
  std::vector<Pending<ZRGameAchievement>> m_pendingAchievements;
  uint64_t m_nextSerial = 1;
  bool m_pendingShowLeaderboard = false;
  ZRExternalObject m_pendingLeaderboardCategory;
  int64_t m_pendingLeaderboardScope = 0;
  bool m_pendingShowAchievements = false;
  bool m_fullScreenDisplay = false;
  zroverlay::ViewPtr m_screen;
  bool m_screenPaused = false;  // the screen on show paused the game
  std::string m_playerID;       // the player signed in, remembered at sign-in
  bool m_saveScheduled = false;
  zrplatform::NotificationCenter::Token m_reachabilityToken = 0;
  ZRSerialWorker m_fileWriter;  // last: finishes the queued saves before the rest goes
};

}  // namespace zrplugins
