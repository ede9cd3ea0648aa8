// The game-services plug-in's caches: the player's achievements and the game's achievement descriptions, each
// filled by a load from the game service and keyed by identifier. The delegate hears once both loads of a round
// have succeeded. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ZRGameService.h"

namespace zrplugins {

class ZRGameCenterAchievementSupport {
 public:
  // `ready` is the delegate's achievementSupportReady.
  ZRGameCenterAchievementSupport(std::shared_ptr<ZRGameService> service, std::function<void()> ready);

  // Each load is skipped while its cache exists, unless forced.
  void loadAchievements(bool force);
  void loadDescriptions(bool force);
  void reload() {
    loadAchievements(true);
    loadDescriptions(true);
  }
  // Forgets both caches and both ready flags; answers still on their way are then ignored.
  void clear();
  // Empties the player's cache, keeping its ready flag (after a reset of the player's achievements).
  void forgetAchievements() {
    if (m_achievements) m_achievements->clear();
  }

  bool achievementsReady() const { return m_achievementsReady; }
  bool descriptionsReady() const { return m_descriptionsReady; }
  bool ready() const { return m_achievementsReady && m_descriptionsReady; }
  // The player's achievement, made at 0 percent when only a description of it exists; null for neither.
  ZRGameAchievement* achievementFor(const std::string& identifier);
  const ZRAchievementDescription* descriptionFor(const std::string& identifier) const;
  const std::map<std::string, ZRAchievementDescription>* descriptions() const {
    return m_descriptions ? &*m_descriptions : nullptr;
  }

 private:
  // Loads one cache with the service's `load` unless it exists (or when forced): on success the cache becomes
  // the list keyed by identifier and `ready` is set; a failure is logged after `failure`.
  template <class Item, class Load>
  void loadCache(bool force, std::optional<std::map<std::string, Item>>& cache, bool& ready, Load load,
                 const char* failure);
  void tellIfReady();

  std::shared_ptr<ZRGameService> m_service;
  std::function<void()> m_ready;
  std::optional<std::map<std::string, ZRGameAchievement>> m_achievements;
  std::optional<std::map<std::string, ZRAchievementDescription>> m_descriptions;
  bool m_achievementsReady = false;
  bool m_descriptionsReady = false;
  // Answers carry the round they were asked in; clear() starts a new round.
  std::shared_ptr<int> m_round = std::make_shared<int>(0);
};

}  // namespace zrplugins
