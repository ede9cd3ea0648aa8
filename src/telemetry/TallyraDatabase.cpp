/*
 * Keeps telemetry records in one SQLite file: text events, upload header texts keyed by sequence
 * number, and a single tallyra_info row holding counters, opt-out, install id, custom dimensions
 * and the last close and flow event ids. Events are added unstaged; stageEventsForUpload stamps
 * all unstaged ones with an upload number, a batch reader joins staged headers and events into one
 * bracketed text, and deleteUploadData drops what a batch covered. Writes run on the main
 * connection under two recursive mutexes taken in one order, and multi-step writes run inside
 * savepoints. A second connection serves snapshot reads (StagedRead), and a third runs passive
 * checkpoints.
 */
#include "TallyraDatabase.h"

#include <sqlite3.h>

#include <filesystem>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "TallyraStoreFiles.h"
#include "ZRBundle.h"

namespace zrtelemetry {

namespace {

constexpr const char* kFolderName = ".tallyra";
constexpr const char* kFileName = "tallyra.sqlite";
constexpr int kBusyTimeoutMilliseconds = 30;
// The number of custom_d columns; the dimension accessors refuse indexes outside 0 to 3.
constexpr int kDimensions = 4;

using SavepointSql = TallyraDatabase::SavepointSql;

// Savepoint names are constants, so their statements are constant texts too, prepared once like the others.
constexpr SavepointSql kOpenSession{"SAVEPOINT open_session", "RELEASE SAVEPOINT open_session",
                                    "ROLLBACK TO SAVEPOINT open_session"};
constexpr SavepointSql kSetOpt{"SAVEPOINT set_opt", "RELEASE SAVEPOINT set_opt", "ROLLBACK TO SAVEPOINT set_opt"};
constexpr SavepointSql kStageUpload{"SAVEPOINT stage_upload", "RELEASE SAVEPOINT stage_upload",
                                    "ROLLBACK TO SAVEPOINT stage_upload"};
constexpr SavepointSql kIncrementUploadNumber{"SAVEPOINT increment_upload_number",
                                              "RELEASE SAVEPOINT increment_upload_number",
                                              "ROLLBACK TO SAVEPOINT increment_upload_number"};
constexpr SavepointSql kIncrementSessionNumber{"SAVEPOINT increment_session_number",
                                               "RELEASE SAVEPOINT increment_session_number",
                                               "ROLLBACK TO SAVEPOINT increment_session_number"};
constexpr SavepointSql kAddCloseEvent{"SAVEPOINT add_close_event", "RELEASE SAVEPOINT add_close_event",
                                      "ROLLBACK TO SAVEPOINT add_close_event"};
constexpr SavepointSql kAddFlowEvent{"SAVEPOINT add_flow_event", "RELEASE SAVEPOINT add_flow_event",
                                     "ROLLBACK TO SAVEPOINT add_flow_event"};
constexpr SavepointSql kDeleteUploadData{"SAVEPOINT delete_upload_data", "RELEASE SAVEPOINT delete_upload_data",
                                         "ROLLBACK TO SAVEPOINT delete_upload_data"};
constexpr SavepointSql kMergeOldStore{"SAVEPOINT merge_old_store", "RELEASE SAVEPOINT merge_old_store",
                                      "ROLLBACK TO SAVEPOINT merge_old_store"};

// OpenSession and SetOpt have their own statements. StageUpload breaks out of the switch to the
// final return, which also answers any value outside the named cases.
const SavepointSql& savepointSql(TallyraDatabase::Savepoint name) {
  switch (name) {
    case TallyraDatabase::Savepoint::OpenSession:
      return kOpenSession;
    case TallyraDatabase::Savepoint::SetOpt:
      return kSetOpt;
    case TallyraDatabase::Savepoint::StageUpload:
      break;
  }
  return kStageUpload;
}

// One use of a prepared statement of the store's cache: reset, with its values cleared, when it goes out of scope.
class Statement {
 public:
  // The statement may be null when preparing failed. Every bind then does nothing and step reports
  // SQLITE_ERROR, so done() is false and integer() and text() are empty.
  explicit Statement(sqlite3_stmt* statement) : m_statement(statement) {}
  ~Statement() {
    if (!m_statement) return;
    // Reset and cleared, so the cached statement can be bound and stepped afresh by its next user.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int64_t value) {
    // Parameters are numbered in call order starting at 1: the first bind fills ?1 and the second
    // fills ?2.
    if (m_statement) sqlite3_bind_int64(m_statement, ++m_bound, value);
    return *this;
  }
  Statement& bind(double value) {
    if (m_statement) sqlite3_bind_double(m_statement, ++m_bound, value);
    return *this;
  }
  Statement& bind(const std::optional<std::string>& value) {
    if (!m_statement) return *this;
    if (value)
      sqlite3_bind_text(m_statement, ++m_bound, value->data(), static_cast<int>(value->size()), SQLITE_TRANSIENT);
    else
      sqlite3_bind_null(m_statement, ++m_bound);
    return *this;
  }

  int step() { return m_statement ? sqlite3_step(m_statement) : SQLITE_ERROR; }
  int64_t columnInteger(int column) { return sqlite3_column_int64(m_statement, column); }
  bool done() { return step() == SQLITE_DONE; }
  // The first column of the first row.
  std::optional<int64_t> integer() {
    // No row and a NULL first column both give nullopt. For example, MAX over an empty table
    // yields a NULL row, so schemaVersion falls back to 0.
    if (step() != SQLITE_ROW || sqlite3_column_type(m_statement, 0) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_int64(m_statement, 0);
  }
  std::optional<std::string> text() { return step() == SQLITE_ROW ? columnText(0) : std::nullopt; }
  std::optional<std::string> columnText(int column) {
    const auto* value = sqlite3_column_text(m_statement, column);
    // A NULL column gives nullopt rather than an empty string. The length comes from
    // sqlite3_column_bytes, so embedded zero bytes are kept.
    if (!value) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(value), sqlite3_column_bytes(m_statement, column));
  }

 private:
  sqlite3_stmt* m_statement = nullptr;
  int m_bound = 0;
};

// The insert writes schema_version 2 with every version-2 column already created, so open() skips
// the upgrade for a new store. The counters and opt_out start at 0.
const char* const kCreateSchema[] = {
    "CREATE TABLE upload_headers (sequence_number INTEGER PRIMARY KEY, blob_string TEXT)",
    "CREATE TABLE events (event_id INTEGER PRIMARY KEY AUTOINCREMENT, upload_header INTEGER, "
    "blob_string TEXT NOT NULL)",
    "CREATE TABLE tallyra_info (schema_version INTEGER PRIMARY KEY, last_upload_number INTEGER, "
    "last_session_number INTEGER, opt_out BOOLEAN, last_close_event INTEGER, last_flow_event INTEGER, "
    "last_session_start REAL, install_id CHAR(40), custom_d0 CHAR(64), custom_d1 CHAR(64), custom_d2 CHAR(64), "
    "custom_d3 CHAR(64))",
    "INSERT INTO tallyra_info (schema_version, last_upload_number, last_session_number, opt_out) "
    "VALUES (2, 0, 0, 0)",
};

// The upgrade records itself, so it runs once rather than failing at every later start.
const char* const kUpgradeToVersion2[] = {
    "ALTER TABLE tallyra_info ADD COLUMN install_id CHAR(40)", "ALTER TABLE tallyra_info ADD COLUMN custom_d0 CHAR(64)",
    "ALTER TABLE tallyra_info ADD COLUMN custom_d1 CHAR(64)",  "ALTER TABLE tallyra_info ADD COLUMN custom_d2 CHAR(64)",
    "ALTER TABLE tallyra_info ADD COLUMN custom_d3 CHAR(64)",  "UPDATE tallyra_info SET schema_version = 2",
};

const char* const kSelectDimension[kDimensions] = {
    "select custom_d0 from tallyra_info", "select custom_d1 from tallyra_info", "select custom_d2 from tallyra_info",
    "select custom_d3 from tallyra_info"};
const char* const kUpdateDimension[kDimensions] = {
    "UPDATE tallyra_info SET custom_d0 = ?", "UPDATE tallyra_info SET custom_d1 = ?",
    "UPDATE tallyra_info SET custom_d2 = ?", "UPDATE tallyra_info SET custom_d3 = ?"};

}  // namespace

// Both locks, in their one order.
class TallyraDatabase::Lock {
 public:
  // Takes the transaction lock first, then the database lock, the same order beginTransaction
  // uses. Both locks are recursive, so a locked method may call another locked method on the same
  // thread.
  explicit Lock(TallyraDatabase& store) : m_transaction(store.m_transactionLock), m_db(store.m_dbLock) {}

 private:
  std::lock_guard<std::recursive_mutex> m_transaction;
  std::lock_guard<std::recursive_mutex> m_db;
};

TallyraDatabase& TallyraDatabase::sharedTallyraDatabase() {
  // Allocated and never deleted, so the shared store and its connections are never closed by
  // static destruction.
  static TallyraDatabase& store =
      *new TallyraDatabase(zrplatform::documentsDirectory(zrplatform::mainBundleIdentifier()),
                           zrplatform::cachesDirectory(zrplatform::mainBundleIdentifier()));
  return store;
}

std::string TallyraDatabase::tallyraDirectoryPath() {
  return zrplatform::cachesDirectory(zrplatform::mainBundleIdentifier()) + "/" + kFolderName;
}

std::string TallyraDatabase::tallyraDatabasePath() { return tallyraDirectoryPath() + "/" + kFileName; }

// The store lives in the caches directory. A folder left in the documents directory by
// migrateFolder is merged in record by record and removed only if that merge succeeds, so a failed
// merge is tried again at the next start.
TallyraDatabase::TallyraDatabase(const std::string& documentsDirectory, const std::string& cachesDirectory) {
  const std::string folder = cachesDirectory + "/" + kFolderName;
  const std::string olderFolder = documentsDirectory + "/" + kFolderName;
  m_path = folder + "/" + kFileName;
  const bool olderLeft = storefiles::migrateFolder(olderFolder, folder);
  storefiles::createPrivateFolder(folder);
  open();
  if (olderLeft && m_main.db && mergeRecordsFrom(olderFolder + "/" + kFileName)) storefiles::removeFolder(olderFolder);
}

TallyraDatabase::~TallyraDatabase() {
  // Each connection is closed. The checkpoint handle is closed directly because it caches no
  // statements.
  m_reader.close();
  sqlite3_close(m_checkpointDb);
  m_main.close();
}

sqlite3_stmt* TallyraDatabase::Connection::prepared(const char* sql) {
  // The cache entry is created null on first lookup and filled by a successful prepare. A failed
  // prepare leaves it null, and the prepare is tried again on the next call.
  sqlite3_stmt*& statement = statements[sql];
  if (!statement && db) sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  return statement;
}

void TallyraDatabase::Connection::close() {
  // Every cached statement is finalized before the close, because sqlite3_close refuses to close a
  // connection with unfinalized statements.
  for (auto& [sql, statement] : statements) sqlite3_finalize(statement);
  statements.clear();
  sqlite3_close(db);
  db = nullptr;
}

void TallyraDatabase::open() {
  Lock lock(*this);
  storefiles::createPrivateStore(m_path);
  int result = openConnection();
  // Only what is no database (a file SQLite refuses as one, or a folder in the way) is replaced, and it is set
  // aside first; a store that cannot be opened for its permissions, or that another process holds busy, is kept
  // as it is and the records wait for a later run.
  const bool notADatabase = result == SQLITE_NOTADB || result == SQLITE_CORRUPT ||
                            (result == SQLITE_CANTOPEN && storefiles::standsThereAsNoFile(m_path));
  // setAside must succeed first: a file that cannot be moved away is never overwritten, and the
  // first result stands.
  if (notADatabase && storefiles::setAside(m_path)) {
    storefiles::createPrivateStore(m_path);
    result = openConnection();
  }
  // Kept: every upload's header carries it.
  m_createdTimestamp = storefiles::creationTime(m_path);
  // With no open connection the schema is left alone, and every later statement fails because
  // m_main.db is null.
  if (result != SQLITE_OK) return;
  // A store without tallyra_info cannot prepare the query, which reads as version 0 and creates
  // the schema. A store at version 1 is upgraded, and a newly created one is already at 2.
  if (schemaVersion() == 0) createSchema();
  if (schemaVersion() <= 1) upgradeSchema();
}

// Opens the file and sets the connection up; SQLite's result, with nothing left open unless it is SQLITE_OK.
int TallyraDatabase::openConnection() {
  int result = sqlite3_open_v2(m_path.c_str(), &m_main.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (result == SQLITE_OK) {
    // Waits up to 30 ms for a lock held by another connection before reporting busy.
    sqlite3_busy_timeout(m_main.db, kBusyTimeoutMilliseconds);
    // A record stored is a committed write-ahead frame: it survives the process being killed at any moment,
    // without waiting for the disk at every insert.
    for (const char* setUp :
         {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "SELECT count(*) FROM sqlite_master"}) {
      result = sqlite3_exec(m_main.db, setUp, nullptr, nullptr, nullptr);
      if (result != SQLITE_OK) break;
    }
  }
  if (result == SQLITE_OK) return result;
  // On any failure the connection is closed, so m_main.db is non-null only after SQLITE_OK.
  m_main.close();
  return result;
}

bool TallyraDatabase::execute(const char* sql) {
  return m_main.db && sqlite3_exec(m_main.db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Runs BEGIN, each statement in order, then COMMIT. The first failure rolls the whole list back,
// so a schema step is applied completely or not at all.
bool TallyraDatabase::runInBeginCommit(const char* const* statements, size_t count) {
  if (!execute("BEGIN")) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!execute(statements[i])) {
      execute("ROLLBACK");
      return false;
    }
  }
  return execute("COMMIT");
}

void TallyraDatabase::createSchema() { runInBeginCommit(kCreateSchema, std::size(kCreateSchema)); }

void TallyraDatabase::upgradeSchema() { runInBeginCommit(kUpgradeToVersion2, std::size(kUpgradeToVersion2)); }

bool TallyraDatabase::beginSavepoint(const SavepointSql& savepoint) {
  return Statement(prepared(savepoint.begin)).done();
}

bool TallyraDatabase::endSavepoint(const SavepointSql& savepoint, bool keep) {
  // When keep is true the rollback is skipped. When keep is false the store rolls back to the
  // savepoint, and the release still follows because ROLLBACK TO leaves the savepoint open. The
  // result is true only when every step that ran succeeded.
  const bool rolledBack = keep || Statement(prepared(savepoint.rollback)).done();
  return Statement(prepared(savepoint.release)).done() && rolledBack;
}

bool TallyraDatabase::beginTransaction(Savepoint name) {
  // The transaction lock stays held after return, whether or not the savepoint began, until
  // releaseTransaction or rollbackTransaction on this thread unlocks it. The depth counts nesting,
  // so the owner is cleared only when the outermost transaction ends.
  m_transactionLock.lock();
  m_savepointOwner = std::this_thread::get_id();
  ++m_savepointDepth;
  std::lock_guard db(m_dbLock);
  return beginSavepoint(savepointSql(name));
}

bool TallyraDatabase::releaseTransaction(Savepoint name) {
  // Refused, with the lock left as it is, when called from a thread other than the one holding the
  // transaction or when no transaction is open.
  if (m_savepointOwner != std::this_thread::get_id() || m_savepointDepth == 0) return false;
  bool released;
  {
    std::lock_guard db(m_dbLock);
    released = endSavepoint(savepointSql(name), true);
  }
  if (--m_savepointDepth == 0) m_savepointOwner = std::thread::id();
  m_transactionLock.unlock();
  return released;
}

bool TallyraDatabase::rollbackTransaction(Savepoint name) {
  if (m_savepointOwner != std::this_thread::get_id() || m_savepointDepth == 0) return false;
  bool rolledBack;
  {
    std::lock_guard db(m_dbLock);
    rolledBack = endSavepoint(savepointSql(name), false);
    // The cached dimensions may hold values the rollback undid, so they are read afresh the next
    // time.
    m_dimensions.reset();
  }
  if (--m_savepointDepth == 0) m_savepointOwner = std::thread::id();
  m_transactionLock.unlock();
  return rolledBack;
}

int64_t TallyraDatabase::schemaVersion() {
  Lock lock(*this);
  return Statement(prepared("SELECT MAX(schema_version) FROM tallyra_info")).integer().value_or(0);
}

std::optional<std::string> TallyraDatabase::installId() {
  Lock lock(*this);
  return Statement(prepared("SELECT install_id FROM tallyra_info")).text();
}

int64_t TallyraDatabase::eventCount() {
  Lock lock(*this);
  return Statement(prepared("SELECT count(*) FROM events")).integer().value_or(0);
}

bool TallyraDatabase::setLastsessionStartTimestamp(double seconds) {
  Lock lock(*this);
  return Statement(prepared("UPDATE tallyra_info SET last_session_start = ?")).bind(seconds).done();
}

bool TallyraDatabase::isOptedOut() {
  Lock lock(*this);
  // Compares the optional to 1, so a missing row, a NULL value or 0 all read as not opted out.
  return Statement(prepared("SELECT opt_out FROM tallyra_info")).integer() == 1;
}

bool TallyraDatabase::setOptedOut(bool optedOut) {
  Lock lock(*this);
  return Statement(prepared("UPDATE tallyra_info SET opt_out = ?")).bind(int64_t{optedOut ? 1 : 0}).done();
}

std::optional<std::string> TallyraDatabase::customDimension(int index) {
  if (index < 0 || index >= kDimensions) return std::nullopt;
  Lock lock(*this);
  return Statement(prepared(kSelectDimension[index])).text();
}

std::array<std::optional<std::string>, 4> TallyraDatabase::customDimensions() {
  Lock lock(*this);
  // Served from the cache until a dimension is set or a transaction is rolled back. A missing row
  // returns all four values empty without caching, so the read is tried again next time.
  if (m_dimensions) return *m_dimensions;
  Statement row(prepared("SELECT custom_d0, custom_d1, custom_d2, custom_d3 FROM tallyra_info"));
  std::array<std::optional<std::string>, kDimensions> values;
  if (row.step() != SQLITE_ROW) return values;
  for (int i = 0; i < kDimensions; ++i) values[i] = row.columnText(i);
  m_dimensions = values;
  return values;
}

bool TallyraDatabase::setCustomDimension(int index, const std::optional<std::string>& value) {
  if (index < 0 || index >= kDimensions) return false;
  Lock lock(*this);
  // Cleared before the write, so a failed write also leaves the cache empty rather than stale.
  m_dimensions.reset();
  return Statement(prepared(kUpdateDimension[index])).bind(value).done();
}

bool TallyraDatabase::getNextUploadNumber(int64_t* number) {
  Lock lock(*this);
  // Reads the next number without writing it, and returns false when the row or the value is
  // missing.
  auto last = Statement(prepared("SELECT last_upload_number FROM tallyra_info")).integer();
  if (!last) return false;
  if (number) *number = *last + 1;
  return true;
}

bool TallyraDatabase::incrementCounter(const SavepointSql& savepoint, const char* update, const char* select,
                                       int64_t* number) {
  Lock lock(*this);
  if (!beginSavepoint(savepoint)) return false;
  std::optional<int64_t> value;
  // The select runs only after the update succeeds. The savepoint keeps the increment only when
  // the new value was read, so *number always receives the stored value.
  if (Statement(prepared(update)).done()) value = Statement(prepared(select)).integer();
  if (value && number) *number = *value;
  return endSavepoint(savepoint, value.has_value()) && value;
}

bool TallyraDatabase::incrementLastUploadNumber(int64_t* number) {
  return incrementCounter(kIncrementUploadNumber,
                          "UPDATE tallyra_info SET last_upload_number = (last_upload_number + 1)",
                          "SELECT last_upload_number FROM tallyra_info", number);
}

bool TallyraDatabase::incrementLastSessionNumber(int64_t* number) {
  return incrementCounter(kIncrementSessionNumber,
                          "UPDATE tallyra_info SET last_session_number = (last_session_number + 1)",
                          "SELECT last_session_number FROM tallyra_info", number);
}

bool TallyraDatabase::addEventWithBlobString(const std::string& text) {
  // Checked before locking: an overlong record is refused and nothing is written.
  if (text.size() > kMaxRecordBytes) return false;
  Lock lock(*this);
  return Statement(prepared("INSERT INTO events (blob_string) VALUES (?)")).bind(std::optional(text)).done();
}

bool TallyraDatabase::addRememberedEvent(const SavepointSql& savepoint, const char* update, const std::string& text) {
  Lock lock(*this);
  if (!beginSavepoint(savepoint)) return false;
  // event_id is the table's INTEGER PRIMARY KEY, so it equals the row id just inserted. The update
  // stores that id in tallyra_info, where removeLastCloseAndFlowEvents finds it. If the update
  // fails, the savepoint drops the event again.
  const bool stored = addEventWithBlobString(text) &&
                      Statement(prepared(update)).bind(static_cast<int64_t>(sqlite3_last_insert_rowid(m_main.db))).done();
  return endSavepoint(savepoint, stored) && stored;
}

bool TallyraDatabase::addCloseEventWithBlobString(const std::string& text) {
  return addRememberedEvent(
      kAddCloseEvent, "UPDATE tallyra_info SET last_close_event = (SELECT event_id FROM events WHERE rowid = ?)", text);
}

bool TallyraDatabase::addFlowEventWithBlobString(const std::string& text) {
  return addRememberedEvent(
      kAddFlowEvent, "UPDATE tallyra_info SET last_flow_event = (SELECT event_id FROM events WHERE rowid = ?)", text);
}

bool TallyraDatabase::removeLastCloseAndFlowEvents() {
  Lock lock(*this);
  // Deletes at most the two remembered events; a NULL id matches no row.
  return Statement(prepared("DELETE FROM events WHERE event_id = (SELECT last_close_event FROM tallyra_info) OR "
                            "event_id = (SELECT last_flow_event FROM tallyra_info)"))
      .done();
}

bool TallyraDatabase::addHeaderWithSequenceNumber(int64_t number, const std::string& text, int64_t* rowId) {
  Lock lock(*this);
  // INSERT OR IGNORE keeps an existing header's text, so a second header with the same number is
  // dropped rather than replacing the first.
  const bool done =
      Statement(prepared("INSERT OR IGNORE INTO upload_headers (sequence_number, blob_string) VALUES (?, ?)"))
          .bind(number)
          .bind(std::optional(text))
          .done();
  // The sequence number is the row id, also when a header of that number was there already.
  if (done && rowId) *rowId = number;
  return done;
}

int64_t TallyraDatabase::unstagedEventCount() {
  Lock lock(*this);
  // SQL column names are case-insensitive, so UPLOAD_HEADER names the upload_header column.
  return Statement(prepared("SELECT COUNT(*) FROM events WHERE UPLOAD_HEADER IS NULL")).integer().value_or(0);
}

bool TallyraDatabase::stageEventsForUpload(int64_t number) {
  Lock lock(*this);
  // Every event that is unstaged now joins this batch number, and events added later stay unstaged
  // for the next batch.
  return Statement(prepared("UPDATE events SET upload_header = ? WHERE upload_header IS NULL")).bind(number).done();
}

namespace {

// Only staged records go: deleteUploadData removes only those after the send, so an unstaged one sent along
// would be sent again with the next batch. The rows are walked by number and row id alone, each text read when
// its turn comes, so a large store is never held whole. `prepared` gives the statements of the connection read
// through; the records too long to send are listed in `unsendable`.
template <class Prepared>
TallyraDatabase::UploadBatch readUploadBatch(Prepared prepared, size_t maxBytes, std::vector<int64_t>* unsendable) {
  // Ordered by batch number, then event id, the same order deleteUploadData's bounds cut along.
  Statement rows(prepared("SELECT upload_header, event_id FROM events WHERE upload_header IS NOT NULL "
                          "ORDER BY upload_header, event_id"));
  TallyraDatabase::UploadBatch batch;
  std::optional<int64_t> headed;  // the batch number whose header is in the body
  while (rows.step() == SQLITE_ROW) {
    const int64_t number = rows.columnInteger(0), id = rows.columnInteger(1);
    auto record = Statement(prepared("SELECT blob_string FROM events WHERE event_id = ?")).bind(id).text();
    // An event with NULL text is skipped and is not listed as unsendable.
    if (!record) continue;
    if (record->size() > TallyraDatabase::kMaxRecordBytes) {
      unsendable->push_back(id);
      continue;
    }
    std::string piece;
    // A header is written once per batch number, before that batch's first record. An empty or
    // missing header adds no comma.
    if (headed != number) {
      piece = Statement(prepared("SELECT blob_string FROM upload_headers WHERE sequence_number = ?"))
                  .bind(number)
                  .text()
                  .value_or("");
      if (!piece.empty()) piece += ",";
    }
    piece += *record;
    // The 2 reserves room for this piece's leading '[' or ',' and for the closing ']'. For
    // example, with maxBytes 10 the body "[H,r1" (5 bytes) takes the piece "r2" because 5 + 2 + 2
    // = 9, then closes as "[H,r1,r2]" (9 bytes). The first piece is always taken, even when it
    // alone exceeds maxBytes.
    if (!batch.body.empty() && batch.body.size() + piece.size() + 2 > maxBytes) break;
    batch.body += batch.body.empty() ? "[" : ",";
    batch.body += piece;
    headed = number;
    // The batch ends at the last piece taken, and deleteUploadData later removes events up to
    // exactly this pair.
    batch.lastNumber = number;
    batch.lastEventId = id;
  }
  if (!batch.body.empty()) batch.body += "]";
  return batch;
}

}  // namespace

TallyraDatabase::UploadBatch TallyraDatabase::uploadBatch(size_t maxBytes) {
  Lock lock(*this);
  std::vector<int64_t> unsendable;
  // Reads through the main connection under Lock. Overlong records found along the way are deleted
  // at once, so no later batch meets them.
  UploadBatch batch = readUploadBatch([this](const char* sql) { return prepared(sql); }, maxBytes, &unsendable);
  deleteEvents(unsendable);
  return batch;
}

void TallyraDatabase::deleteEvents(const std::vector<int64_t>& ids) {
  Lock lock(*this);
  for (int64_t id : ids) Statement(prepared("DELETE FROM events WHERE event_id = ?")).bind(id).done();
}

bool TallyraDatabase::openReader() {
  if (m_reader.db) return true;
  // Opened without SQLITE_OPEN_CREATE, so the reader only opens a file the main connection has
  // already made.
  if (sqlite3_open_v2(m_path.c_str(), &m_reader.db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(m_reader.db, kBusyTimeoutMilliseconds);
    return true;
  }
  m_reader.close();
  return false;
}

// Begins a read transaction on the reading connection with its first read: whether a record is staged. Nothing
// when the connection, the transaction or the read cannot be had.
std::optional<bool> TallyraDatabase::beginReaderTransaction() {
  // BEGIN is deferred, so the snapshot is fixed by the SELECT below rather than by BEGIN itself.
  if (!openReader() || !Statement(m_reader.prepared("BEGIN")).done()) return std::nullopt;
  const std::optional<int64_t> staged =
      Statement(m_reader.prepared("SELECT EXISTS (SELECT 1 FROM events WHERE upload_header IS NOT NULL)")).integer();
  if (!staged) return std::nullopt;
  return *staged != 0;
}

// In write-ahead-log mode a read transaction sees the store as its first read found it, whatever commits later:
// the first read is made here, on the beginning thread.
TallyraDatabase::StagedRead TallyraDatabase::beginStagedRead() {
  StagedRead read;
  // The exchange lets only one staged read hold the reader at a time. When staged is true the read
  // returns with its transaction open; false ends the read and returns it empty. nullopt, and a
  // second caller while the reader is busy, fall through to an immediate read on the main
  // connection.
  if (!m_readerBusy.exchange(true)) {
    read.m_store = this;  // from here on, end() ends the read and frees the connection
    const std::optional<bool> staged = beginReaderTransaction();
    read.m_staged = staged.value_or(false);
    if (!read.m_staged) read.end();  // nothing will be read, or the reading connection failed
    if (staged) return read;
  }
  // No reading connection: the batch is read at once, through the main one.
  read.m_read = uploadBatch();
  read.m_staged = !read.m_read->body.empty();
  return read;
}

TallyraDatabase::StagedRead::StagedRead(StagedRead&& other) noexcept { *this = std::move(other); }

TallyraDatabase::StagedRead& TallyraDatabase::StagedRead::operator=(StagedRead&& other) noexcept {
  if (this == &other) return *this;
  // The target's own read is ended first, so a move never leaves a reader transaction open with
  // m_readerBusy still set.
  end();
  m_store = std::exchange(other.m_store, nullptr);
  m_staged = other.m_staged;
  m_read = std::exchange(other.m_read, std::nullopt);
  return *this;
}

TallyraDatabase::StagedRead::~StagedRead() { end(); }

void TallyraDatabase::StagedRead::end() {
  // Does nothing on a second call, because m_store is cleared, so the destructor after finish or a
  // move has nothing to end.
  if (!m_store) return;
  // The read transaction wrote nothing, so COMMIT only ends it; m_readerBusy is freed even if the
  // commit fails.
  Statement(m_store->m_reader.prepared("COMMIT")).done();
  m_store->m_readerBusy = false;
  m_store = nullptr;
}

TallyraDatabase::UploadBatch TallyraDatabase::StagedRead::finish(size_t maxBytes) {
  // A batch that was already read through the main connection at the start is handed out once.
  if (m_read) return *std::exchange(m_read, std::nullopt);
  // A null store means nothing was staged or the read has already ended, so the batch is empty.
  if (!m_store) return {};
  TallyraDatabase& store = *m_store;
  std::vector<int64_t> unsendable;
  UploadBatch batch =
      readUploadBatch([&store](const char* sql) { return store.m_reader.prepared(sql); }, maxBytes, &unsendable);
  // The read is ended first; the overlong records are then deleted through the main connection
  // under its lock.
  end();
  store.deleteEvents(unsendable);
  return batch;
}

bool TallyraDatabase::deleteUploadData() {
  // The largest number and id cover every staged event. Unstaged events have a NULL upload_header,
  // which matches neither comparison, so they stay.
  return deleteUploadData({{}, std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max()});
}

bool TallyraDatabase::deleteUploadData(const UploadBatch& sent) {
  Lock lock(*this);
  if (!beginSavepoint(kDeleteUploadData)) return false;
  const bool deleted =
      Statement(prepared("DELETE FROM events WHERE upload_header < ?1 OR (upload_header = ?1 AND event_id <= ?2)"))
          .bind(sent.lastNumber)
          .bind(sent.lastEventId)
          .done() &&
      Statement(prepared("DELETE FROM upload_headers WHERE sequence_number NOT IN "
                         "(SELECT upload_header FROM events WHERE upload_header IS NOT NULL)"))
          .done() &&
      Statement(prepared("UPDATE tallyra_info SET last_upload_number = (last_upload_number + 1)")).done();
  return endSavepoint(kDeleteUploadData, deleted) && deleted;
}

bool TallyraDatabase::mergeRecordsFrom(const std::string& path) {
  std::error_code missing;
  // With the error_code overload, an error reads as false, so a path that cannot be checked also
  // counts as no store.
  if (!std::filesystem::exists(path, missing)) return true;  // no store there: no records to keep
  sqlite3* older = nullptr;
  sqlite3_stmt* rows = nullptr;
  bool merged = false;
  if (sqlite3_open_v2(path.c_str(), &older, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(older, "SELECT blob_string FROM events ORDER BY event_id", -1, &rows, nullptr) == SQLITE_OK) {
    Lock lock(*this);
    // All inserts run in one savepoint, so a partial merge is rolled back and the older folder is
    // kept.
    if (beginSavepoint(kMergeOldStore)) {
      int step;
      while ((step = sqlite3_step(rows)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
        if (!text) continue;
        // A record too long to send is left behind with the folder; any other failure keeps the folder whole.
        const std::string record(text, sqlite3_column_bytes(rows, 0));
        // Overlong records are refused by addEventWithBlobString and skipped here. Only a failure
        // on a record of sendable size ends the loop, leaving step at SQLITE_ROW.
        if (!addEventWithBlobString(record) && record.size() <= kMaxRecordBytes) break;
      }
      // The merge is kept only when every row was read (SQLITE_DONE); otherwise the inserted
      // records are rolled back.
      merged = endSavepoint(kMergeOldStore, step == SQLITE_DONE) && step == SQLITE_DONE;
    }
  }
  // Finalize and close both accept null, so they run whether or not the open and the prepare
  // succeeded.
  sqlite3_finalize(rows);
  sqlite3_close(older);
  return merged;
}

void TallyraDatabase::checkpoint() {
  // Uses its own lock and connection, so a checkpoint does not wait for the store's two locks.
  std::lock_guard lock(m_checkpointLock);
  if (!m_checkpointDb &&
      sqlite3_open_v2(m_path.c_str(), &m_checkpointDb, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // SQLite may hand back a handle even when the open fails; it is closed and set to null, so the
    // next call tries to open again.
    sqlite3_close(m_checkpointDb);
    m_checkpointDb = nullptr;
    return;
  }
  // A PASSIVE checkpoint copies what it can without waiting on readers or writers, and never
  // blocks them.
  sqlite3_wal_checkpoint_v2(m_checkpointDb, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

int64_t TallyraDatabase::databaseSize() const {
  std::error_code ec;
  // Counts only the main file; the write-ahead log beside it is not included, and a missing file
  // reads as 0.
  const auto size = std::filesystem::file_size(m_path, ec);
  return ec ? 0 : static_cast<int64_t>(size);
}

}  // namespace zrtelemetry
