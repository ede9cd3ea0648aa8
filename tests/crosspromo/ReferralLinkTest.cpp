// Referral links followed hop by hop against a loopback server: where each walk stops, what it opens, and which
// addresses it requested. The store's domain is matched on a dot boundary: 127.0.0.2 is on "0.0.2" but not on
// "27.0.0.2"; nothing listens on 127.0.0.2, so a walk that stops there never requests it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestHttpServer.h"
#include "ZRMainQueue.h"
#include "ZRReferralLink.h"

namespace zrcrosspromo {
namespace {

using zrtest::LoopbackHttpServer;

// Each case follows one link against a single shared server. Its handler maps paths to redirects,
// resolves relative targets such as "/r2" against the server itself, and answers 200 with a body
// for any other path, which ends a walk there.
TEST(ReferralLink, StopsAtTheStoreDomainOrWhereTheRedirectsEnd) {
  const std::string store = "http://127.0.0.2:9/app/1?ref=7";
  LoopbackHttpServer server([&](const LoopbackHttpServer::Request& request) -> LoopbackHttpServer::Reply {
    if (request.path == "/r1") return {302, "", 0, "/r2"};
    if (request.path == "/r2") return {301, "", 0, store};
    if (request.path == "/to-app") return {302, "", 0, "store-app://app/1"};
    if (request.path == "/loop") return {302, "", 0, "/loop"};
    if (request.path == "/look") return {302, "", 0, "/page"};
    return {200, "page"};
  });
  // A port on which nothing listens, so a walk that starts here gets no answer at all.
  const std::string closed = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/x";
  struct Case {
    const char* name;
    std::string link;
    std::string domain;
    std::optional<std::string> opened;
    std::vector<std::string> requested;
  };
  // For each case, opened is what the callback receives, with nullopt when nothing is opened.
  // requested lists only the server paths this case added. The loop case expects exactly kMaxHops
  // requests of "/loop" before the walk gives up.
  const Case cases[] = {
      {"chain ending on the store domain", server.url("/r1"), "0.0.2", store, {"/r1", "/r2"}},
      {"look-alike host is followed", server.url("/r1"), "27.0.0.2", std::nullopt, {"/r1", "/r2"}},
      {"look-alike of the server's own host", server.url("/look"), "7.0.0.1", server.url("/page"),
       {"/look", "/page"}},
      {"no redirect opens the link itself", server.url("/page"), "", server.url("/page"), {"/page"}},
      {"a link on the store domain is not requested", store, "0.0.2", store, {}},
      {"redirect to another scheme opens the redirecting address", server.url("/to-app"), "0.0.2",
       server.url("/to-app"), {"/to-app"}},
      {"redirect loop gives up", server.url("/loop"), "0.0.2", std::nullopt,
       std::vector<std::string>(ZRReferralLink::kMaxHops, "/loop")},
      {"no answer", closed, "0.0.2", std::nullopt, {}},
      {"not a web address", "file:///etc/passwd", "0.0.2", std::nullopt, {}},
  };
  // seen counts the requests made by earlier cases. Each case then compares only its own tail of
  // the server's cumulative request log.
  size_t seen = 0;
  for (const auto& c : cases) {
    // The results vector is shared with the callback by value capture. It stays alive for as long
    // as the callback holds it, even if the callback runs late.
    auto outcome = std::make_shared<std::vector<std::optional<std::string>>>();
    ZRReferralLink::follow(c.link, c.domain, [outcome](std::optional<std::string> address) {
      outcome->push_back(std::move(address));
    });
    // Drains the main queue until the callback has run, for at most 20 seconds. It then drains
    // another 0.05 seconds with a predicate that never holds. A second call of the callback would
    // then show up as a size of 2.
    zrplatform::mainQueue().drainUntil([&] { return !outcome->empty(); }, 20.0);
    zrplatform::mainQueue().drainUntil([] { return false; }, 0.05);
    ASSERT_EQ(outcome->size(), 1u) << c.name;
    EXPECT_EQ(outcome->front(), c.opened) << c.name;
    std::vector<std::string> requested;
    const auto all = server.requests();
    for (size_t i = seen; i < all.size(); ++i) requested.push_back(all[i].path);
    seen = all.size();
    EXPECT_EQ(requested, c.requested) << c.name;
  }
}

// A host is on a domain when it equals the domain or ends with a dot followed by it, ignoring
// case. An empty host or an empty domain is never on anything.
TEST(ReferralLink, HostsAreOnADomainOnlyAtADotBoundary) {
  struct Case {
    const char* host;
    const char* domain;
    bool on;
  };
  const Case cases[] = {
      {"store.example", "store.example", true},     {"apps.store.example", "store.example", true},
      {"evilstore.example", "store.example", false}, {"store.example.evil", "store.example", false},
      {"store.example", "", false},                  {"", "store.example", false},
      {"apps.store.example", "STORE.example", true},
  };
  for (const auto& c : cases) EXPECT_EQ(hostIsOnDomain(c.host, c.domain), c.on) << c.host << " / " << c.domain;
  // urlHost lowercases the host and drops the port, path, query and fragment. It takes the part
  // after any "@" as the host. Text that is not a URL gives an empty string.
  EXPECT_EQ(urlHost("https://Apps.Store.Example:443/x?y#z"), "apps.store.example");
  EXPECT_EQ(urlHost("https://store.example@evil.example/"), "evil.example");
  EXPECT_EQ(urlHost("not a url"), "");
}

}  // namespace
}  // namespace zrcrosspromo
