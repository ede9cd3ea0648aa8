/*
 * Follows a referral address to the store one GET at a time, with redirects off, reading where
 * each answer points. A shared Walk carries the store domain, the callback and the hop count
 * through the chain of asynchronous loads, and each pending load's callback keeps it alive. follow
 * checks the start address, then hop ends the walk at a store host, at the hop limit, at a failed
 * connection or at an answer that leads nowhere further.
 */
#include "ZRReferralLink.h"


#include <algorithm>
#include <cctype>
#include <memory>

#include "ZRLog.h"
#include "ZRMainQueue.h"
#include "ZRURLOpener.h"
#include "ZRUrlLoader.h"
#include "ZRUrlText.h"

namespace zrcrosspromo {

namespace {

constexpr long kTimeoutSeconds = 60;

struct Walk {
  std::string storeDomain;
  std::function<void(std::optional<std::string>)> finished;
  int hops = 0;
};

// Posts the callback to the main queue, so even a walk that ends at once inside follow calls back
// only after follow has returned.
void finish(const std::shared_ptr<Walk>& walk, std::optional<std::string> address) {
  zrplatform::mainQueue().post([walk, address = std::move(address)] { walk->finished(address); });
}

void hop(const std::shared_ptr<Walk>& walk, const std::string& url) {
  if (hostIsOnDomain(urlHost(url), walk->storeDomain)) return finish(walk, url);
  // hops counts the requests made: the values 0 to 19 pass and each sends one, so with kMaxHops at
  // 20 the twenty-first address is refused.
  if (walk->hops++ >= ZRReferralLink::kMaxHops) {
    LOGI("Zestrel Network: referral link redirects too often.");
    return finish(walk, std::nullopt);
  }
  zrplatform::UrlRequest request{url, "GET", ""};
  request.timeoutSeconds = kTimeoutSeconds;
  request.followRedirects = false;
  request.discardBody = true;  // only where it leads counts
  zrplatform::loadUrl(std::move(request), [walk, url](zrplatform::UrlResponse response) {
    if (!response.received) {
      LOGI("Zestrel Network: connection failure.");
      return walk->finished(std::nullopt);
    }
    const bool redirects = response.status >= 300 && response.status < 400 && !response.redirectUrl.empty();
    if (redirects && isWebURL(response.redirectUrl)) return hop(walk, response.redirectUrl);
    walk->finished(url);
  });
}

}  // namespace

std::string urlHost(const std::string& url) {
  zrplatform::UrlParts parts;
  return zrplatform::readUrl(url, &parts) ? parts.host : "";
}

bool hostIsOnDomain(const std::string& host, const std::string& domain) {
  if (domain.empty() || host.empty()) return false;
  std::string lower = domain;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (host == lower) return true;
  // The character just before the matched suffix must be a dot: for the domain store.com,
  // apps.store.com passes (index 4 is '.') while mystore.com fails (index 1 is 'y').
  return host.size() > lower.size() && host.compare(host.size() - lower.size(), lower.size(), lower) == 0 &&
         host[host.size() - lower.size() - 1] == '.';
}

bool isWebURL(const std::string& url) { return zrshell::isURLAllowed(url, {"http", "https"}) && !urlHost(url).empty(); }

void ZRReferralLink::follow(const std::string& url, const std::string& storeDomain,
                            std::function<void(std::optional<std::string>)> finished) {
  auto walk = std::make_shared<Walk>(Walk{storeDomain, std::move(finished)});
  if (!isWebURL(url)) return finish(walk, std::nullopt);
  hop(walk, url);
}

}  // namespace zrcrosspromo
