// Following a game's referral link to the store: each redirect is one request of its own (redirects are never
// followed automatically), so every hop can be looked at before it is made. The walk stops, without requesting
// it, at the first address whose host is the store's web domain or one of its subdomains, and gives that address;
// an answer that redirects nowhere gives the last address reached; a redirect to a scheme other than http and
// https gives the address that redirected.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zrcrosspromo {

// The address's host in lower case, or "" when it has none.
std::string urlHost(const std::string& url);
// True when the host equals `domain` or ends with "." + `domain` (case ignored); never for an empty domain.
bool hostIsOnDomain(const std::string& host, const std::string& domain);
// True for an http or https address.
bool isWebURL(const std::string& url);

class ZRReferralLink {
 public:
  static constexpr int kMaxHops = 20;
  // Main thread. Starts at `url` (an http or https address) and runs `finished` on the main queue with the address
  // to open, or nothing when the walk failed (no answer, not a web address, too many hops).
  static void follow(const std::string& url, const std::string& storeDomain,
                     std::function<void(std::optional<std::string>)> finished);
};

}  // namespace zrcrosspromo
