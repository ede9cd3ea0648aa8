/*
 * Builds the overlay screens that show the game service's leaderboard and the player's
 * achievements. ZRGameCenterScreen lays out a white bar with title, subtitle and Done over a grey
 * background. Below it sits a note, shown in place of rows when there are none. Each subclass asks
 * the service for data in load() and turns the answer into rows through setRows. Callbacks hold
 * the screen weakly, so a screen closed before its answer arrives is not kept alive and the answer
 * is dropped.
 */
#include "ZRGameCenterScreens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ZRLocalizedString.h"

namespace zrplugins {

using zroverlay::Color;
using zroverlay::Label;
using zroverlay::Rect;

namespace {

constexpr Color kScreenColor = Color::grey(0.92f);
constexpr Color kSecondaryText = Color::grey(0.45f);

// A row that places its cells whenever its width changes.
class ScreenRow : public zroverlay::View {
 public:
  // The closure gets the row's own width at each layout, so its cells follow the screen's width.
  explicit ScreenRow(std::function<void(float width)> arrange) : m_arrange(std::move(arrange)) {
    setBackgroundColor(Color::white());
  }

 protected:
  void layout() override { m_arrange(bounds().width); }

 private:
  std::function<void(float)> m_arrange;
};

// Frames start empty; the row or screen that holds the label sets them in its layout.
std::shared_ptr<Label> makeLabel(const std::string& text, const char* font, float size, const Color& color,
                                 zroverlay::TextAlignment alignment = zroverlay::TextAlignment::Left) {
  auto label = std::make_shared<Label>(Rect{}, text);
  label->setFont(font, size);
  label->setTextColor(color);
  label->setAlignment(alignment);
  return label;
}

// Clamped to 0 to 100 and rounded down, so 99.9 shows as 99%, 150 as 100%, and only a full 100
// reaches 100%.
std::string percentText(double percent) {
  char text[32];
  std::snprintf(text, sizeof text, "%d%%", static_cast<int>(std::floor(std::clamp(percent, 0.0, 100.0))));
  return text;
}

}  // namespace

// Groups digits by threes with commas: 1234567 gives "1,234,567", -1000 gives "-1,000" and 0 gives
// "0".
std::string formatScore(int64_t value) {
  const bool negative = value < 0;
  // Digits of the magnitude, taken without negating (INT64_MIN has no positive twin).
  std::string digits;
  // A do-while, so zero still gives one digit. For a negative value % leaves a negative remainder
  // (-7 % 10 is -7), which is negated per digit; INT64_MIN gives "-9,223,372,036,854,775,808".
  do {
    const int64_t digit = value % 10;
    digits.insert(digits.begin(), static_cast<char>('0' + (negative ? -digit : digit)));
    value /= 10;
  } while (value != 0);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the count of digits from it to the end is a multiple of
    // three: with 7 digits, before index 1 (6 left) and index 4 (3 left).
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return negative ? "-" + grouped : grouped;
}

// Any other scope, unknown values included, is named All Time.
std::string scopeName(int64_t timeScope) {
  if (timeScope == kLeaderboardToday) return zrplatform::localizedString("Today");
  if (timeScope == kLeaderboardWeek) return zrplatform::localizedString("This Week");
  return zrplatform::localizedString("All Time");
}

ZRGameCenterScreen::ZRGameCenterScreen(const std::string& title, const std::string& subtitle,
                                       std::function<void()> done) {
  setBackgroundColor(kScreenColor);
  m_bar = std::make_shared<zroverlay::View>();
  m_bar->setBackgroundColor(Color::white());
  m_title = makeLabel(title, zroverlay::kBoldSystemFont, 17.0f, Color::black(), zroverlay::TextAlignment::Center);
  m_subtitle = makeLabel(subtitle, zroverlay::kSystemFont, 13.0f, kSecondaryText, zroverlay::TextAlignment::Center);
  m_done = std::make_shared<zroverlay::Button>(Rect{}, zrplatform::localizedString("Done"), std::move(done));
  m_done->titleLabel().setFont(zroverlay::kBoldSystemFont, 17.0f);
  m_done->titleLabel().setTextColor(zroverlay::kTintColor);
  // The note reads Loading… and stays visible until setRows is first called with rows.
  m_note = makeLabel(zrplatform::localizedString("Loading…"), zroverlay::kSystemFont, 15.0f, kSecondaryText,
                     zroverlay::TextAlignment::Center);
  m_note->setLines(0);
  for (const zroverlay::ViewPtr& view : std::initializer_list<zroverlay::ViewPtr>{m_title, m_subtitle, m_done})
    m_bar->addChild(view);
  addChild(m_bar);
  addChild(m_note);
}

// The old rows are detached first, so calling this again replaces them instead of adding to them.
void ZRGameCenterScreen::setRows(std::vector<zroverlay::ViewPtr> rows, const std::string& note) {
  for (const auto& row : m_rows) row->removeFromParent();
  m_rows = std::move(rows);
  for (const auto& row : m_rows) addChild(row);
  m_note->setText(note);
  // The note shows only when there are no rows, so an error or the empty message takes the list's
  // place.
  m_note->setHidden(!m_rows.empty());
  // Lays out at once, since the new rows have no frames yet.
  layout();
}

void ZRGameCenterScreen::layout() {
  const float w = bounds().width;
  m_bar->setFrame({0.0f, 0.0f, w, kBarHeight});
  // Title and subtitle leave 80 points on each side, room for Done on the right; on a 320-wide
  // screen they are 160 wide.
  m_title->setFrame({80.0f, 8.0f, w - 160.0f, 22.0f});
  m_subtitle->setFrame({80.0f, 30.0f, w - 160.0f, 18.0f});
  m_done->setFrame({w - 76.0f, 10.0f, 68.0f, 34.0f});
  m_note->setFrame({20.0f, kBarHeight + 20.0f, w - 40.0f, 60.0f});
  // One point of the screen's grey between rows.
  for (size_t i = 0; i < m_rows.size(); ++i)
    m_rows[i]->setFrame({0.0f, kBarHeight + 1.0f + static_cast<float>(i) * kRowHeight, w, kRowHeight - 1.0f});
}

ZRGKLeaderboardViewController::ZRGKLeaderboardViewController(std::optional<std::string> category,
                                                             int64_t timeScope, std::function<void()> done)
    : ZRGameCenterScreen(category ? *category : zrplatform::localizedString("Leaderboard"), scopeName(timeScope),
                         std::move(done)),
      m_category(std::move(category)),
      m_timeScope(timeScope) {}

void ZRGKLeaderboardViewController::load(const std::shared_ptr<ZRGameService>& service) {
  // Without a category nothing is asked of the service: the empty message shows at once.
  if (!m_category) return showEntries({}, std::nullopt);
  // shared_from_this needs the screen to be owned by a shared_ptr when load is called.
  std::weak_ptr<View> self = shared_from_this();
  service->loadLeaderboard(*m_category, m_timeScope,
                          [self](const std::vector<ZRLeaderboardEntry>& entries, const ZRGameServiceResult& error) {
                            if (auto screen = self.lock())
                              static_cast<ZRGKLeaderboardViewController&>(*screen).showEntries(entries, error);
                          });
}

void ZRGKLeaderboardViewController::showEntries(const std::vector<ZRLeaderboardEntry>& entries,
                                                const ZRGameServiceResult& error) {
  std::vector<zroverlay::ViewPtr> rows;
  for (const ZRLeaderboardEntry& entry : entries) {
    auto rank = makeLabel(std::to_string(entry.rank), zroverlay::kBoldSystemFont, 17.0f, Color::black());
    auto name = makeLabel(entry.playerName, zroverlay::kSystemFont, 17.0f, Color::black());
    auto score = makeLabel(formatScore(entry.value), zroverlay::kSystemFont, 17.0f, Color::black(),
                           zroverlay::TextAlignment::Right);
    auto row = std::make_shared<ScreenRow>([rank, name, score](float w) {
      rank->setFrame({16.0f, 0.0f, 40.0f, kRowHeight - 1.0f});
      // The name takes what is left: w - 200, so on a 320-wide row it spans 60 to 180, four points
      // short of the score cell at 184.
      name->setFrame({60.0f, 0.0f, w - 200.0f, kRowHeight - 1.0f});
      score->setFrame({w - 136.0f, 0.0f, 120.0f, kRowHeight - 1.0f});
    });
    for (const zroverlay::ViewPtr& cell : std::initializer_list<zroverlay::ViewPtr>{rank, name, score})
      row->addChild(cell);
    rows.push_back(row);
  }
  // When the service reports an error, its description takes the place of the empty message.
  setRows(std::move(rows), error ? error->description : zrplatform::localizedString("No scores yet."));
}

ZRGKAchievementViewController::ZRGKAchievementViewController(std::function<void()> done)
    : ZRGameCenterScreen(zrplatform::localizedString("Achievements"), "", std::move(done)) {}

void ZRGKAchievementViewController::load(const std::shared_ptr<ZRGameService>& service) {
  std::weak_ptr<View> self = shared_from_this();
  // The service is held weakly too, so the second request is made only while the service still
  // exists.
  std::weak_ptr<ZRGameService> weakService = service;
  service->loadAchievementDescriptions([self, weakService](const std::vector<ZRAchievementDescription>& descriptions,
                                                       const ZRGameServiceResult& error) {
    auto screen = self.lock();
    auto service = weakService.lock();
    if (!screen || !service) return;
    auto& achievementsScreen = static_cast<ZRGKAchievementViewController&>(*screen);
    // A failed descriptions load ends here, with no rows and the error as the note; the player's
    // achievements are not asked for.
    if (error) return achievementsScreen.showAchievements({}, {}, error);
    // The descriptions are copied into the second callback, so both lists are at hand when its
    // answer arrives.
    service->loadAchievements([self, descriptions](const std::vector<ZRGameAchievement>& achievements,
                                                  const ZRGameServiceResult& error) {
      if (auto screen = self.lock())
        static_cast<ZRGKAchievementViewController&>(*screen).showAchievements(descriptions, achievements, error);
    });
  });
}

void ZRGKAchievementViewController::showAchievements(const std::vector<ZRAchievementDescription>& descriptions,
                                                     const std::vector<ZRGameAchievement>& achievements,
                                                     const ZRGameServiceResult& error) {
  std::vector<zroverlay::ViewPtr> rows;
  // One row per description, in the service's order; a player's record with no matching
  // description gets no row.
  for (const ZRAchievementDescription& description : descriptions) {
    double percent = 0.0;
    for (const ZRGameAchievement& achievement : achievements)
      if (achievement.identifier == description.identifier) percent = achievement.percentComplete;
    auto title = makeLabel(description.title, zroverlay::kBoldSystemFont, 15.0f, Color::black());
    auto detail = makeLabel(description.achievedDescription, zroverlay::kSystemFont, 12.0f, kSecondaryText);
    auto amount = makeLabel(percentText(percent), zroverlay::kSystemFont, 17.0f,
                            percent >= 100.0 ? zroverlay::kTintColor : kSecondaryText, zroverlay::TextAlignment::Right);
    auto row = std::make_shared<ScreenRow>([title, detail, amount](float w) {
      title->setFrame({16.0f, 3.0f, w - 100.0f, 20.0f});
      detail->setFrame({16.0f, 22.0f, w - 100.0f, 17.0f});
      amount->setFrame({w - 80.0f, 0.0f, 64.0f, kRowHeight - 1.0f});
    });
    for (const zroverlay::ViewPtr& cell : std::initializer_list<zroverlay::ViewPtr>{title, detail, amount})
      row->addChild(cell);
    rows.push_back(row);
  }
  setRows(std::move(rows), error ? error->description : zrplatform::localizedString("No achievements yet."));
}

}  // namespace zrplugins
