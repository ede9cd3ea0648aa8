// The metrics event store: one SQLite file, Caches/.tallyra/tallyra.sqlite, holding the records until an upload
// has reached the collector. Every value goes into its statement as a bound parameter.
//
// Locks: every statement runs holding the transaction lock and then the connection lock, always in that order, and
// a savepoint holds the transaction lock from its beginning to its release or rollback. So another thread's
// statement never lands inside an open savepoint, and two threads never wait for each other's second lock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zrtelemetry {

class TallyraDatabase {
 public:
  // A record longer than this is refused: one record is one event, never a payload.
  static constexpr size_t kMaxRecordBytes = 64 << 10;
  // The body of one send stays within this (or holds one header and one record when they alone are longer).
  static constexpr size_t kMaxBatchBytes = 1 << 20;

  // A body read for sending and the last staged record it holds, in the body's order (batch number, then row).
  struct UploadBatch {
    std::string body;  // "[" + headers and records + "]"; empty when no staged record is stored
    int64_t lastNumber = 0;
    int64_t lastEventId = 0;
  };

  // The savepoints callers set around several store calls; the store sets its own inside them.
  enum class Savepoint { OpenSession, SetOpt, StageUpload };
  struct SavepointSql {
    const char* begin;
    const char* release;
    const char* rollback;
  };

  // The store of the main bundle, created on first use and never destroyed.
  static TallyraDatabase& sharedTallyraDatabase();
  static std::string tallyraDirectoryPath();  // the main bundle's Caches folder + "/.tallyra"
  static std::string tallyraDatabasePath();   // that folder + "/tallyra.sqlite"

  // Opens or creates the store in cachesDirectory/.tallyra, first moving there a ".tallyra" folder that an
  // earlier version left in documentsDirectory; when the store is there already, the older folder's records are
  // added to it as unstaged ones, and the folder is removed once they are.
  TallyraDatabase(const std::string& documentsDirectory, const std::string& cachesDirectory);
  ~TallyraDatabase();
  TallyraDatabase(const TallyraDatabase&) = delete;
  TallyraDatabase& operator=(const TallyraDatabase&) = delete;

  const std::string& path() const { return m_path; }

  // A savepoint begun must be released or rolled back on the same thread, whether or not beginning succeeded.
  bool beginTransaction(Savepoint name);
  bool releaseTransaction(Savepoint name);
  bool rollbackTransaction(Savepoint name);

  int64_t schemaVersion();
  std::optional<std::string> installId();
  int64_t eventCount();
  // The store file's creation time, seconds since 1970, as it was when the store was opened.
  double createdTimestamp() const { return m_createdTimestamp; }
  bool setLastsessionStartTimestamp(double seconds);
  bool isOptedOut();
  bool setOptedOut(bool optedOut);
  std::optional<std::string> customDimension(int index);
  // All four at once, as every record that carries them needs them: read from the file once, then kept until
  // they change or a rollback may have changed them.
  std::array<std::optional<std::string>, 4> customDimensions();
  bool setCustomDimension(int index, const std::optional<std::string>& value);
  bool getNextUploadNumber(int64_t* number);
  bool incrementLastUploadNumber(int64_t* number);
  bool incrementLastSessionNumber(int64_t* number = nullptr);
  // False, storing nothing, for a text longer than kMaxRecordBytes.
  bool addEventWithBlobString(const std::string& text);
  bool addCloseEventWithBlobString(const std::string& text);
  bool addFlowEventWithBlobString(const std::string& text);
  bool removeLastCloseAndFlowEvents();
  bool addHeaderWithSequenceNumber(int64_t number, const std::string& text, int64_t* rowId);
  int64_t unstagedEventCount();
  bool stageEventsForUpload(int64_t number);
  // The first staged records, in batch order, within `maxBytes`: "[" + each batch's header before its records +
  // "]". A header goes only with records; a stored record too long to send is deleted.
  UploadBatch uploadBatch(size_t maxBytes = kMaxBatchBytes);
  std::string uploadBlobString() { return uploadBatch().body; }
  // A read of the staged records as they stand when it begins, finished on another thread: writes that land in
  // between (a reopen deleting a staged close record, say) are not seen. It reads through a connection of its own
  // (or, when that cannot be had, at once on the beginning thread); one at a time.
  class StagedRead {
   public:
    StagedRead() = default;
    StagedRead(StagedRead&& other) noexcept;
    StagedRead& operator=(StagedRead&& other) noexcept;
    ~StagedRead();
    // Whether a record was staged when the read began.
    bool staged() const { return m_staged; }
    // The batch, as uploadBatch(maxBytes) gives it (a stored record too long to send is deleted); ends the read.
    UploadBatch finish(size_t maxBytes = kMaxBatchBytes);

   private:
    friend class TallyraDatabase;
    void end();

    TallyraDatabase* m_store = nullptr;  // set while the read is open on the store's reading connection
    bool m_staged = false;
    std::optional<UploadBatch> m_read;  // the batch read at once
  };
  StagedRead beginStagedRead();

  // Deletes every staged record and header.
  bool deleteUploadData();
  // Deletes the staged records up to the batch's last one and the headers left without records.
  bool deleteUploadData(const UploadBatch& sent);
  int64_t databaseSize() const;
  // Copies the write-ahead log into the store file through a connection of its own, without waiting for the
  // store's locks: a thread that is not the main one can take that disk work off the writers' commits.
  void checkpoint();

 private:
  class Lock;
  // A connection and the statements prepared on it: prepared once and kept, as preparing costs more than running
  // most of them.
  struct Connection {
    sqlite3* db = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> statements;  // keyed by the SQL text's address
    // The statement of a constant SQL text, prepared on first use; null when it cannot be.
    sqlite3_stmt* prepared(const char* sql);
    void close();
  };

  void open();
  int openConnection();
  // Adds the records of an older store file as unstaged ones; false, adding none, when they cannot all be read.
  bool mergeRecordsFrom(const std::string& path);
  void createSchema();
  void upgradeSchema();
  bool runInBeginCommit(const char* const* statements, size_t count);
  bool execute(const char* sql);
  // The statement of a constant SQL text on the main connection, prepared on first use; null when it cannot be.
  sqlite3_stmt* prepared(const char* sql) { return m_main.prepared(sql); }
  bool beginSavepoint(const SavepointSql& savepoint);
  // Releases the savepoint, first rolling back to it unless `keep`.
  bool endSavepoint(const SavepointSql& savepoint, bool keep);
  // The store's own savepoints nest inside a caller's.
  bool incrementCounter(const SavepointSql& savepoint, const char* update, const char* select, int64_t* number);
  bool addRememberedEvent(const SavepointSql& savepoint, const char* update, const std::string& text);
  void deleteEvents(const std::vector<int64_t>& ids);
  // Opens the reading connection on first use; false when it cannot be had.
  bool openReader();
  std::optional<bool> beginReaderTransaction();

  std::string m_path;
  double m_createdTimestamp = 0;
  Connection m_main;
  std::mutex m_checkpointLock;
  sqlite3* m_checkpointDb = nullptr;  // opened by the first checkpoint
  Connection m_reader;                // opened by the first staged read
  std::atomic<bool> m_readerBusy{false};  // a staged read is open on m_reader
  std::optional<std::array<std::optional<std::string>, 4>> m_dimensions;
  std::recursive_mutex m_transactionLock;
  std::recursive_mutex m_dbLock;
  // The thread holding m_transactionLock through savepoints, and how many it holds.
  std::atomic<std::thread::id> m_savepointOwner{};
  int m_savepointDepth = 0;
};

}  // namespace zrtelemetry
