/*
 * Implements the game-services plug-in: it fills in default services, registers the script
 * operations, runs sign-in through the states 0 (signed out), 2 (signing in) and 1 (signed in),
 * and queues score and achievement reports in two pending lists. Each report gets a serial from
 * m_nextSerial, and every answer from the service finds its report by that serial rather than by
 * pointer, because the lists can change while a send is under way. Changes to the lists are saved
 * to the pending-work file through m_fileWriter, at most once per turn of the main queue. Each
 * finished send, closed screen or dismissed alert calls performPendingAction, which starts the
 * next waiting action.
 */
#include "ZRGameCenterSupport.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "GKAchievementHandler.h"
#include "TallyraSession.h"
#include "ZRBundle.h"
#include "ZREngine.h"
#include "ZRExternalFunctionTable.h"
#include "ZRGameCenterFiles.h"
#include "ZRGameCenterScreens.h"
#include "ZRGameViewController.h"
#include "ZRLocalGameService.h"
#include "ZRLocalizedString.h"
#include "ZRLog.h"
#include "ZRMainQueue.h"
#include "ZRReachability.h"
#include "ZRShellNotifications.h"

namespace zrplugins {

namespace {

constexpr const char* kTag = "ZRGameCenter";
// Sent as the "p" attribute of every metrics event this plug-in tags.
constexpr const char* kService = "applegc";

// Fills in each empty member of `services`. The announce lambda keeps the raw controller pointer;
// when the controller is null, the banner is shown without setting its top view.
ZRGameCenterServices withDefaults(ZRGameCenterServices services, zrshell::ZRGameViewController* controller) {
  if (!services.service) services.service = ZRLocalGameService::forMainBundle();
  // The file goes in the Documents folder named by the main bundle's identifier.
  if (services.pendingFilePath.empty())
    services.pendingFilePath =
        zrplatform::documentsDirectory(zrplatform::mainBundleIdentifier()) + "/" + kPendingFileName;
  if (!services.tagEvent)
    services.tagEvent = [](const std::string& event, const zrtelemetry::Attributes& attributes) {
      // The attributes are passed by address, so the session gets a pointer that is valid only
      // during this call.
      zrtelemetry::TallyraSession::sharedTallyraSession().tagEvent(event, &attributes);
    };
  if (!services.announce)
    services.announce = [controller](const std::string& title, const std::string& message) {
      GKAchievementHandler& handler = GKAchievementHandler::defaultHandler();
      // Over the game of the plug-in that announces.
      if (controller) handler.setTopView(controller->overlay().root().shared_from_this());
      handler.notifyAchievementTitle(title, message);
    };
  if (!services.center) services.center = &zrplatform::defaultCenter();
  return services;
}

// The attributes in order, up to the first missing value.
zrtelemetry::Attributes attributesUntilMissing(
    std::initializer_list<std::pair<const char*, std::optional<std::string>>> pairs) {
  zrtelemetry::Attributes attributes;
  for (const auto& [key, value] : pairs) {
    if (!value) break;
    attributes.emplace_back(key, *value);
  }
  return attributes;
}

// Returns a pointer into `items`. Any push_back or erase on the vector makes it invalid, so
// callers use it before they change the list.
template <class Item>
Item* findSerial(std::vector<Item>& items, uint64_t serial) {
  auto found = std::find_if(items.begin(), items.end(), [serial](const Item& item) { return item.serial == serial; });
  return found == items.end() ? nullptr : &*found;
}

// Serials come from m_nextSerial and are unique, so this removes at most one item.
template <class Item>
void eraseSerial(std::vector<Item>& items, uint64_t serial) {
  std::erase_if(items, [serial](const Item& item) { return item.serial == serial; });
}

// The earliest report that is neither waiting on an answer nor held after a failed send.
template <class Item>
Item* firstSendable(std::vector<Item>& items) {
  auto found = std::find_if(items.begin(), items.end(), [](const Item& item) { return !item.inFlight && !item.held; });
  return found == items.end() ? nullptr : &*found;
}

}  // namespace

// Every member of the services is empty, so all of them take their defaults.
ZRGameCenterSupport::ZRGameCenterSupport(Controller* controller) : ZRGameCenterSupport(controller, {}) {}

ZRGameCenterSupport::ZRGameCenterSupport(Controller* controller, ZRGameCenterServices services)
    : ZRPluginSupport(controller), m_services(withDefaults(std::move(services), controller)) {}

// The save posted here goes to m_fileWriter. Members are destroyed in reverse order, so
// m_fileWriter, declared last, goes before the lists and services. saveNow writes nothing unless a
// player is signed in.
ZRGameCenterSupport::~ZRGameCenterSupport() {
  if (m_reachabilityToken) m_services.center->removeObserver(m_reachabilityToken);
  if (m_saveScheduled) saveNow();
}

std::shared_ptr<ZRGameCenterSupport> ZRGameCenterSupport::create(Controller* controller,
                                                                 ZRGameCenterServices services) {
  // Registration runs after construction, on the object the shared pointer owns, the same way the
  // plug-in manager does it.
  auto plugin = std::make_shared<ZRGameCenterSupport>(controller, std::move(services));
  plugin->registerExternalFunctions();
  return plugin;
}

// Callbacks hold this weak pointer and lock it first, so an answer that arrives after the plug-in
// is gone does nothing.
std::weak_ptr<ZRGameCenterSupport> ZRGameCenterSupport::weakSelf() { return sharedTarget(this); }

void ZRGameCenterSupport::registerExternalFunctions() {
  // On this platform the service is there whenever one could be made.
  if (!m_services.service) return;
  m_gameCenterSupported = 1;
  std::weak_ptr<ZRGameCenterSupport> self = weakSelf();
  // The callback runs once the achievement caches are ready. It resumes waiting work, because
  // achievement sends need those caches.
  m_achievementSupport = std::make_unique<ZRGameCenterAchievementSupport>(m_services.service, [self] {
    if (auto plugin = self.lock()) plugin->achievementSupportReady();
  });
  m_reachabilityToken = m_services.center->addObserver(
      zrshell::ZRNetworkReachabilityChangedNotification, nullptr, [self](const zrplatform::Notification& note) {
        auto plugin = self.lock();
        // A notification with no object is ignored, since the status is read from the
        // ZRReachability it carries.
        if (plugin && note.object)
          plugin->networkStatusChanged(static_cast<const zrshell::ZRReachability*>(note.object)->currentReachabilityStatus());
      });
  Controller* controller = gameViewController();
  // Without a game state, the scripts get no operations, but the observer and the achievement
  // support above are already set up.
  if (!controller || !controller->gameState()) return;
  // The numbers are the script-facing operation indices, and 1 has no entry.
  ZRExternalFunctionTable::externalFunctionTableForState(controller->gameState()->luaState)
      .registerTarget<ZRGameCenterSupport, Controller>(
          sharedTarget(this), controller,
          {{0, &ZRGameCenterSupport::authenticateLocalUser},
           {2, &ZRGameCenterSupport::reportScore},
           {3, &ZRGameCenterSupport::showLeaderboard},
           {4, &ZRGameCenterSupport::updateAchievement},
           {5, &ZRGameCenterSupport::showAchievements},
           {6, &ZRGameCenterSupport::resetAchievements}});
}

bool ZRGameCenterSupport::isAvailable(bool alert) {
  // When m_gameCenterSupported is 2, the alert says the game is not recognised; in any other case
  // it says the service is not available.
  if (m_gameCenterSupported == 1) return true;
  if (alert)
    showAlert(m_gameCenterSupported == 2 ? "This application is not recognized by Game Center"
                                         : "Game Center is not available on this device",
              "");
  return false;
}

// Sign-in.

void ZRGameCenterSupport::authenticateLocalUser(Controller*) {
  Controller* controller = gameViewController();
  if (!controller || !controller->readyToPlay()) return;
  // A call made while signing in (2) or signed in (1) does nothing, so only one sign-in is under
  // way at a time.
  if (!isAvailable(true) || m_userAuthenticated != 0) return;
  // Setting 2 before asking lets reportScore and updateAchievement queue reports during sign-in.
  // canSend keeps them from being sent until the state is 1.
  m_userAuthenticated = 2;
  std::weak_ptr<ZRGameCenterSupport> self = weakSelf();
  // The service answers on the main queue, so the result step runs straight away there.
  m_services.service->authenticate([self](const ZRGameServiceResult& error) {
    if (auto plugin = self.lock()) plugin->signInResult(error);
  });
}

// Picks one outcome from the answer, in this order: the game is unrecognised, the service is not
// supported, the player cancelled, a player is now signed in, or none of these (signed out).
void ZRGameCenterSupport::signInResult(const ZRGameServiceResult& error) {
  if (error && error->code == kGameServiceErrorGameUnrecognized) {
    m_gameCenterSupported = 2;
    isAvailable(true);
  } else if (error && error->code == kGameServiceErrorNotSupported) {
    m_gameCenterSupported = 0;
    isAvailable(true);
  } else if (error && error->code == kGameServiceErrorCancelled) {
    signedOut();
  } else if (m_services.service->authenticated() && !m_services.service->playerID().empty()) {
    // Another player than the one signed in: the first signs out (keeping their reports), the second signs in.
    if (m_userAuthenticated == 1 && m_services.service->playerID() != m_playerID) signedOut();
    // Example: signed in as A, the service now reports B. signedOut saves A's lists under A and
    // clears them, then signedIn loads B's file. If the player is the same and the state is
    // already 1, signedIn returns at once.
    signedIn();
  } else {
    signedOut();
  }
}

void ZRGameCenterSupport::signedIn() {
  if (m_userAuthenticated == 1) return;
  m_userAuthenticated = 1;
  // Set before loadPendingLists, which reads the file entries for this player.
  m_playerID = m_services.service->playerID();
  loadPendingLists();
  // Runs after the lists are loaded, so reports waiting on the caches are there when the ready
  // callback calls performPendingAction.
  m_achievementSupport->reload();
  performPendingAction();
  raiseConnected(true);
}

void ZRGameCenterSupport::signedOut() {
  if (m_userAuthenticated == 0) return;
  if (m_userAuthenticated == 1) {
    // Must run while the state is still 1, because saveNow writes nothing otherwise.
    saveNow();
    m_pendingScores.clear();
    m_pendingAchievements.clear();
  } else {
    // A sign-in that did not succeed keeps what was queued meanwhile for the next one; nothing is in flight.
    for (auto& item : m_pendingScores) item.inFlight = false;
    for (auto& item : m_pendingAchievements) item.inFlight = false;
  }
  // A screen asked for before this sign-out does not open at the next sign-in.
  m_pendingShowLeaderboard = m_pendingShowAchievements = false;
  m_userAuthenticated = 0;
  m_achievementSupport->clear();
  raiseConnected(false);
}

void ZRGameCenterSupport::raiseConnected(bool connected) {
  Controller* controller = gameViewController();
  if (!controller || !controller->gameState()) return;
  // The scripts' event gets one argument: "1" or "0".
  const char* value[] = {connected ? "1" : "0"};
  ZR_RaiseExternalEvent(controller->gameState(), "PlatformConnected", value, 1);
}

// The pending lists and their file.

void ZRGameCenterSupport::loadPendingLists() {
  // What the file kept for this player goes first, then what was queued while the sign-in was under way. Saves
  // still on their way to the file are written first (a sign-out's, just before a quick sign-in again).
  m_fileWriter.waitUntilIdle();
  // Items read from the file get fresh serials, while items queued during sign-in keep their own.
  // No answer for those can be pending, since nothing is sent before the state is 1.
  ZRPendingReports saved = readPendingReports(m_services.pendingFilePath, m_playerID);
  std::vector<Pending<ZRGameScore>> scores;
  for (ZRGameScore& score : saved.scores) scores.push_back({std::move(score), m_nextSerial++});
  std::vector<Pending<ZRGameAchievement>> achievements;
  for (ZRGameAchievement& achievement : saved.achievements)
    achievements.push_back({std::move(achievement), m_nextSerial++});
  const bool queuedMeanwhile = !m_pendingScores.empty() || !m_pendingAchievements.empty();
  for (auto& item : m_pendingScores) scores.push_back({std::move(item.report), item.serial});
  for (auto& item : m_pendingAchievements) achievements.push_back({std::move(item.report), item.serial});
  // The earliest are kept, as a report past the bound is refused.
  if (scores.size() > kMaxPendingReports) scores.resize(kMaxPendingReports);
  if (achievements.size() > kMaxPendingReports) achievements.resize(kMaxPendingReports);
  m_pendingScores = std::move(scores);
  m_pendingAchievements = std::move(achievements);
  // Saved only when memory added something; otherwise the file already matches the lists.
  if (queuedMeanwhile) scheduleSave();
}

// A new report is refused once kMaxPendingReports wait: the ones waiting (sent first, in order) are kept whole,
// so a script reporting without end cannot push out the reports made before it.
bool ZRGameCenterSupport::roomForReport(size_t waiting, const char* kind) const {
  // `waiting` counts every report in the list, including those in flight and those held.
  if (waiting < kMaxPendingReports) return true;
  LOGE(kTag, "%zu reports wait to be sent already: this %s is not reported", waiting, kind);
  return false;
}

void ZRGameCenterSupport::scheduleSave() {
  // Only signed in, because the file keeps lists per player. A flag already set means a save is
  // queued for this turn.
  if (m_userAuthenticated != 1 || m_saveScheduled) return;
  m_saveScheduled = true;
  // Once per turn of the main queue, however many changes the turn made.
  std::weak_ptr<ZRGameCenterSupport> self = weakSelf();
  zrplatform::mainQueue().post([self] {
    // The flag is checked again because saveNow may already have run, from signedOut or
    // waitForSavedReports, and cleared it.
    if (auto plugin = self.lock(); plugin && plugin->m_saveScheduled) plugin->saveNow();
  });
}

void ZRGameCenterSupport::saveNow() {
  m_saveScheduled = false;
  if (m_userAuthenticated != 1 || m_playerID.empty()) return;
  // The lists are copied, and the copy moves into the task, so the worker thread never touches the
  // lists. Reports in flight are saved too, so they stay in the file until confirmed.
  ZRPendingReports reports;
  for (const auto& item : m_pendingScores) reports.scores.push_back(item.report);
  for (const auto& item : m_pendingAchievements) reports.achievements.push_back(item.report);
  m_fileWriter.post([path = m_services.pendingFilePath, player = m_playerID, reports = std::move(reports)] {
    writePendingReports(path, player, reports);
  });
}

void ZRGameCenterSupport::waitForSavedReports() {
  if (m_saveScheduled) saveNow();
  m_fileWriter.waitUntilIdle();
}

// Sending.

bool ZRGameCenterSupport::canSend() const {
  // The network is needed only when the service says so.
  return m_userAuthenticated == 1 && (m_networkReachable || !m_services.service->needsNetwork());
}

// Starts at most one action, in this order: the leaderboard screen, the achievements screen, the
// first sendable score, the first sendable achievement. Each completion calls this again, which
// continues the chain.
void ZRGameCenterSupport::performPendingAction() {
  if (m_pendingShowLeaderboard) return showLeaderboard(nullptr, m_pendingLeaderboardCategory, m_pendingLeaderboardScope);
  if (m_pendingShowAchievements) return showAchievements(nullptr);
  if (auto* score = firstSendable(m_pendingScores)) return trySendScore(*score);
  if (auto* achievement = firstSendable(m_pendingAchievements)) trySendAchievement(*achievement);
}

void ZRGameCenterSupport::reportScore(Controller*, double score, ZRExternalObject category) {
  // Reports are accepted while signing in (2) and wait until the sign-in ends.
  if (m_gameCenterSupported != 1 || m_userAuthenticated == 0) return;
  if (!std::isfinite(score)) {
    LOGE(kTag, "a score that is not a finite number is not reported");
    return;
  }
  // Truncated toward zero; beyond the 64-bit range the nearest end of it.
  const int64_t value = score >= 9.2233720368547758e18    ? INT64_MAX
                        : score <= -9.2233720368547758e18 ? INT64_MIN
                                                          : static_cast<int64_t>(score);
  if (!roomForReport(m_pendingScores.size(), "score")) return;
  // A missing category is reported as "".
  m_pendingScores.push_back({{category.value_or(""), value}, m_nextSerial++});
  scheduleSave();
  trySendScore(m_pendingScores.back());
}

void ZRGameCenterSupport::trySendScore(Pending<ZRGameScore>& item) {
  // The serial is captured instead of a pointer, because the item may move or be erased before the
  // answer comes.
  if (!canSend() || item.inFlight) return;
  item.inFlight = true;
  const uint64_t serial = item.serial;
  std::weak_ptr<ZRGameCenterSupport> self = weakSelf();
  m_services.service->reportScore(item.report, [self, serial](const ZRGameServiceResult& error) {
    if (auto plugin = self.lock()) plugin->scoreResult(serial, error);
  });
}

void ZRGameCenterSupport::scoreResult(uint64_t serial, const ZRGameServiceResult& error) {
  // Null when a sign-out cleared the list before the answer came.
  Pending<ZRGameScore>* item = findSerial(m_pendingScores, serial);
  if (error) {
    // A parameter error will not get better on a retry, so the report is dropped. Any other error
    // holds the report until the network comes back or the next sign-in rebuilds the lists.
    if (item && error->code == kGameServiceErrorInvalidParameter) {
      eraseSerial(m_pendingScores, serial);
    } else if (item) {
      item->inFlight = false;
      item->held = true;
    }
    scheduleSave();
    // The chain stops here; dismissing the alert calls performPendingAction again.
    showAlert("Score report failed", error->description);
    return;
  }
  // When the item is gone, "lb" is still tagged, as an empty string.
  const std::string category = item ? item->report.category : std::string();
  m_services.tagEvent("postScore", attributesUntilMissing({{"p", kService}, {"lb", category}}));
  eraseSerial(m_pendingScores, serial);
  scheduleSave();
  performPendingAction();
}

void ZRGameCenterSupport::updateAchievement(Controller*, ZRExternalObject identifier, float percent) {
  if (m_gameCenterSupported != 1 || m_userAuthenticated == 0) return;
  if (!std::isfinite(percent)) {
    LOGE(kTag, "an achievement's progress that is not a finite number is not reported");
    return;
  }
  if (!roomForReport(m_pendingAchievements.size(), "achievement")) return;
  // The float percent is widened to double for the report.
  m_pendingAchievements.push_back({{identifier.value_or(""), static_cast<double>(percent)}, m_nextSerial++});
  scheduleSave();
  trySendAchievement(m_pendingAchievements.back());
}

void ZRGameCenterSupport::trySendAchievement(Pending<ZRGameAchievement>& item) {
  // Waits for the caches, since the cached record is what gets sent.
  if (!canSend() || item.inFlight || !m_achievementSupport->ready()) return;
  ZRGameAchievement* cached = m_achievementSupport->achievementFor(item.report.identifier);
  // Example: the cache holds 50. A queued 40 is dropped. A queued 75 raises the cache to 75,
  // records 50 as previousPercent, and is sent. A 60 queued later is then dropped.
  if (!cached || cached->percentComplete >= item.report.percentComplete) {
    // Unknown, or no rise over what was sent: nothing to send.
    eraseSerial(m_pendingAchievements, item.serial);
    scheduleSave();
    // `item` no longer exists after the erase, so it is not touched again.
    return performPendingAction();
  }
  // The cache holds the highest percent sent or being sent, so a lower one queued meanwhile is not sent.
  item.previousPercent = cached->percentComplete;
  cached->percentComplete = item.report.percentComplete;
  item.inFlight = true;
  const uint64_t serial = item.serial;
  std::weak_ptr<ZRGameCenterSupport> self = weakSelf();
  // The cached record, now carrying the new percent, is what is reported.
  m_services.service->reportAchievement(*cached, [self, serial](const ZRGameServiceResult& error) {
    if (auto plugin = self.lock()) plugin->achievementResult(serial, error);
  });
}

void ZRGameCenterSupport::achievementResult(uint64_t serial, const ZRGameServiceResult& error) {
  Pending<ZRGameAchievement>* item = findSerial(m_pendingAchievements, serial);
  if (error) {
    if (item) {
      // Not sent after all: the next try must not find the cache already raised.
      ZRGameAchievement* cached = m_achievementSupport->achievementFor(item->report.identifier);
      // The cache is restored only if it still holds this report's percent. If a later, higher
      // send has raised it in the meantime (say to 90), it stays.
      if (cached && cached->percentComplete == item->report.percentComplete)
        cached->percentComplete = item->previousPercent;
      if (error->code == kGameServiceErrorInvalidParameter) {
        eraseSerial(m_pendingAchievements, serial);
      } else {
        item->inFlight = false;
        item->held = true;
      }
    }
    scheduleSave();
    showAlert("Achievement report failed", error->description);
    return;
  }
  // A sign-out cleared the list, so there is nothing to tag or announce.
  if (!item) return;
  // Copied because eraseSerial below makes `item` invalid.
  const ZRGameAchievement sent = item->report;
  m_services.tagEvent("updateAchievement", attributesUntilMissing({{"p", kService}, {"a", sent.identifier}}));
  eraseSerial(m_pendingAchievements, serial);
  scheduleSave();
  // 100 or more counts as completed. The announcement uses the achievement's description when the
  // cache has one, and a fixed text when it does not.
  if (sent.percentComplete >= 100.0) {
    const ZRAchievementDescription* description = m_achievementSupport->descriptionFor(sent.identifier);
    if (description)
      m_services.announce(description->title, description->achievedDescription);
    else
      m_services.announce("Cheese Updated!", "");
  }
  performPendingAction();
}

void ZRGameCenterSupport::networkStatusChanged(int status) {
  // 1 and 2 count as reachable. While the network is unreachable, held reports stay held.
  m_networkReachable = status == 1 || status == 2;
  if (!m_networkReachable || m_userAuthenticated != 1) return;
  releaseHeldReports();
  performPendingAction();
}

void ZRGameCenterSupport::releaseHeldReports() {
  for (auto& item : m_pendingScores) item.held = false;
  for (auto& item : m_pendingAchievements) item.held = false;
}

void ZRGameCenterSupport::resetAchievements(Controller*) {
  if (m_userAuthenticated != 1) return;
  std::weak_ptr<ZRGameCenterSupport> self = weakSelf();
  // On success, only the achievement cache is forgotten; the pending lists are kept.
  m_services.service->resetAchievements([self](const ZRGameServiceResult& error) {
    auto plugin = self.lock();
    if (!plugin) return;
    if (error)
      LOGE(kTag, "Error string:  %s", error->description.c_str());
    else
      plugin->m_achievementSupport->forgetAchievements();
  });
}

// Screens and alerts.

void ZRGameCenterSupport::showLeaderboard(Controller*, ZRExternalObject category, int64_t timeScope) {
  if (!isAvailable(false) || m_fullScreenDisplay) return;
  // The request is recorded first, so a sign-in it starts, or one already under way, opens the
  // screen afterwards through performPendingAction. A later call replaces the category and scope.
  m_pendingShowLeaderboard = true;
  m_pendingLeaderboardCategory = category;
  m_pendingLeaderboardScope = timeScope;
  if (m_userAuthenticated == 2) return;
  if (m_userAuthenticated == 0) return authenticateLocalUser(nullptr);
  m_services.tagEvent("launchService", attributesUntilMissing({{"p", kService}, {"s", "ldrbrd"}, {"pid", category}}));
  // Cleared before presenting, so performPendingAction does not open the screen a second time.
  m_pendingShowLeaderboard = false;
  std::weak_ptr<ZRGameCenterSupport> self = weakSelf();
  auto screen = std::make_shared<ZRGKLeaderboardViewController>(category, timeScope, [self] {
    if (auto plugin = self.lock()) plugin->screenFinished();
  });
  screen->load(m_services.service);
  presentScreen(screen);
}

void ZRGameCenterSupport::showAchievements(Controller*) {
  if (!isAvailable(false) || m_fullScreenDisplay) return;
  m_pendingShowAchievements = true;
  if (m_userAuthenticated == 2) return;
  if (m_userAuthenticated == 0) return authenticateLocalUser(nullptr);
  // "pid" is a single space here, so the attribute is always sent.
  m_services.tagEvent("launchService", attributesUntilMissing({{"p", kService}, {"s", "achmnts"}, {"pid", " "}}));
  m_pendingShowAchievements = false;
  std::weak_ptr<ZRGameCenterSupport> self = weakSelf();
  auto screen = std::make_shared<ZRGKAchievementViewController>([self] {
    if (auto plugin = self.lock()) plugin->screenFinished();
  });
  screen->load(m_services.service);
  presentScreen(screen);
}

void ZRGameCenterSupport::presentScreen(const zroverlay::ViewPtr& screen) {
  Controller* controller = gameViewController();
  if (!controller) return;
  m_screen = screen;
  controller->overlay().present(screen, false);
  controller->pauseInitiatedBySystem(false);
  // Records that this screen paused the game, so closing it resumes play once.
  m_screenPaused = true;
  m_fullScreenDisplay = true;
}

void ZRGameCenterSupport::screenFinished() {
  Controller* controller = gameViewController();
  if (!m_screen || !controller) return;
  // Moved out first, so m_screen is null while the overlay dismisses the screen.
  zroverlay::ViewPtr screen = std::move(m_screen);
  m_screen.reset();
  controller->overlay().dismiss(screen, false);
  if (std::exchange(m_screenPaused, false)) controller->play();
  m_fullScreenDisplay = false;
  // Work that waited behind the screen, such as queued sends, resumes.
  performPendingAction();
}

void ZRGameCenterSupport::showAlert(const std::string& title, const std::string& message) {
  Controller* controller = gameViewController();
  if (!controller) return;
  // The title and the button are localized; the message is shown as the service gave it.
  controller->pauseInitiatedBySystem(false);
  std::weak_ptr<ZRGameCenterSupport> self = weakSelf();
  // Each alert paused the game once and plays it once when it goes.
  controller->overlay().showAlert(zrplatform::localizedString(title), message,
                                  {zrplatform::localizedString("Cancel")}, [self](int, const std::string&) {
                                    auto plugin = self.lock();
                                    if (!plugin || !plugin->gameViewController()) return;
                                    plugin->gameViewController()->play();
                                    // Dismissing the alert resumes the chain that a failed send
                                    // stopped.
                                    plugin->performPendingAction();
                                  });
}

}  // namespace zrplugins
