// The metrics store on real SQLite files: where it lives and how an old folder moves or merges, the files' modes,
// the schema and the version-1 upgrade, files that cannot be used or opened, savepoints, the statements' edge
// cases, bounded records and batches, two threads, and a process killed while it stores.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

#include "TallyraDatabase.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using zrtelemetry::TallyraDatabase;
using Savepoint = TallyraDatabase::Savepoint;

// A second connection to the file: what it sees is committed.
std::string query(const std::string& path, const std::string& sql) {
  // Opens its own connection, so only committed rows are visible. Columns are joined by ',' and
  // rows by ';', with NULL spelled out, so rows (1,NULL) and (2,x) read "1,NULL;2,x". A statement
  // that returns no rows, such as an INSERT, yields an empty string.
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  std::string result;
  sqlite3_exec(
      db, sql.c_str(),
      [](void* out, int columns, char** values, char**) {
        auto& text = *static_cast<std::string*>(out);
        if (!text.empty()) text += ";";
        for (int i = 0; i < columns; ++i) text += std::string(i ? "," : "") + (values[i] ? values[i] : "NULL");
        return 0;
      },
      &result, nullptr);
  sqlite3_close(db);
  return result;
}

// Builds a store whose caches folder is `folder`, with a documents path beneath it that is never
// created, and adds `events` records numbered from 0. The store closes when it leaves scope. So
// makeStore(f.documents(), 3) leaves a three-record store at Documents/.tallyra/tallyra.sqlite for
// the next opening to find.
void makeStore(const std::string& folder, int events) {
  TallyraDatabase store(folder + "/none", folder);
  for (int i = 0; i < events; ++i) store.addEventWithBlobString("{\"n\":" + std::to_string(i) + "}");
}

// Creates missing parent folders first, so a path inside .tallyra can be written before any store
// exists.
void writeFile(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  FILE* file = fopen(path.c_str(), "w");
  fputs(text.c_str(), file);
  fclose(file);
}

// Text that is not a SQLite file. It serves both as an older store that cannot be read and as a
// store path that must be set aside.
const char* const kNotADatabase = "this is not a database, and it is long enough to fill a header page of one........";

// Each test gets its own temporary root with Documents and Caches beneath it. storePath is where
// the store is expected to live under Caches.
struct Folders {
  zrtest::TempDir dir;
  std::string documents() const { return dir.str() + "/Documents"; }
  std::string caches() const { return dir.str() + "/Caches"; }
  std::string storePath() const { return caches() + "/.tallyra/tallyra.sqlite"; }
};

TEST(TallyraDatabase, AFreshStoreHasSchemaTwoAndAnEmptyInfoRow) {
  Folders f;
  TallyraDatabase store(f.documents(), f.caches());
  EXPECT_EQ(store.path(), f.storePath());
  EXPECT_TRUE(fs::exists(f.storePath()));
  EXPECT_EQ(store.schemaVersion(), 2);
  // Twelve columns: the version 2, three zeros and eight NULLs. The upgrade test expects the same
  // column count.
  EXPECT_EQ(query(f.storePath(), "SELECT * FROM tallyra_info"), "2,0,0,0,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL");
  int64_t number = 0;
  // The new value is written through the pointer, counting 1 and then 2 up from the fresh 0.
  EXPECT_TRUE(store.incrementLastSessionNumber(&number));
  EXPECT_EQ(number, 1);
  EXPECT_TRUE(store.incrementLastSessionNumber(&number));
  EXPECT_EQ(number, 2);
  EXPECT_FALSE(store.installId());
  EXPECT_EQ(store.eventCount(), 0);
  // The creation time is set when the store is made, so it lies within five seconds of now.
  EXPECT_NEAR(store.createdTimestamp(), static_cast<double>(time(nullptr)), 5.0);
  EXPECT_GT(store.databaseSize(), 0);
}

TEST(TallyraDatabase, AFolderLeftInDocumentsMovesToCaches) {
  struct Case {
    const char* name;
    int inDocuments;  // events; -1 for no folder
    int inCaches;
    int64_t expectedEvents;
  };
  // Only Documents holds a store: its 3 records move. Both hold one: 3 + 1 = 4 records end up in
  // Caches. Neither: the result is an empty new store. In every case the Documents .tallyra folder
  // is gone afterwards.
  const Case cases[] = {{"moved", 3, -1, 3}, {"both: the older records join the caches store", 3, 1, 4},
                        {"neither", -1, -1, 0}};
  for (const auto& c : cases) {
    Folders f;
    if (c.inDocuments >= 0) makeStore(f.documents(), c.inDocuments);
    if (c.inCaches >= 0) makeStore(f.caches(), c.inCaches);
    TallyraDatabase store(f.documents(), f.caches());
    EXPECT_EQ(store.eventCount(), c.expectedEvents) << c.name;
    // Moved records count as unstaged, so they wait for a later upload like new ones.
    EXPECT_EQ(store.unstagedEventCount(), c.expectedEvents) << c.name;
    EXPECT_FALSE(fs::exists(f.documents() + "/.tallyra")) << c.name;
  }

  // An older store whose records cannot be read is left where it is, for a later version to try again.
  Folders f;
  writeFile(f.documents() + "/.tallyra/tallyra.sqlite", kNotADatabase);
  makeStore(f.caches(), 1);
  TallyraDatabase store(f.documents(), f.caches());
  EXPECT_EQ(store.eventCount(), 1);
  // The unreadable older file stays in place, and the Caches store keeps its one record.
  EXPECT_TRUE(fs::exists(f.documents() + "/.tallyra/tallyra.sqlite"));
}

TEST(TallyraDatabase, TheStoreAndItsJournalFilesAreReadableByTheUserAlone) {
  // With umask 022, new files would be 0644. Setting it shows that the store narrows the modes
  // itself. The old mask is put back after both passes.
  const mode_t previous = umask(022);
  for (bool existedOpen : {false, true}) {
    Folders f;
    if (existedOpen) {
      // The second pass starts from an existing store loosened to 0644, so opening must also
      // narrow a file that is already there.
      makeStore(f.caches(), 1);
      chmod(f.storePath().c_str(), 0644);
    }
    TallyraDatabase store(f.documents(), f.caches());
    // An insert makes sure the -wal and -shm files exist before their modes are read.
    ASSERT_TRUE(store.addEventWithBlobString("{}")) << existedOpen;
    for (const char* suffix : {"", "-wal", "-shm"}) {
      struct stat info {};
      ASSERT_EQ(stat((f.storePath() + suffix).c_str(), &info), 0) << suffix;
      EXPECT_EQ(info.st_mode & 0777, 0600u) << suffix << (existedOpen ? ", made 0644 earlier" : "");
    }
  }
  umask(previous);
}

// Runs `check` in a child process as the user "nobody" when the test runs as root, for whom permissions do not
// hold; the folder becomes that user's. True when the check held.
bool holdsUnprivileged(const std::string& folder, const std::function<bool()>& check) {
  // A user who is not root is already bound by permissions, so the check runs in this process.
  if (geteuid() != 0) return check();
  constexpr uid_t kNobody = 65534;
  const pid_t child = fork();
  if (child == 0) {
    // The child hands every entry and the folder to that user, then drops the group before the
    // user, because after setuid it could no longer change its group. Exit 2 means the switch
    // failed and 1 means the check failed; the parent counts only 0 as holding.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) lchown(entry.path().c_str(), kNobody, kNobody);
    if (chown(folder.c_str(), kNobody, kNobody) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(TallyraDatabase, AStoreThatCannotBeOpenedForItsPermissionsKeepsItsRecords) {
  Folders f;
  makeStore(f.caches(), 2);
  // Mode 0 blocks opening only for users who are not root, which is why the check runs through
  // holdsUnprivileged.
  chmod(f.storePath().c_str(), 0);
  EXPECT_TRUE(holdsUnprivileged(f.dir.str(), [&] {
    TallyraDatabase store(f.documents(), f.caches());
    // The store opens with no records and refuses inserts instead of replacing the file.
    return store.eventCount() == 0 && !store.addEventWithBlobString("{}");
  }));
  chmod(f.storePath().c_str(), 0600);
  EXPECT_EQ(query(f.storePath(), "SELECT count(*) FROM events"), "2");
  // Unlike a file that is no database, a file refused for its permissions is not set aside under
  // .unreadable.
  EXPECT_FALSE(fs::exists(f.storePath() + ".unreadable"));
}

TEST(TallyraDatabase, AFolderOnAnotherFileSystemIsCopiedNotLost) {
  Folders f;
  // mkdtemp replaces the six X's with a unique name. The folder only helps if it is on a different
  // device from the temporary folder.
  char pattern[] = "/dev/shm/zrtelemetry-XXXXXX";
  if (!mkdtemp(pattern)) GTEST_SKIP() << "no second file system (/dev/shm) to move from";
  const std::string documents = pattern;
  struct stat a {
  }, b{};
  stat(documents.c_str(), &a);
  stat(f.dir.str().c_str(), &b);
  // Equal device numbers mean a plain rename would succeed, so the copy path would go untested and
  // the test skips.
  if (a.st_dev == b.st_dev) {
    fs::remove_all(documents);
    GTEST_SKIP() << "/dev/shm is on the same file system as the temporary folder";
  }
  makeStore(documents, 4);
  // A rename across file systems fails, so the store has to copy the folder. All 4 records arrive
  // and the source folder is removed.
  TallyraDatabase store(documents, f.caches());
  EXPECT_EQ(store.eventCount(), 4);
  EXPECT_FALSE(fs::exists(documents + "/.tallyra"));
  fs::remove_all(documents);
}

TEST(TallyraDatabase, AVersionOneStoreIsUpgradedOnceAndKeepsItsRows) {
  Folders f;
  fs::create_directories(f.caches() + "/.tallyra");
  sqlite3* db = nullptr;
  sqlite3_open(f.storePath().c_str(), &db);
  // The version-1 tables are built by hand: seven info columns, last upload number 4, last session
  // number 7, and one event.
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE upload_headers (sequence_number INTEGER PRIMARY KEY, blob_string TEXT);"
                         "CREATE TABLE events (event_id INTEGER PRIMARY KEY AUTOINCREMENT, upload_header INTEGER, "
                         "blob_string TEXT NOT NULL);"
                         "CREATE TABLE tallyra_info (schema_version INTEGER PRIMARY KEY, last_upload_number INTEGER, "
                         "last_session_number INTEGER, opt_out BOOLEAN, last_close_event INTEGER, "
                         "last_flow_event INTEGER, last_session_start REAL);"
                         "INSERT INTO tallyra_info VALUES (1, 4, 7, 0, NULL, NULL, NULL);"
                         "INSERT INTO events (blob_string) VALUES ('{\"old\":1}');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  // Opening twice shows the upgrade runs once: the second opening finds version 2 and must neither
  // add columns again nor lose the row.
  for (int start = 0; start < 2; ++start) {
    TallyraDatabase store(f.documents(), f.caches());
    EXPECT_EQ(store.schemaVersion(), 2) << start;
    EXPECT_EQ(store.eventCount(), 1) << start;
    EXPECT_TRUE(store.setCustomDimension(3, "d")) << start;
    EXPECT_EQ(store.customDimension(3), "d") << start;
    int64_t next = 0;
    EXPECT_TRUE(store.getNextUploadNumber(&next));
    // The old last upload number 4 survives the upgrade, so the next number is 5.
    EXPECT_EQ(next, 5);
  }
  // The seven version-1 columns have grown to twelve, the same count a fresh store has.
  EXPECT_EQ(query(f.storePath(), "SELECT count(*) FROM pragma_table_info('tallyra_info')"), "12");
}

TEST(TallyraDatabase, AStorePathThatIsNoDatabaseIsSetAsideForAWorkingStore) {
  struct Case {
    const char* name;
    void (*prepare)(const std::string& path);
    fs::file_type aside;
  };
  const Case cases[] = {
      {"a folder stands in the way", [](const std::string& path) { fs::create_directories(path + "/inside"); },
       fs::file_type::directory},
      {"not a database", [](const std::string& path) { writeFile(path, kNotADatabase); }, fs::file_type::regular},
  };
  for (const auto& c : cases) {
    Folders f;
    // Twice: the second copy set aside takes a name of its own.
    for (const char* aside : {".unreadable", ".unreadable-2"}) {
      // Each pass clears the store and its journals, then lays the obstacle again. The earlier
      // .unreadable copy stays, so the second copy must take .unreadable-2.
      fs::remove(f.storePath() + "-wal");
      fs::remove(f.storePath() + "-shm");
      fs::remove(f.storePath());
      c.prepare(f.storePath());
      TallyraDatabase store(f.documents(), f.caches());
      EXPECT_EQ(store.schemaVersion(), 2) << c.name;
      EXPECT_TRUE(store.addEventWithBlobString("{}")) << c.name;
      EXPECT_EQ(store.eventCount(), 1) << c.name;
      // symlink_status reports the entry itself, so a folder set aside reads as a directory and a
      // file as regular.
      EXPECT_EQ(fs::symlink_status(f.storePath() + aside).type(), c.aside) << c.name << aside;
    }
    // A folder is moved whole, with its contents intact.
    EXPECT_TRUE(c.aside != fs::file_type::directory || fs::exists(f.storePath() + ".unreadable/inside")) << c.name;
  }
}

TEST(TallyraDatabase, ARolledBackSavepointLeavesNothingAndLaterOnesCommit) {
  Folders f;
  TallyraDatabase store(f.documents(), f.caches());
  // The rollback undoes everything done inside the OpenSession savepoint, including the info-row
  // changes. A second connection confirms this.
  ASSERT_TRUE(store.beginTransaction(Savepoint::OpenSession));
  EXPECT_TRUE(store.setLastsessionStartTimestamp(1234.5));
  EXPECT_TRUE(store.addEventWithBlobString("{\"dt\":\"s\"}"));
  EXPECT_TRUE(store.incrementLastSessionNumber());
  EXPECT_TRUE(store.rollbackTransaction(Savepoint::OpenSession));
  EXPECT_EQ(store.eventCount(), 0);
  EXPECT_EQ(query(f.storePath(), "SELECT last_session_number, last_session_start FROM tallyra_info"), "0,NULL");

  ASSERT_TRUE(store.beginTransaction(Savepoint::SetOpt));
  EXPECT_TRUE(store.addCloseEventWithBlobString("{\"dt\":\"c\"}"));
  // Release commits, so another connection sees the event and last_close_event set to its id, 1.
  EXPECT_TRUE(store.releaseTransaction(Savepoint::SetOpt));
  // Another connection sees it: nothing was left open.
  EXPECT_EQ(query(f.storePath(), "SELECT count(*), (SELECT last_close_event FROM tallyra_info) FROM events"), "1,1");
  // Releasing what was never begun changes nothing.
  EXPECT_FALSE(store.releaseTransaction(Savepoint::StageUpload));
  EXPECT_FALSE(store.rollbackTransaction(Savepoint::StageUpload));
}

TEST(TallyraDatabase, HeadersKeepTheirFirstTextAndIdsAreNeverReused) {
  Folders f;
  TallyraDatabase store(f.documents(), f.caches());
  int64_t rowId = 0;
  // The header's row id is its sequence number, 3 both times. The second text is ignored rather
  // than written over the first.
  EXPECT_TRUE(store.addHeaderWithSequenceNumber(3, "{\"h\":1}", &rowId));
  EXPECT_EQ(rowId, 3);
  rowId = 0;
  EXPECT_TRUE(store.addHeaderWithSequenceNumber(3, "{\"h\":2}", &rowId));
  EXPECT_EQ(rowId, 3);
  EXPECT_EQ(query(f.storePath(), "SELECT blob_string FROM upload_headers"), "{\"h\":1}");

  EXPECT_TRUE(store.addCloseEventWithBlobString("{\"dt\":\"c\"}"));
  EXPECT_TRUE(store.addFlowEventWithBlobString("{\"dt\":\"f\"}"));
  // Staging under 3 and then deleting the upload data removes the close and flow events together
  // with their header.
  EXPECT_TRUE(store.stageEventsForUpload(3));
  EXPECT_TRUE(store.deleteUploadData());
  EXPECT_TRUE(store.addEventWithBlobString("{\"new\":1}"));
  EXPECT_TRUE(store.addEventWithBlobString("{\"new\":2}"));
  // The new events get fresh ids, so they are not taken for the deleted close and flow records,
  // and both stay.
  EXPECT_TRUE(store.removeLastCloseAndFlowEvents());
  EXPECT_EQ(store.eventCount(), 2);
  int64_t next = 0;
  EXPECT_TRUE(store.getNextUploadNumber(&next));
  EXPECT_EQ(next, 2);
}

TEST(TallyraDatabase, CustomDimensionsAreStoredExactlyAndOnlyForZeroToThree) {
  Folders f;
  TallyraDatabase store(f.documents(), f.caches());
  // The values include SQL-like text, a quote and an empty string. Each must come back byte for
  // byte, and the events table must still work afterwards.
  const std::string values[] = {"x\"; DROP TABLE events; --", "custom_d1", "it's", ""};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(store.setCustomDimension(i, values[i]));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(store.customDimension(i), values[i]);
  // nullopt clears a dimension, which then reads as absent rather than as an empty string.
  EXPECT_TRUE(store.setCustomDimension(1, std::nullopt));
  EXPECT_FALSE(store.customDimension(1));
  // Only indexes 0 to 3 exist. 4 and -1 are refused on set and read as absent.
  EXPECT_FALSE(store.setCustomDimension(4, "v"));
  EXPECT_FALSE(store.setCustomDimension(-1, "v"));
  EXPECT_FALSE(store.customDimension(4));
  EXPECT_FALSE(store.customDimension(-1));
  EXPECT_TRUE(store.addEventWithBlobString("{}"));
  EXPECT_EQ(store.eventCount(), 1);
}

TEST(TallyraDatabase, TheUploadBodyHoldsEachStagedBatchAfterItsHeader) {
  Folders f;
  TallyraDatabase store(f.documents(), f.caches());
  // With nothing staged, the body is an empty string, not "[]".
  EXPECT_EQ(store.uploadBlobString(), "");
  store.addEventWithBlobString("{\"e\":1}");
  store.addEventWithBlobString("{\"e\":2}");
  store.addHeaderWithSequenceNumber(1, "{\"h\":1}", nullptr);
  store.stageEventsForUpload(1);
  store.addEventWithBlobString("{\"e\":3}");
  store.addHeaderWithSequenceNumber(2, "{\"h\":2}", nullptr);
  store.stageEventsForUpload(2);
  store.addEventWithBlobString("{\"unstaged\":4}");
  EXPECT_EQ(store.unstagedEventCount(), 1);
  // Each staged batch appears as its header followed by its events, all in one JSON array. The
  // unstaged event stays out.
  EXPECT_EQ(store.uploadBlobString(), "[{\"h\":1},{\"e\":1},{\"e\":2},{\"h\":2},{\"e\":3}]");
  EXPECT_TRUE(store.deleteUploadData());
  // Only staged rows are deleted, so the unstaged one remains.
  EXPECT_EQ(store.eventCount(), 1);
  EXPECT_EQ(store.uploadBlobString(), "");
}

// A send reads its batch on another thread, as the store stood when the send began: a close record deleted by a
// reopen in between still goes, and a batch staged later waits for the next read.
TEST(TallyraDatabase, AStagedReadFinishedOnAnotherThreadSeesTheStoreAsItBegan) {
  Folders f;
  TallyraDatabase store(f.documents(), f.caches());
  EXPECT_FALSE(store.beginStagedRead().staged());
  ASSERT_TRUE(store.addCloseEventWithBlobString("{\"dt\":\"c\"}"));
  store.addHeaderWithSequenceNumber(1, "{\"h\":1}", nullptr);
  store.stageEventsForUpload(1);
  // This read takes the store as it stands now: header 1 and the close record.
  TallyraDatabase::StagedRead read = store.beginStagedRead();
  ASSERT_TRUE(read.staged());
  ASSERT_TRUE(store.removeLastCloseAndFlowEvents());
  store.addEventWithBlobString("{\"e\":2}");
  store.addHeaderWithSequenceNumber(2, "{\"h\":2}", nullptr);
  store.stageEventsForUpload(2);
  // One read at a time has the reading connection: a second, begun meanwhile, reads at once and sees it all.
  TallyraDatabase::StagedRead second = store.beginStagedRead();
  EXPECT_TRUE(second.staged());
  EXPECT_NE(second.finish().body.find("{\"e\":2}"), std::string::npos);
  // finish runs on another thread and still returns the close record that was removed after the
  // read began.
  const auto batch = std::async(std::launch::async, [&read] { return read.finish(); }).get();
  EXPECT_EQ(batch.body, "[{\"h\":1},{\"dt\":\"c\"}]");
  // lastNumber is 1, the sequence number of the only header this read saw.
  EXPECT_EQ(batch.lastNumber, 1);
  // Header 1 has no records left, so it forms no batch and only header 2's batch appears.
  EXPECT_EQ(store.beginStagedRead().finish().body, "[{\"h\":2},{\"e\":2}]");
}

TEST(TallyraDatabase, RecordsAndBatchesStayWithinTheirBounds) {
  Folders f;
  TallyraDatabase store(f.documents(), f.caches());
  // A record of exactly kMaxRecordBytes is the longest allowed. One more byte is refused and
  // nothing is stored.
  const std::string longest(TallyraDatabase::kMaxRecordBytes, 'x');
  EXPECT_FALSE(store.addEventWithBlobString(longest + "x"));
  EXPECT_EQ(store.eventCount(), 0);
  // A record stored before the bound held, staged with nine of 300 bytes, is dropped unsent.
  EXPECT_EQ(query(f.storePath(), "INSERT INTO events (blob_string) VALUES (replace(hex(zeroblob(35000)), '0', 'y'))"), "");
  // Each record is 290 'r's plus 8 characters of JSON, 298 bytes in all.
  const std::string record = "{\"r\":\"" + std::string(290, 'r') + "\"}";
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(store.addEventWithBlobString(record));
  store.addHeaderWithSequenceNumber(1, "{\"h\":1}", nullptr);
  store.stageEventsForUpload(1);

  // Batches of at most 1000 bytes: the header, then as many whole records as fit, until all nine are sent.
  int sent = 0;
  // A batch is '[' plus the 7-byte header and a comma (9 bytes), then three records with their
  // commas (896 bytes), plus ']', for 906 bytes. A fourth record would reach 1205. So the nine
  // records need three sends, and five is a safe upper bound.
  for (int send = 0; send < 5; ++send) {
    auto batch = store.uploadBatch(1000);
    if (batch.body.empty()) break;
    EXPECT_LE(batch.body.size(), 1000u) << send;
    // Every batch opens with the header followed directly by a record, so the oversized row never
    // appears.
    EXPECT_EQ(batch.body.rfind("[{\"h\":1}," + record, 0), 0u) << send;
    for (size_t at = batch.body.find(record); at != std::string::npos; at = batch.body.find(record, at + 1)) ++sent;
    // Deleting by batch removes only what that batch carried, so the next call returns the rest.
    ASSERT_TRUE(store.deleteUploadData(batch));
  }
  EXPECT_EQ(sent, 9);
  EXPECT_EQ(store.eventCount(), 0);
  // Once all its records are sent, the header goes too.
  EXPECT_EQ(query(f.storePath(), "SELECT count(*) FROM upload_headers"), "0");
  // A header whose records went before they were sent is no batch.
  EXPECT_TRUE(store.addCloseEventWithBlobString("{\"dt\":\"c\"}"));
  store.addHeaderWithSequenceNumber(2, "{\"h\":2}", nullptr);
  store.stageEventsForUpload(2);
  EXPECT_TRUE(store.removeLastCloseAndFlowEvents());
  EXPECT_EQ(store.uploadBlobString(), "");
}

TEST(TallyraDatabase, TwoThreadsWithSavepointsNeitherDeadlockNorLoseRows) {
  Folders f;
  TallyraDatabase store(f.documents(), f.caches());
  // The two threads use different savepoint names on one store, 100 rounds each, each round
  // wrapping a write and a read.
  auto work = [&store](Savepoint name) {
    for (int i = 0; i < 100; ++i) {
      store.beginTransaction(name);
      store.addEventWithBlobString("{}");
      store.eventCount();
      store.releaseTransaction(name);
    }
  };
  auto done = std::async(std::launch::async, [&] {
    std::thread a(work, Savepoint::OpenSession), b(work, Savepoint::StageUpload);
    a.join();
    b.join();
  });
  // A deadlock would leave the joins hanging, and the future's destructor would wait on them. So
  // the wait is bounded at 60 seconds and the process ends without running destructors.
  if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "the two threads deadlocked";
    std::_Exit(1);
  }
  // 100 rows from each thread.
  EXPECT_EQ(store.eventCount(), 200);
}

TEST(TallyraDatabase, AProcessKilledWhileStoringKeepsEveryRecordItReportedStored) {
  Folders f;
  { TallyraDatabase create(f.documents(), f.caches()); }
  int reports[2];
  ASSERT_EQ(pipe(reports), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(reports[0]);
    TallyraDatabase store(f.documents(), f.caches());
    // A number is reported only after the insert returned true, so every reported number is a
    // record claimed as stored.
    for (int32_t stored = 1;; ++stored) {
      if (!store.addEventWithBlobString("{\"n\":" + std::to_string(stored) + "}")) _exit(1);
      if (write(reports[1], &stored, sizeof stored) != sizeof stored) _exit(1);
    }
  }
  close(reports[1]);
  int32_t reported = 0, value = 0;
  while (reported < 300 && read(reports[0], &value, sizeof value) == sizeof value) reported = value;
  kill(child, SIGKILL);
  while (read(reports[0], &value, sizeof value) == sizeof value) reported = value;
  close(reports[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  TallyraDatabase reopened(f.documents(), f.caches());
  // Every reported record survives. There may be more, stored but not yet reported.
  EXPECT_GE(reopened.eventCount(), reported);
  EXPECT_GE(reported, 300);
}

}  // namespace
