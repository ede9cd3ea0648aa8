// The demo played twice by the player headless with one home folder: each run signs in to the local game-services
// store, posts its rounds' scores and completes the first-round achievement; the store's SQLite file keeps one best
// score per player and day and the achievement once, under the one local player.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "PlayerRun.h"
#include "TestSupport.h"

namespace {

// The rows a query gives, each as its columns joined by "|".
std::vector<std::string> query(const std::string& path, const std::string& sql) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        db, sql.c_str(),
        [](void* out, int count, char** values, char**) {
          std::string row;
          for (int i = 0; i < count; ++i) row += std::string(i ? "|" : "") + (values[i] ? values[i] : "");
          static_cast<std::vector<std::string>*>(out)->push_back(row);
          return 0;
        },
        &rows, nullptr);
  }
  sqlite3_close(db);
  return rows;
}

TEST(GameServicesPlayer, TwoRunsOfTheDemoShareTheLocalStore) {
  zrtest::TempDir home;
  const std::string data = home.str() + "/zestrel/org.zestrel.demo";
  for (int run = 1; run <= 2; ++run) {
    PlayerResult result = runPlayer("--headless --frames 900 " + std::string(ZR_DEMO_BUNDLE), home.str());
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("demo: game services connected"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("demo: round 1 ends with"), std::string::npos) << result.output;
  }
  const std::string store = data + "/game-services.sqlite";
  const std::vector<std::string> scores = query(store, "SELECT category, player, max(value) FROM scores GROUP BY 1, 2");
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0].rfind("demo.rounds|local:", 0), 0u) << scores[0];
  EXPECT_EQ(query(store, "SELECT count(*) FROM scores"), std::vector<std::string>{"1"});  // one a day, the best
  const std::vector<std::string> achievements = query(store, "SELECT identifier, percent FROM achievements");
  EXPECT_EQ(achievements, std::vector<std::string>{"firstRound|100.0"});
  // The player is the logged-in user, the same in both runs.
  EXPECT_EQ(query(store, "SELECT count(*) FROM players"), std::vector<std::string>{"1"});
}

}  // namespace
