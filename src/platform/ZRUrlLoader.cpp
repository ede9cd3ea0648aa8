#include "ZRUrlLoader.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ZRCurl.h"
#include "ZRMainQueue.h"
#include "ZROutstandingWork.h"

namespace zrplatform {

namespace {

constexpr long kConnectTimeoutSeconds = 60;
constexpr long kIdleTimeoutSeconds = 60;  // a transfer that moves nothing for this long fails
constexpr long kMaxRedirects = 16;

// A method goes into the request line as it stands, so it must be an HTTP token.
bool isToken(const std::string& text) {
  static const char kSeparators[] = "()<>@,;:\\\"/[]?={} \t";
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
    return c > 32 && c < 127 && !strchr(kSeparators, c);
  });
}

struct Transfer {
  UrlRequest request;
  UrlCompletion completion;
  OutstandingWork::Id work = 0;  // the run waits for the answer (up to a bound) when headless
  UrlResponse response;
  curl_slist* headers = nullptr;
  CURL* easy = nullptr;

  ~Transfer() {
    if (easy) curl().curl_easy_cleanup(easy);
    if (headers) curl().curl_slist_free_all(headers);
  }
};

// Returning less than it was given makes libcurl end the transfer with a write error.
size_t appendBody(char* data, size_t size, size_t count, void* context) {
  auto& t = *static_cast<Transfer*>(context);
  const size_t bytes = size * count;
  if (t.request.discardBody) return bytes;
  if (bytes > t.request.maxBodyBytes - t.response.body.size()) {
    t.response.tooLarge = true;
    return 0;
  }
  t.response.body.append(data, bytes);
  return bytes;
}

void complete(std::unique_ptr<Transfer> transfer) {
  auto completion = std::move(transfer->completion);
  auto response = std::move(transfer->response);
  const OutstandingWork::Id work = transfer->work;
  transfer.reset();
  {
    WorkScope answer(work);
    mainQueue().post([completion = std::move(completion), response = std::move(response)]() mutable {
      if (completion) completion(std::move(response));
    });
  }
  outstandingWork().end(work);
}

// The scheme and host, for the log line of a request given up (the path and query may carry keys).
std::string origin(const std::string& url) {
  const size_t host = url.find("://");
  if (host == std::string::npos) return "a request";
  return url.substr(0, url.find_first_of("/?#", host + 3));
}

// Prepares the easy handle; false when the request cannot be made at all.
bool configure(Transfer& t) {
  const UrlRequest& r = t.request;
  const CurlFunctions& c = curl();
  if (r.url.find('\0') != std::string::npos) return false;
  std::string method = r.method.empty() ? "GET" : r.method;
  if (!isToken(method)) return false;
  for (const auto& header : r.headers)
    if (header.find_first_of("\r\n", 0, 3) != std::string::npos) return false;
  t.easy = c.curl_easy_init();
  if (!t.easy) return false;
  CURL* e = t.easy;
  c.curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
  c.curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  c.curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  c.curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, r.followRedirects ? 1L : 0L);
  c.curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
  c.curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  c.curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  c.curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  c.curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, kIdleTimeoutSeconds);
  if (r.timeoutSeconds > 0) c.curl_easy_setopt(e, CURLOPT_TIMEOUT, r.timeoutSeconds);
  if (r.acceptCompressed) {
    c.curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
  } else {
    c.curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    // An announced length over the bound is refused before any of the body is read.
    if (!r.discardBody && method != "HEAD")
      c.curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBodyBytes));
  }
  c.curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, appendBody);
  c.curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  t.headers = c.curl_slist_append(nullptr, "Expect:");
  for (const auto& header : r.headers) t.headers = c.curl_slist_append(t.headers, header.c_str());
  c.curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
  if (method == "HEAD") {
    c.curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (method != "GET" || !r.body.empty()) {
    c.curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    c.curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, r.body.data());
    c.curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  return true;
}

// One thread runs every transfer through a curl multi handle.
class Loader {
 public:
  Loader() {
    mainQueue();  // completions are posted there until this loader is gone, so it must outlive the loader
    // Without libcurl every request completes at once, unanswered (the reason went to stderr once).
    if (curlLoad(nullptr)) m_multi = curl().curl_multi_init();
  }

  ~Loader() {
    {
      std::lock_guard lock(m_mutex);
      m_quit = true;
    }
    if (m_thread.joinable()) {
      curl().curl_multi_wakeup(m_multi);
      m_thread.join();
    }
    for (auto& [easy, transfer] : m_running) curl().curl_multi_remove_handle(m_multi, easy);
    m_running.clear();
    if (m_multi) curl().curl_multi_cleanup(m_multi);
  }

  void add(std::unique_ptr<Transfer> transfer) {
    if (!m_multi || !configure(*transfer)) return complete(std::move(transfer));
    {
      std::lock_guard lock(m_mutex);
      m_incoming.push_back(std::move(transfer));
      if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
    }
    curl().curl_multi_wakeup(m_multi);
  }

 private:
  void run() {
    for (;;) {
      if (!takeIncoming()) return;
      int running = 0;
      curl().curl_multi_perform(m_multi, &running);
      finishDone();
      curl().curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
    }
  }

  // Moves new transfers into the multi handle; false once the loader is quitting.
  bool takeIncoming() {
    std::vector<std::unique_ptr<Transfer>> incoming;
    {
      std::lock_guard lock(m_mutex);
      if (m_quit) return false;
      incoming.swap(m_incoming);
    }
    for (auto& transfer : incoming) {
      if (curl().curl_multi_add_handle(m_multi, transfer->easy) != CURLM_OK) {
        complete(std::move(transfer));
        continue;
      }
      CURL* easy = transfer->easy;
      m_running.emplace(easy, std::move(transfer));
    }
    return true;
  }

  void finishDone() {
    int left = 0;
    while (CURLMsg* message = curl().curl_multi_info_read(m_multi, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      CURL* easy = message->easy_handle;
      CURLcode result = message->data.result;
      curl().curl_multi_remove_handle(m_multi, easy);
      auto found = m_running.find(easy);
      if (found == m_running.end()) continue;
      std::unique_ptr<Transfer> transfer = std::move(found->second);
      m_running.erase(found);
      long status = 0;
      curl().curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      if (result == CURLE_FILESIZE_EXCEEDED) transfer->response.tooLarge = true;
      // The address stays out of the line: it may carry what its query holds.
      if (transfer->response.tooLarge)
        fprintf(stderr, "zrplayer: an HTTP answer longer than %zu bytes was refused\n", transfer->request.maxBodyBytes);
      transfer->response.received = result == CURLE_OK && status > 0;
      transfer->response.status = transfer->response.received ? status : 0;
      if (!transfer->response.received) transfer->response.body.clear();
      char* target = nullptr;
      if (transfer->response.received && curl().curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &target) == CURLE_OK && target)
        transfer->response.redirectUrl = target;
      complete(std::move(transfer));
    }
  }

  CURLM* m_multi = nullptr;
  std::mutex m_mutex;
  bool m_quit = false;
  std::vector<std::unique_ptr<Transfer>> m_incoming;
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> m_running;  // loader thread only
  std::thread m_thread;
};

Loader& loader() {
  static Loader instance;
  return instance;
}

}  // namespace

void loadUrl(UrlRequest request, UrlCompletion completion) {
  auto transfer = std::make_unique<Transfer>();
  // Either the answer or, when a headless run gives up on it, the failure runs: never both.
  auto shared = std::make_shared<UrlCompletion>(std::move(completion));
  transfer->work = outstandingWork().begin(WorkKind::Network, "the HTTP request to " + origin(request.url),
                                           [shared] { if (*shared) (*shared)(UrlResponse{}); });
  transfer->request = std::move(request);
  transfer->completion = [shared](UrlResponse response) { if (*shared) (*shared)(std::move(response)); };
  loader().add(std::move(transfer));
}

}  // namespace zrplatform
