// A game service with scripted answers for the game-services plug-in's tests: it records what it is asked and
// answers on the main queue, as every service must.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "ZRGameService.h"
#include "ZRMainQueue.h"

namespace zrtest {

class FakeGameService : public zrplugins::ZRGameService {
 public:
  using Result = zrplugins::ZRGameServiceResult;

  // The outcome of the next sign-in: the player who signs in (empty: nobody) and the error, if any.
  std::string nextPlayer = "player-A";
  Result signInError;
  bool networkNeeded = true;
  // Answers to the next reports, first first; success once they run out.
  std::deque<Result> scoreAnswers;
  std::deque<Result> achievementAnswers;
  // What the loads answer.
  std::vector<zrplugins::ZRGameAchievement> achievements;
  std::vector<zrplugins::ZRAchievementDescription> descriptions;
  std::vector<zrplugins::ZRLeaderboardEntry> leaderboard;
  Result loadError;
  // What was asked.
  std::vector<zrplugins::ZRGameScore> reportedScores;
  std::vector<zrplugins::ZRGameAchievement> reportedAchievements;
  int signIns = 0;
  int resets = 0;

  // The player's state changes on the service's side (another account, or signed out when empty).
  void changePlayer(const std::string& player) {
    m_player = player;
    post([this] { m_changed(std::nullopt); });
  }

  bool needsNetwork() const override { return networkNeeded; }
  void authenticate(std::function<void(const Result&)> changed) override {
    ++signIns;
    m_changed = std::move(changed);
    post([this] {
      m_player = signInError ? std::string() : nextPlayer;
      m_changed(signInError);
    });
  }
  bool authenticated() const override { return !m_player.empty(); }
  std::string playerID() const override { return m_player; }
  std::string playerName() const override { return m_player; }

  void reportScore(const zrplugins::ZRGameScore& score, Completion done) override {
    reportedScores.push_back(score);
    answer(scoreAnswers, std::move(done));
  }
  void reportAchievement(const zrplugins::ZRGameAchievement& achievement, Completion done) override {
    reportedAchievements.push_back(achievement);
    answer(achievementAnswers, std::move(done));
  }
  void loadAchievements(std::function<void(const std::vector<zrplugins::ZRGameAchievement>&, const Result&)> done)
      override {
    post([this, done] { done(achievements, loadError); });
  }
  void loadAchievementDescriptions(
      std::function<void(const std::vector<zrplugins::ZRAchievementDescription>&, const Result&)> done) override {
    post([this, done] { done(descriptions, loadError); });
  }
  void resetAchievements(Completion done) override {
    ++resets;
    post([done] { done(std::nullopt); });
  }
  void loadLeaderboard(const std::string&, int64_t,
                       std::function<void(const std::vector<zrplugins::ZRLeaderboardEntry>&, const Result&)> done)
      override {
    post([this, done] { done(leaderboard, std::nullopt); });
  }

 private:
  static void post(std::function<void()> task) { zrplatform::mainQueue().post(std::move(task)); }
  void answer(std::deque<Result>& answers, Completion done) {
    Result result;
    if (!answers.empty()) {
      result = answers.front();
      answers.pop_front();
    }
    post([done, result] { done(result); });
  }

  std::string m_player;
  std::function<void(const Result&)> m_changed;
};

}  // namespace zrtest
