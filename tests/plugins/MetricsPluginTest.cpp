// Scene changes tagged through the metrics plug-in, read back from the metrics store: the attributes stop at the
// first scene name missing. A program of its own: the shared store is placed once, under this test's folder.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>

#include "PluginTestSupport.h"
#include "TallyraDatabase.h"
#include "TallyraSession.h"

namespace {

// The text of every stored event named `name`, oldest first.
std::vector<std::string> storedEvents(const std::string& name) {
  std::vector<std::string> texts;
  sqlite3* db = nullptr;
  const std::string path = zrtelemetry::TallyraDatabase::tallyraDatabasePath();
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << path;
    sqlite3_close(db);
    return texts;
  }
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT blob_string FROM events WHERE instr(blob_string, ?1) > 0 ORDER BY event_id", -1,
                     &statement, nullptr);
  const std::string member = "\"n\":\"" + name + "\"";
  sqlite3_bind_text(statement, 1, member.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(statement) == SQLITE_ROW)
    texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return texts;
}

// What follows the record's "ct" member: the attributes, or nothing.
std::string attributesOf(const std::string& record) {
  const size_t at = record.find(",\"attrs\":");
  return at == std::string::npos ? "none" : record.substr(at + 9, record.size() - at - 10);
}

TEST(MetricsPlugin, SceneChangesAreTaggedWithTheScenesUpToTheFirstMissingOne) {
  zrtest::TempDir home;
  setenv("XDG_CACHE_HOME", (home.str() + "/cache").c_str(), 1);
  setenv("XDG_DATA_HOME", (home.str() + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home.str() + "/config").c_str(), 1);
  zrtest::PluginShell shell;
  shell.launch();
  zrtelemetry::TallyraSession::sharedTallyraSession().startSession("12-34");
  struct Case {
    const char* arguments;
    const char* attributes;
  } cases[] = {
      {"'intro', 'level1'", R"({"ps":"intro","ns":"level1"})"},
      {"'intro', nil", R"({"ps":"intro"})"},
      {"'intro'", R"({"ps":"intro"})"},
      {"nil, 'level1'", "{}"},
      {"'a\"b', 'c\\\\d'", R"({"ps":"a\"b","ns":"c\\d"})"},
  };
  for (const auto& c : cases) shell.call(std::string("'TrackSceneChange', ") + c.arguments);
  const std::vector<std::string> records = storedEvents("sceneChange");
  ASSERT_EQ(records.size(), std::size(cases));
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(attributesOf(records[i]), cases[i].attributes) << records[i];
}

}  // namespace
