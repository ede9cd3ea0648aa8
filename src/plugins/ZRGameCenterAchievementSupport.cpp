/*
 * Fills the two achievement caches from the game service and calls the delegate once both have
 * loaded. loadCache holds the logic shared by both loads. clear() bumps a shared round counter so
 * that answers to earlier loads are dropped. achievementFor adds an entry on demand for an
 * identifier that has a description but no record of the player's.
 */
#include "ZRGameCenterAchievementSupport.h"

#include "ZRLog.h"

namespace zrplugins {

ZRGameCenterAchievementSupport::ZRGameCenterAchievementSupport(std::shared_ptr<ZRGameService> service,
                                                               std::function<void()> ready)
    : m_service(std::move(service)), m_ready(std::move(ready)) {}

template <class Item, class Load>
void ZRGameCenterAchievementSupport::loadCache(bool force, std::optional<std::map<std::string, Item>>& cache,
                                               bool& ready, Load load, const char* failure) {
  // A loaded cache, even an empty one, is kept unless forced.
  if (cache && !force) return;
  // The callback holds only a weak pointer to the counter and the round it was asked in: once this
  // object is destroyed lock() fails, and after clear() the number differs.
  std::weak_ptr<int> round = m_round;
  const int asked = *m_round;
  (m_service.get()->*load)([this, &cache, &ready, round, asked, failure](const std::vector<Item>& list,
                                                                         const ZRGameServiceResult& error) {
    // `this` (and with it the cache) is alive while its round is: cleared, or gone, the answer is dropped.
    auto current = round.lock();
    if (!current || *current != asked) return;
    // A failure leaves the cache and its ready flag as they were, so a missing cache is asked for
    // again on the next unforced load.
    if (error) {
      LOGE("ZRGameCenter", "%s  %s", failure, error->description.c_str());
      return;
    }
    // A successful answer replaces the whole cache, so a forced reload drops entries that
    // achievementFor added.
    cache.emplace();
    for (const Item& item : list) (*cache)[item.identifier] = item;
    // tellIfReady runs after every successful load while both flags are set, so a reload calls the
    // delegate again.
    ready = true;
    tellIfReady();
  });
}

void ZRGameCenterAchievementSupport::loadAchievements(bool force) {
  loadCache(force, m_achievements, m_achievementsReady, &ZRGameService::loadAchievements,
            "Error when grabbing achievements:");
}

void ZRGameCenterAchievementSupport::loadDescriptions(bool force) {
  loadCache(force, m_descriptions, m_descriptionsReady, &ZRGameService::loadAchievementDescriptions,
            "Error when grabbing achievement descriptions:");
}

void ZRGameCenterAchievementSupport::clear() {
  m_achievements.reset();
  m_descriptions.reset();
  m_achievementsReady = m_descriptionsReady = false;
  ++*m_round;
}

ZRGameAchievement* ZRGameCenterAchievementSupport::achievementFor(const std::string& identifier) {
  if (!m_achievements) return nullptr;
  if (auto found = m_achievements->find(identifier); found != m_achievements->end()) return &found->second;
  if (!descriptionFor(identifier)) return nullptr;
  // Needs the player's cache loaded: with a description "x" and no record, this adds {x, 0.0},
  // which later calls return.
  return &m_achievements->emplace(identifier, ZRGameAchievement{identifier, 0.0}).first->second;
}

const ZRAchievementDescription* ZRGameCenterAchievementSupport::descriptionFor(const std::string& identifier) const {
  if (!m_descriptions) return nullptr;
  auto found = m_descriptions->find(identifier);
  return found == m_descriptions->end() ? nullptr : &found->second;
}

void ZRGameCenterAchievementSupport::tellIfReady() {
  if (ready() && m_ready) m_ready();
}

}  // namespace zrplugins
