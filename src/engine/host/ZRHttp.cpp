/*
 * Keeps the scripts' HTTP requests in a map of unfinished requests keyed by a growing number, and
 * their answers in one queue shared by all owners. ZRSendHttpRequest registers a request and hands
 * it to the platform loader. The loader's completion moves it from the map to the back of the
 * queue, ZRGetHttpResponse takes the oldest entry of one owner, and ZRHttpForgetOwner clears an
 * owner from both.
 */
#include "ZRHttp.h"

#include <deque>
#include <unordered_map>

#include "ZRUrlLoader.h"

namespace {

// The scripts read what they asked for, compressed or not, as the platform's loader gives it; the bound only
// keeps one answer from taking the player's memory.
constexpr size_t kMaxScriptAnswerBytes = 64 << 20;

struct PendingRequest {
  lua_State* owner;
  int32_t callback;
};

// Main thread only: requests complete on the main queue.
struct HttpResponses {
  std::deque<ZRHttpResponseData> queue;
  std::unordered_map<uint64_t, PendingRequest> pending;
  uint64_t nextRequest = 1;
};

HttpResponses& responses() {
  static HttpResponses instance;
  return instance;
}

// The completion carries only the request number, so the answer to a request whose owner was
// forgotten finds no entry and is dropped.
void complete(uint64_t request, zrplatform::UrlResponse response) {
  auto& r = responses();
  auto found = r.pending.find(request);
  if (found == r.pending.end()) return;  // its state has closed
  PendingRequest pending = found->second;
  r.pending.erase(found);
  ZRHttpResponseData data{kZRHttpNoResponse, {}, pending.callback, pending.owner};
  // Without a received answer the entry keeps status 999 and an empty body.
  if (response.received) {
    data.status = static_cast<int32_t>(response.status);
    data.data = std::move(response.body);
  }
  r.queue.push_back(std::move(data));
}

}  // namespace

void ZRSendHttpRequest(lua_State* owner, std::string_view url, const char* method, std::string_view body,
                       int32_t callbackRef) {
  auto& r = responses();
  uint64_t request = r.nextRequest++;
  r.pending.emplace(request, PendingRequest{owner, callbackRef});
  zrplatform::UrlRequest urlRequest{std::string(url), method ? method : "GET", std::string(body)};
  urlRequest.maxBodyBytes = kMaxScriptAnswerBytes;
  urlRequest.acceptCompressed = true;
  zrplatform::loadUrl(std::move(urlRequest),
                      [request](zrplatform::UrlResponse response) { complete(request, std::move(response)); });
}

int ZRGetHttpResponse(lua_State* owner, int32_t* status, std::string* body, int32_t* callbackRef) {
  if (!status || !body || !callbackRef) return 0;
  auto& queue = responses().queue;
  // Entries of other owners are skipped in place, so each owner still receives its own answers
  // oldest first.
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (it->owner != owner) continue;
    *status = it->status;
    *body = std::move(it->data);
    *callbackRef = it->callback;
    queue.erase(it);
    return 1;
  }
  return 0;
}

void ZRHttpForgetOwner(lua_State* owner) {
  auto& r = responses();
  std::erase_if(r.queue, [owner](const ZRHttpResponseData& data) { return data.owner == owner; });
  std::erase_if(r.pending, [owner](const auto& entry) { return entry.second.owner == owner; });
}
