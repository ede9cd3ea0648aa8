// The game-services screens, shown modally over the game in the overlay: the leaderboard (one board within one
// time scope: ranks, names and scores) and the achievements (titles, descriptions and percent). Each fills the
// overlay, loads what it shows from the game service, and calls `done` when its Done button is used. Both
// screens turn with every orientation but upside-down.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZRGameService.h"
#include "ZROverlay.h"

namespace zrplugins {

// Portrait, landscape left and landscape right.
inline constexpr int kScreenOrientationsNoUpsideDown = 26;

// A score with its thousands grouped: 1234567 as "1,234,567".
std::string formatScore(int64_t value);

// The name of a time scope: "Today", "This Week", "All Time".
std::string scopeName(int64_t timeScope);

// What both screens share: the bar with the title and the Done button, and the rows below it.
class ZRGameCenterScreen : public zroverlay::View {
 public:
  int supportedInterfaceOrientations() const { return kScreenOrientationsNoUpsideDown; }

 protected:
  ZRGameCenterScreen(const std::string& title, const std::string& subtitle, std::function<void()> done);
  // Replaces the rows; `note` shown instead when there are none.
  void setRows(std::vector<zroverlay::ViewPtr> rows, const std::string& note);
  static constexpr float kBarHeight = 54.0f;
  static constexpr float kRowHeight = 44.0f;
  void layout() override;

 private:
  std::shared_ptr<zroverlay::View> m_bar;
  std::shared_ptr<zroverlay::Label> m_title;
  std::shared_ptr<zroverlay::Label> m_subtitle;
  std::shared_ptr<zroverlay::Button> m_done;
  std::shared_ptr<zroverlay::Label> m_note;
  std::vector<zroverlay::ViewPtr> m_rows;
};

class ZRGKLeaderboardViewController : public ZRGameCenterScreen {
 public:
  // `category`: the board (none: the screen says so and shows no scores); `timeScope` as ZRLeaderboardScope.
  ZRGKLeaderboardViewController(std::optional<std::string> category, int64_t timeScope, std::function<void()> done);
  // Asks the service for the board; the answer is shown when it comes, if the screen still exists then.
  void load(const std::shared_ptr<ZRGameService>& service);
  const std::optional<std::string>& category() const { return m_category; }
  int64_t timeScope() const { return m_timeScope; }
  // Shows the entries (the service's answer).
  void showEntries(const std::vector<ZRLeaderboardEntry>& entries, const ZRGameServiceResult& error);

 private:
  std::optional<std::string> m_category;
  int64_t m_timeScope;
};

class ZRGKAchievementViewController : public ZRGameCenterScreen {
 public:
  explicit ZRGKAchievementViewController(std::function<void()> done);
  // Asks the service for the descriptions, then the player's achievements.
  void load(const std::shared_ptr<ZRGameService>& service);
  // Shows every described achievement with the player's percent (0 when the player has none).
  void showAchievements(const std::vector<ZRAchievementDescription>& descriptions,
                        const std::vector<ZRGameAchievement>& achievements, const ZRGameServiceResult& error);
};

}  // namespace zrplugins
