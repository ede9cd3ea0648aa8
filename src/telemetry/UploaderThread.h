// Sends the staged metrics batches to the collector: the store's headers and records joined into one JSON array
// of bounded size, gzipped and POSTed. The body is read as the store stood when the send started on the main
// thread, where staging is done, so no change to the store that lands later is sent (a reopen deleting the staged
// close record, say); reading it, compressing and sending run on a worker thread of its own, and the answer comes
// back on the main queue, unread. The rows sent are deleted only when an answer shows that the batch arrived or
// will never be taken.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "TallyraDatabase.h"

namespace zrtelemetry {

class UploaderThread {
 public:
  using Log = std::function<void(const std::string&)>;

  // Over the shared store, to the bundle's "ZRMetricsCollectorURL"; created on first use, never destroyed.
  static UploaderThread& sharedUploaderThread();

  // An empty collector URL sends nothing. `log` receives the diagnostics (none when empty).
  UploaderThread(TallyraDatabase& store, std::string collectorURL, Log log = {});
  ~UploaderThread();
  UploaderThread(const UploaderThread&) = delete;
  UploaderThread& operator=(const UploaderThread&) = delete;

  bool hasCollector() const { return !m_collectorURL.empty(); }
  // Main thread. True from the start of a send until its answer has been handled.
  bool isUploading() const { return m_isUploading; }

  // Main thread. Starts a send of the first staged records (all of them unless there are many), or ends at once
  // when none is staged; the key is not used.
  void uploaderThreadwithApplicationKey(const std::string& applicationKey);
  // gzip (deflate, window bits 31) in one pass; empty input comes back empty; nothing when zlib fails.
  static std::optional<std::string> gzipDeflatedDataWithData(const std::string& bytes);

  // Whether an answer shows the batch delivered (or refused for good): 2xx, and 4xx other than 408 and 429.
  static bool isDelivered(bool received, long status);

 private:
  void work();  // the worker thread: a send each time one is asked for, until this uploader goes
  void send(TallyraDatabase::StagedRead read);  // worker thread
  void uploadeTo(const std::string& url, std::string data);  // worker thread
  // Runs the task on the main queue unless this uploader is gone by then.
  void onMain(std::function<void()> task);
  void answered(bool received, long status);  // main thread
  void complete();                            // main thread
  void report(const std::string& text) const;

  TallyraDatabase& m_store;
  const std::string m_collectorURL;
  Log m_log;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  std::mutex m_workMutex;
  std::condition_variable m_workToDo;
  std::optional<TallyraDatabase::StagedRead> m_readToSend;  // guarded by m_workMutex
  bool m_quit = false;       // guarded by m_workMutex
  uint64_t m_sendWork = 0;   // guarded by m_workMutex: the asked send's outstanding-work id
  std::thread m_worker;      // started by the first send
  bool m_isUploading = false;
  TallyraDatabase::UploadBatch m_batch;  // the rows of the send under way, once the worker has read them
  int64_t m_sentRequest = 0;
  int64_t m_successRecivedRequests = 0;
  int64_t m_responseStatusCode = 0;
};

}  // namespace zrtelemetry
