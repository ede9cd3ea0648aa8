/*
 * Runs the metrics upload in three stages: the main thread stages a read of the store and hands it
 * to one worker thread through a mutex-guarded slot; the worker finishes the read, gzips the body
 * and POSTs it; and the answer is handled back on the main thread, where the batch, the counters
 * and the uploading flag live. Every change to that main-thread state from the worker goes through
 * onMain. onMain's weak pointer to m_alive drops tasks once the uploader is gone. The rows are
 * deleted in complete only when at least one answer counted as delivered.
 */
#include "UploaderThread.h"

#include <zlib.h>

#include <utility>

#include "TallyraDatabase.h"
#include "TelemetrySettings.h"
#include "ZRBundle.h"
#include "ZRMainQueue.h"
#include "ZROutstandingWork.h"
#include "ZRUrlLoader.h"

namespace zrtelemetry {

namespace {

// The output buffer grows in steps of this size; e.g. a 40000-byte gzip result grows it from 16384
// to 32768 to 49152, and then it is cut back to 40000.
constexpr size_t kOutputStep = 16384;
constexpr long kTimeoutSeconds = 60;

}  // namespace

UploaderThread& UploaderThread::sharedUploaderThread() {
  // Made with new and never deleted, so the destructor and its join never run for the shared
  // uploader; the collector URL is read once, on the first call.
  static UploaderThread& uploader =
      *new UploaderThread(TallyraDatabase::sharedTallyraDatabase(),
                          endpointSetting(zrplatform::mainBundleInfo(), ZRMetricsCollectorURLKey));
  return uploader;
}

UploaderThread::UploaderThread(TallyraDatabase& store, std::string collectorURL, Log log)
    : m_store(store), m_collectorURL(std::move(collectorURL)), m_log(std::move(log)) {}

UploaderThread::~UploaderThread() {
  {
    std::lock_guard lock(m_workMutex);
    // Set under the lock so the worker's wait predicate sees it; a read still waiting in
    // m_readToSend is dropped, since the worker checks m_quit first.
    m_quit = true;
  }
  m_workToDo.notify_one();
  if (m_worker.joinable()) m_worker.join();
}

void UploaderThread::report(const std::string& text) const {
  if (m_log) m_log(text);
}

std::optional<std::string> UploaderThread::gzipDeflatedDataWithData(const std::string& bytes) {
  if (bytes.empty()) return bytes;
  z_stream stream{};
  // Window bits 31 (15 plus 16) make zlib write a gzip header and trailer instead of a zlib
  // stream; 8 is the memory level.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
  std::string out(kOutputStep, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  int result = Z_OK;
  // With Z_FINISH, deflate returns Z_OK while it needs more output space, Z_STREAM_END once
  // everything is written, and any other code on an error, which ends the loop and yields nothing.
  while (result == Z_OK) {
    if (stream.total_out >= out.size()) out.resize(out.size() + kOutputStep);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + stream.total_out);
    stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
    result = deflate(&stream, Z_FINISH);
  }
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) return std::nullopt;
  return out;
}

// E.g. 204 and 404 count as delivered, so the rows go, while 408, 429, 500, any 3xx and no answer
// at all keep the rows for a later send.
bool UploaderThread::isDelivered(bool received, long status) {
  if (!received) return false;
  if (status >= 200 && status <= 299) return true;
  return status >= 400 && status <= 499 && status != 408 && status != 429;
}

void UploaderThread::uploaderThreadwithApplicationKey(const std::string&) {
  // A call while a send is under way is refused; the flag set below is cleared only by complete.
  if (m_sentRequest > 0 || m_isUploading) {
    report("Upload already in progress.  Aborting.");
    return;
  }
  report("Beginning upload process");
  m_isUploading = true;
  TallyraDatabase::StagedRead read = m_store.beginStagedRead();
  // With nothing staged, complete clears the flag set just above and deletes nothing, since no
  // answer counted.
  if (!read.staged()) {
    report("Abandoning upload. There are no new events.");
    return complete();
  }
  {
    std::lock_guard lock(m_workMutex);
    m_readToSend = std::move(read);
    // Reading, compressing and sending are the run's own work: a headless run has their answers at a fixed frame.
    m_sendWork = zrplatform::outstandingWork().begin(zrplatform::WorkKind::Local, "the metrics upload");
  }
  // The worker is started by the first send and reused for every later one.
  if (!m_worker.joinable()) m_worker = std::thread([this] { work(); });
  m_workToDo.notify_one();
}

void UploaderThread::work() {
  std::unique_lock lock(m_workMutex);
  for (;;) {
    // The predicate also covers a notify sent before the worker began waiting.
    m_workToDo.wait(lock, [this] { return m_readToSend || m_quit; });
    if (m_quit) return;
    TallyraDatabase::StagedRead read = std::move(*m_readToSend);
    m_readToSend.reset();
    const uint64_t work = std::exchange(m_sendWork, 0);
    // Unlocked while sending, so the main thread can queue the next read, and the destructor can
    // set m_quit, without waiting for the network.
    lock.unlock();
    {
      zrplatform::WorkScope answers(work);
      send(std::move(read));
    }
    zrplatform::outstandingWork().end(work);
    // While the answer is awaited, the disk work of the records written since the last send.
    m_store.checkpoint();
    lock.lock();
  }
}

void UploaderThread::send(TallyraDatabase::StagedRead read) {
  TallyraDatabase::UploadBatch batch = read.finish();
  std::string body = std::exchange(batch.body, {});  // the rows go back to the main thread, the text is sent
  // Records too long to send may have left nothing to send.
  if (body.empty())
    return onMain([this] {
      report("Abandoning upload. There are no new events.");
      complete();
    });
  // The body's records (device identifiers among them) never go to the diagnostics.
  onMain([this, batch, size = body.size()] {
    report("Upload data: " + std::to_string(size) + " bytes");
    m_batch = batch;
  });
  auto compressed = gzipDeflatedDataWithData(body);
  body = std::string();
  // An empty body would be answered as if the batch had arrived, and the rows deleted unsent.
  if (!compressed)
    return onMain([this] {
      report("Could not compress the upload. Abandoning upload.");
      complete();
    });
  uploadeTo(m_collectorURL, std::move(*compressed));
}

void UploaderThread::uploadeTo(const std::string& url, std::string data) {
  zrplatform::UrlRequest request;
  request.url = url;
  request.method = "POST";
  request.headers = {"Content-Type: application/x-gzip", "Content-Encoding: gzip"};
  request.body = std::move(data);
  request.timeoutSeconds = kTimeoutSeconds;
  // A redirect's 3xx status is not delivered under isDelivered, so the rows are kept.
  request.followRedirects = false;
  request.discardBody = true;  // only the status counts
  onMain([this] {
    report("Spawning new thread for upload");
    // answered decrements this count and completes the upload when it reaches zero.
    ++m_sentRequest;
  });
  zrplatform::loadUrl(std::move(request),
                      [this, alive = std::weak_ptr<bool>(m_alive)](zrplatform::UrlResponse response) {
                        if (!alive.expired()) answered(response.received, response.status);
                      });
}

void UploaderThread::onMain(std::function<void()> task) {
  zrplatform::mainQueue().post([alive = std::weak_ptr<bool>(m_alive), task = std::move(task)] {
    if (!alive.expired()) task();
  });
}

void UploaderThread::answered(bool received, long status) {
  m_responseStatusCode = received ? status : 0;
  if (isDelivered(received, status)) {
    report("Upload completed successfully. Response code " + std::to_string(status));
    ++m_successRecivedRequests;
  } else if (received) {
    report("Upload failed with response status code " + std::to_string(status));
  } else {
    report("Error Uploading.  No answer from the collector.");
  }
  if (--m_sentRequest <= 0) complete();
}

void UploaderThread::complete() {
  m_responseStatusCode = 0;
  // Without a delivered answer the rows stay staged for the next upload.
  if (m_successRecivedRequests > 0) m_store.deleteUploadData(m_batch);
  m_batch = {};
  m_sentRequest = 0;
  m_successRecivedRequests = 0;
  m_isUploading = false;
}

}  // namespace zrtelemetry
