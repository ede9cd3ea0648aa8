/*
 * Keeps the local game-services data in one SQLite file. open makes the folder, opens the file and
 * applies the schema. Each later call prepares one Statement, binds its values, steps it and turns
 * a failed step into an error carrying SQLite's message. Scores and achievements are written as
 * upserts that keep only the better value, so reporting the same thing twice changes nothing.
 * Score rows are keyed by the local day from localDay, which is how leaderboard narrows a board to
 * today, the last seven days or all time.
 */
#include "ZRGameServicesStore.h"

#include <sqlite3.h>

#include <cmath>
#include <ctime>
#include <filesystem>

namespace zrplugins {

namespace {

// Run on each open; IF NOT EXISTS makes rerunning it on an existing file harmless. A score row is
// one player's best on one board for one local day.
constexpr const char* kSchema = R"(
PRAGMA journal_mode = WAL;
CREATE TABLE IF NOT EXISTS players (id TEXT PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS scores (category TEXT NOT NULL, player TEXT NOT NULL, day INTEGER NOT NULL,
  value INTEGER NOT NULL, PRIMARY KEY (category, player, day));
CREATE TABLE IF NOT EXISTS achievements (player TEXT NOT NULL, identifier TEXT NOT NULL, percent REAL NOT NULL,
  reported REAL NOT NULL, PRIMARY KEY (player, identifier));
)";

// A prepared statement, finalised when it goes.
class Statement {
 public:
  // When prepare fails SQLite leaves the handle null, which valid() reports and which makes step()
  // return SQLITE_ERROR.
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr); }
  ~Statement() { sqlite3_finalize(m_statement); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool valid() const { return m_statement != nullptr; }
  Statement& text(int index, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the bound string may go before step() runs.
    sqlite3_bind_text(m_statement, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& integer(int index, int64_t value) {
    sqlite3_bind_int64(m_statement, index, value);
    return *this;
  }
  Statement& real(int index, double value) {
    sqlite3_bind_double(m_statement, index, value);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step() { return m_statement ? sqlite3_step(m_statement) : SQLITE_ERROR; }
  std::string columnText(int column) const {
    const unsigned char* value = sqlite3_column_text(m_statement, column);
    return value ? reinterpret_cast<const char*>(value) : "";
  }
  int64_t columnInteger(int column) const { return sqlite3_column_int64(m_statement, column); }
  double columnReal(int column) const { return sqlite3_column_double(m_statement, column); }

 private:
  sqlite3_stmt* m_statement = nullptr;
};

ZRGameServiceResult invalid(const std::string& what) {
  return ZRGameServiceError{kGameServiceErrorInvalidParameter, what};
}

}  // namespace

std::unique_ptr<ZRGameServicesStore> ZRGameServicesStore::open(const std::string& path, std::string* error) {
  std::error_code ec;
  // Errors making the parent folders are ignored here; a folder that is still missing makes
  // sqlite3_open_v2 fail and report it below.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  sqlite3* db = nullptr;
  // Even on failure SQLite usually returns a connection holding the message, so the error path
  // reads it and then closes db; a null db means allocation failed.
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    // Waits up to 2000 ms on a lock held by another connection before failing with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 2000);
    rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) {
    if (error) *error = "cannot open the game-services store " + path + ": " + (db ? sqlite3_errmsg(db) : "no memory");
    sqlite3_close(db);
    return nullptr;
  }
  return std::unique_ptr<ZRGameServicesStore>(new ZRGameServicesStore(db));
}

ZRGameServicesStore::~ZRGameServicesStore() { sqlite3_close(m_db); }

// Reads the connection's latest error, so it must be called straight after the failing step; the
// code is 0, not a service code.
ZRGameServiceResult ZRGameServicesStore::failure(const char* what) const {
  return ZRGameServiceError{0, std::string(what) + ": " + sqlite3_errmsg(m_db)};
}

// Shifts the instant by the local zone's offset at that time and floors to whole days. Example:
// 86399 s with a +3600 s offset gives floor(90000 / 86400) = day 1, while in UTC it is still day
// 0.
int64_t ZRGameServicesStore::localDay(double secondsSince1970) {
  const time_t seconds = static_cast<time_t>(std::floor(secondsSince1970));
  tm local{};
  localtime_r(&seconds, &local);
  return static_cast<int64_t>(std::floor((static_cast<double>(seconds) + static_cast<double>(local.tm_gmtoff)) / 86400.0));
}

ZRGameServiceResult ZRGameServicesStore::addPlayer(const std::string& id, const std::string& name) {
  Statement insert(m_db, "INSERT INTO players (id, name) VALUES (?1, ?2) ON CONFLICT (id) DO UPDATE SET name = ?2");
  if (insert.text(1, id).text(2, name).step() != SQLITE_DONE) return failure("cannot record the player");
  return std::nullopt;
}

ZRGameServiceResult ZRGameServicesStore::reportScore(const std::string& player, const ZRGameScore& score,
                                                     double now) {
  if (score.category.empty()) return invalid("A score needs a leaderboard.");
  // Keeps the day's best: reporting 40 then 30 on one day leaves 40, and a 50 the next day starts
  // a new row.
  Statement upsert(m_db,
                   "INSERT INTO scores (category, player, day, value) VALUES (?1, ?2, ?3, ?4) "
                   "ON CONFLICT (category, player, day) DO UPDATE SET value = max(value, excluded.value)");
  if (upsert.text(1, score.category).text(2, player).integer(3, localDay(now)).integer(4, score.value).step() !=
      SQLITE_DONE)
    return failure("cannot record the score");
  return std::nullopt;
}

ZRGameServiceResult ZRGameServicesStore::reportAchievement(const std::string& player,
                                                           const ZRGameAchievement& achievement, double now) {
  if (achievement.identifier.empty()) return invalid("An achievement needs an identifier.");
  // Written as a negated range test so that NaN, which fails every comparison, is refused too.
  if (!(achievement.percentComplete >= 0.0 && achievement.percentComplete <= 100.0))
    return invalid("An achievement's progress is a percent from 0 to 100.");
  // The WHERE turns a lower or equal percent into a no-op that still succeeds, leaving both
  // percent and the earlier reported time unchanged.
  Statement upsert(m_db,
                   "INSERT INTO achievements (player, identifier, percent, reported) VALUES (?1, ?2, ?3, ?4) "
                   "ON CONFLICT (player, identifier) DO UPDATE SET percent = excluded.percent, "
                   "reported = excluded.reported WHERE excluded.percent > percent");
  if (upsert.text(1, player).text(2, achievement.identifier).real(3, achievement.percentComplete).real(4, now)
          .step() != SQLITE_DONE)
    return failure("cannot record the achievement");
  return std::nullopt;
}

ZRGameServiceResult ZRGameServicesStore::achievements(const std::string& player,
                                                      std::vector<ZRGameAchievement>* out) {
  // Rows are appended to *out in identifier order; out is not cleared first.
  Statement select(m_db, "SELECT identifier, percent FROM achievements WHERE player = ?1 ORDER BY identifier");
  select.text(1, player);
  int rc;
  while ((rc = select.step()) == SQLITE_ROW) out->push_back({select.columnText(0), select.columnReal(1)});
  if (rc != SQLITE_DONE) return failure("cannot read the achievements");
  return std::nullopt;
}

ZRGameServiceResult ZRGameServicesStore::resetAchievements(const std::string& player) {
  Statement remove(m_db, "DELETE FROM achievements WHERE player = ?1");
  if (remove.text(1, player).step() != SQLITE_DONE) return failure("cannot reset the achievements");
  return std::nullopt;
}

ZRGameServiceResult ZRGameServicesStore::leaderboard(const std::string& category, int64_t scope, double now,
                                                     std::vector<ZRLeaderboardEntry>* out) {
  const int64_t today = localDay(now);
  // Today covers one day, Week covers today and the six days before, and any other scope value
  // reads every day.
  const int64_t firstDay = scope == kLeaderboardToday ? today : scope == kLeaderboardWeek ? today - 6 : INT64_MIN;
  // Takes each player's best over the chosen days. The LEFT JOIN with coalesce shows the raw
  // player id for players never added, and ties are ordered by player id.
  Statement select(m_db,
                   "SELECT coalesce(p.name, s.player), max(s.value) AS best FROM scores s "
                   "LEFT JOIN players p ON p.id = s.player WHERE s.category = ?1 AND s.day >= ?2 "
                   "GROUP BY s.player ORDER BY best DESC, s.player");
  select.text(1, category).integer(2, firstDay);
  int rc;
  while ((rc = select.step()) == SQLITE_ROW) {
    // An entry's rank is its position unless it ties the previous one: scores 50, 50, 40 get ranks
    // 1, 1, 3.
    ZRLeaderboardEntry entry{static_cast<int>(out->size()) + 1, select.columnText(0), select.columnInteger(1)};
    if (!out->empty() && out->back().value == entry.value) entry.rank = out->back().rank;
    out->push_back(std::move(entry));
  }
  if (rc != SQLITE_DONE) return failure("cannot read the leaderboard");
  return std::nullopt;
}

}  // namespace zrplugins
