// The cross-promotion client: the feed decoder's flattening table, the feed fetched from a loopback server and
// cached, overlapping fetches, icons fetched once and cached under a digest of their address, the throttle with
// an injected draw, the metrics tags, taps that follow the referral link, and dismissals that leave the
// controller's pause count where it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "GoldenPNG.h"
#include "ShellHarness.h"
#include "TestHttpServer.h"
#include "ZRMainQueue.h"
#include "ZRTelemetryCrypto.h"
#include "ZRURLOpener.h"
#include "ZRZestrelNetworkSupport.h"

namespace zrcrosspromo {
namespace {

using zrtest::LoopbackHttpServer;
namespace fs = std::filesystem;

// Turns a brace list of name/value pairs into a ZRFeedEntry, so that a case can spell an entry
// inline.
ZRFeedEntry entry(std::initializer_list<std::pair<const std::string, std::string>> values) { return values; }

// decodeResponse returns a ZRFeed of text values and lists of entries, or nullopt. Numbers keep
// their source text, and true, false and null are dropped. Members of nested objects are lifted to
// the enclosing level. In a list, each object becomes one entry, and an object nested inside it
// adds a further entry after it. A list of anything but objects refuses the whole body, as do
// empty member names and any text that is not exactly one object.
TEST(ZestrelNetworkDataParser, FlattensTheFeed) {
  using Games = std::vector<ZRFeedEntry>;
  struct Case {
    const char* name;
    std::string json;
    std::optional<ZRFeed> feed;
  };
  const Case cases[] = {
      {"games and a percentage", R"({"ads":[{"name":"A","url":"u","icon_url":"i"}],"throttle_pct":50})",
       ZRFeed{{"ads", Games{entry({{"name", "A"}, {"url", "u"}, {"icon_url", "i"}})}}, {"throttle_pct", "50"}}},
      {"numbers keep their text", R"({"a":1.50,"b":-2e3,"c":0})", ZRFeed{{"a", "1.50"}, {"b", "-2e3"}, {"c", "0"}}},
      {"literals left out", R"({"a":true,"b":null,"c":false})", ZRFeed{}},
      {"other objects merge outward", R"({"x":{"y":1.50,"z":{"w":"v"}},"t":"s"})",
       ZRFeed{{"y", "1.50"}, {"w", "v"}, {"t", "s"}}},
      {"one dictionary per object", R"({"ads":[{"name":"A"},{"name":"B","n":2}]})",
       ZRFeed{{"ads", Games{entry({{"name", "A"}}), entry({{"name", "B"}, {"n", "2"}})}}}},
      {"objects inside an entry add entries", R"({"ads":[{"a":"1","o":{"b":"2"}}]})",
       ZRFeed{{"ads", Games{entry({{"a", "1"}}), entry({{"b", "2"}})}}}},
      {"an empty list", R"({"ads":[]})", ZRFeed{{"ads", Games{}}}},
      {"comments", "/*c*/{\"throttle_pct\":100 // end\n}", ZRFeed{{"throttle_pct", "100"}}},
      {"escapes decoded", R"({"n":"a\"b\u00e9"})", ZRFeed{{"n", "a\"b\xc3\xa9"}}},
      {"top-level array", "[1,2]", std::nullopt},
      {"array of plain values", R"({"ads":[1,2]})", std::nullopt},
      {"array of arrays", R"({"ads":[[]]})", std::nullopt},
      {"empty member name", R"({"":1})", std::nullopt},
      {"top-level scalar", "5", std::nullopt},
      {"unterminated", R"({"a":1)", std::nullopt},
      {"trailing garbage", R"({"a":1} x)", std::nullopt},
      {"two values", R"({"a":1}{"b":2})", std::nullopt},
      {"invalid UTF-8", "{\"a\":\"\xff\xfe\"}", std::nullopt},
      {"empty body", "", std::nullopt},
  };
  ZRZestrelNetworkDataParser parser;
  for (const auto& c : cases) EXPECT_EQ(parser.decodeResponse(c.json), c.feed) << c.name;
}

// `depth` objects, each the value of the member "o" of the one around it, the innermost holding "a":"b".
std::string nested(size_t depth) {
  std::string json;
  // Opens depth − 1 objects with an "o" member and one innermost object with "a":"b", then closes
  // them all. For example, nested(3) gives {"o":{"o":{"a":"b"}}}.
  for (size_t i = 0; i < depth; ++i) json += i + 1 < depth ? R"({"o":)" : R"({"a":"b")";
  return json + std::string(depth, '}');
}

TEST(ZestrelNetworkDataParser, BoundsTheDepthTheSizeAndTheEntriesKept) {
  using Parser = ZRZestrelNetworkDataParser;
  Parser parser;
  // Every level is flattened outward, so the whole nest yields the one member "a". One level more
  // than kMaxDepth is refused outright rather than truncated.
  EXPECT_EQ(parser.decodeResponse(nested(Parser::kMaxDepth)), (ZRFeed{{"a", "b"}}));
  EXPECT_EQ(parser.decodeResponse(nested(Parser::kMaxDepth + 1)), std::nullopt);
  EXPECT_EQ(parser.decodeResponse(nested(100000)), std::nullopt);

  // The prefix {"x":" is 6 bytes, followed by kMaxFeedBytes − 7 fillers and the 2-byte closing "},
  // which makes kMaxFeedBytes + 1 bytes. The next line cuts it to kMaxFeedBytes − 2 bytes and
  // recloses it, giving exactly kMaxFeedBytes, which is accepted.
  const std::string padding = R"({"x":")" + std::string(Parser::kMaxFeedBytes - 7, 'p') + R"("})";
  EXPECT_EQ(parser.decodeResponse(padding.substr(0, Parser::kMaxFeedBytes - 2) + R"("})").has_value(), true);
  EXPECT_EQ(parser.decodeResponse(padding), std::nullopt);

  // Games past the list's bound are left out, values and nested objects alike; the members after the list stay.
  std::string ads;
  // Each game is written with its "n" value and an empty object "o". The game therefore yields two
  // entries, its values and then an empty one from "o", and the list bound counts these entries,
  // not games.
  for (size_t i = 0; i < Parser::kMaxListEntries + 3; ++i)
    ads += (i ? R"(,{"n":")" : R"({"n":")") + std::to_string(i) + R"(","o":{}})";
  auto feed = parser.decodeResponse(R"({"ads":[)" + ads + R"(],"throttle_pct":7})");
  ASSERT_TRUE(feed);
  const auto& games = feedEntries(*feed, "ads");
  ASSERT_EQ(games.size(), Parser::kMaxListEntries);
  // Entries alternate between a game's values and its empty "o" entry. Index kMaxListEntries − 2
  // is therefore the values of game kMaxListEntries / 2 − 1. With a bound of 8, for example, index
  // 6 holds game 3.
  EXPECT_EQ(games[Parser::kMaxListEntries - 2], entry({{"n", std::to_string(Parser::kMaxListEntries / 2 - 1)}}));
  // The member after the cut list is still decoded, so the bound ends only that list and not the
  // parse.
  EXPECT_EQ(feedText(*feed, "throttle_pct"), "7");
}

TEST(ZestrelNetworkFeed, SurvivesThePropertyListAndRefusesOtherLists) {
  const ZRFeed feed{{"ads", std::vector<ZRFeedEntry>{entry({{"name", "A&<B>"}}), entry({})}}, {"x", ""}};
  // A round trip through the property list must return the same feed. This includes text that
  // needs escaping as XML, an empty entry and an empty value.
  EXPECT_EQ(feedFromPropertyList(feedToPropertyList(feed)), feed);
  // A root that is not a dictionary, a dictionary holding an integer, and text that is not a
  // property list all give nullopt.
  EXPECT_EQ(feedFromPropertyList("<plist><array/></plist>"), std::nullopt);
  EXPECT_EQ(feedFromPropertyList("<plist><dict><key>a</key><integer>1</integer></dict></plist>"), std::nullopt);
  EXPECT_EQ(feedFromPropertyList("not a list"), std::nullopt);
}

// A 4 × 4 PNG of one colour.
std::string pngBytes(uint8_t red, const zrtest::TempDir& dir) {
  zrtest::RgbaFrame frame{4, 4, {}};
  for (int i = 0; i < 16; ++i) frame.pixels.insert(frame.pixels.end(), {red, 0, 0, 255});
  // Every call writes to the same file name in dir and overwrites it. Only the returned bytes are
  // used.
  const std::string path = dir.str() + "/icon.png";
  EXPECT_EQ(zrtest::writePNG(frame, path), "");
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RecordingOpener : public zrshell::URLOpener {
 public:
  // Records each address it is asked to open instead of opening it, and always reports success.
  bool openURL(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  std::vector<std::string> opened;
};

using Tag = std::pair<std::string, zrtelemetry::Attributes>;

// A launched game over a loopback feed server, its caches in a temporary folder.
class ZestrelNetworkClientTest : public testing::Test {
 protected:
  void SetUp() override {
    // Pointing the cache root at the temporary folder keeps the client's caches there. The later
    // check expects them under this folder at "/zestrel/t.shell".
    setenv("XDG_CACHE_HOME", m_home.str().c_str(), 1);
    zrshell::setURLOpener(&m_opener);
  }
  void TearDown() override {
    // The client is destroyed before the harness because it was made over the harness's
    // controller. The opener is removed before the harness too.
    m_client.reset();
    zrshell::setURLOpener(nullptr);
    m_harness.reset();
    unsetenv("XDG_CACHE_HOME");
  }

  // The feed server answers `feed` at the feed's path, the icons' bytes at theirs, and redirects /ref to the store.
  void serve(std::string feed) {
    // The feed is stored before the server starts, so the very first request already finds it.
    setFeed(std::move(feed));
    m_server = std::make_unique<LoopbackHttpServer>([this](const LoopbackHttpServer::Request& r) {
      // Matched as a prefix because the feed request carries a query string after the path.
      if (r.path.rfind("/v2/more_games.json", 0) == 0) return LoopbackHttpServer::Reply{200, currentFeed()};
      if (r.path == "/a/icon.png") return LoopbackHttpServer::Reply{200, m_iconA};
      if (r.path == "/b/icon.png") return LoopbackHttpServer::Reply{200, m_iconB};
      if (r.path == "/ref") return LoopbackHttpServer::Reply{302, "", 0, "http://127.0.0.2:9/app/7"};
      // The third reply field delays the answer. These 404s arrive a second late, so their icon
      // downloads stay under way while bars come and go.
      if (r.path.rfind("/slow/", 0) == 0) return LoopbackHttpServer::Reply{404, "", 1.0};
      return LoopbackHttpServer::Reply{404, "no"};
    });
  }
  void setFeed(std::string feed) {
    std::lock_guard<std::mutex> lock(m_feedLock);
    m_feed = std::move(feed);
  }
  // Returns a copy taken under the lock, because the server's thread reads the feed while a test
  // may replace it.
  std::string currentFeed() {
    std::lock_guard<std::mutex> lock(m_feedLock);
    return m_feed;
  }
  std::string host() const { return "127.0.0.1:" + std::to_string(m_server->port()); }

  // Launches a game whose Info.plist names the server (plus `keys`) and makes the client.
  void start(const std::string& keys = "") {
    // The two icons differ only in their red channel, so each bar image can be matched to its
    // download.
    m_iconA = pngBytes(200, m_home);
    m_iconB = pngBytes(40, m_home);
    // The app id appears in the feed query. The store web domain is the one at which referral
    // walks stop. Extra keys from the caller are appended.
    std::string info = "<key>ZRAdServerDomain</key><string>" + host() +
                       "</string><key>ZRAppID</key><string>game-7</string>"
                       "<key>ZRStoreWebDomain</key><string>0.0.2</string>" + keys;
    m_harness = std::make_unique<zrtest::ShellHarness>(zrtest::ShellOptions{.infoKeys = info});
    m_harness->launch();
    ZRZestrelNetworkServices services;
    // The loopback server speaks plain HTTP. Without this setting the feed URL uses https, as the
    // escaping test checks.
    services.feedScheme = "http";
    // draw is read when a bar is about to show, so a test may change m_draw between cases. tag
    // appends each metrics event with its attributes to m_tags.
    services.draw = [this] { return m_draw; };
    services.tag = [this](const std::string& name, const zrtelemetry::Attributes& a) { m_tags.emplace_back(name, a); };
    m_client = std::make_unique<ZRZestrelNetworkSupport>(&m_harness->controller(), services);
  }

  // Waits at most 20 seconds and returns whether done became true.
  bool drainUntil(const std::function<bool()>& done) { return zrplatform::mainQueue().drainUntil(done, 20.0); }
  size_t requestsFor(const std::string& path) const {
    size_t n = 0;
    // Counts the requests whose path starts with the given prefix; the comparison adds 0 or 1.
    for (const auto& r : m_server->requests()) n += r.path.rfind(path, 0) == 0;
    return n;
  }
  // Each pause held by the system or by a bar adds one to this count, and each release takes one
  // away.
  int pauseCount() { return m_harness->controller().gameView()->pauseCount(); }
  std::vector<std::string> tagNames() const {
    std::vector<std::string> names;
    for (const auto& [name, attributes] : m_tags) names.push_back(name);
    return names;
  }
  // Two games: Alpha, whose link is the server's redirect to the store, and Beta, whose link is
  // not a web address. Each has its own icon on the server. extra adds the members after the list,
  // with full throttle by default.
  std::string feedWithIcons(const std::string& extra = R"("throttle_pct":100)") const {
    return R"({"ads":[{"name":"Alpha","url":")" + m_server->url("/ref") + R"(","icon_url":")" +
           m_server->url("/a/icon.png") + R"x("},{"name":"Beta","url":"javascript:alert(1)","icon_url":")x" +
           m_server->url("/b/icon.png") + R"("}],)" + extra + "}";
  }

  zrtest::TempDir m_home;
  RecordingOpener m_opener;
  std::unique_ptr<LoopbackHttpServer> m_server;
  // The feed is read by the server's thread while a test changes it.
  std::mutex m_feedLock;
  std::string m_feed;
  std::string m_iconA;
  std::string m_iconB;
  std::unique_ptr<zrtest::ShellHarness> m_harness;
  std::unique_ptr<ZRZestrelNetworkSupport> m_client;
  // The draw the throttle compares with the feed's percentage; 0 unless a case sets it.
  unsigned m_draw = 0;
  std::vector<Tag> m_tags;
};

TEST_F(ZestrelNetworkClientTest, FetchesTheFeedWithItsQueryAndCachesIt) {
  serve(R"({"ads":[{"name":"A b","url":"http://x/","icon_url":"http://x/i.png"}],"throttle_pct":100})");
  start();
  ASSERT_TRUE(drainUntil([&] { return m_client->adData().has_value(); }));
  const auto requests = m_server->requests();
  // Creating the client issues the feed request by itself, and exactly one request is made.
  ASSERT_EQ(requests.size(), 1u);
  const std::string& path = requests[0].path;
  // The query starts with the app id from Info.plist and the platform, carries a version, and
  // contains no raw spaces.
  EXPECT_EQ(path.rfind("/v2/more_games.json?app_id=game-7&platform=", 0), 0u) << path;
  EXPECT_NE(path.find("&version="), std::string::npos) << path;
  EXPECT_EQ(path.find(' '), std::string::npos) << path;
  EXPECT_EQ(requests[0].headers.at("content-type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(feedText(*m_client->adData(), "throttle_pct"), "100");

  const std::string caches = m_home.str() + "/zestrel/t.shell";
  EXPECT_EQ(m_client->adCacheDirectory(), caches + "/ZestrelNetworkCache");
  // A new cache object over the same folder restores the feed the client now holds, so the fetch
  // wrote the feed to disk.
  EXPECT_EQ(ZRZestrelNetworkCache(caches).restoreFeed(), m_client->adData());

  // A malformed answer empties the feed in memory; the cache keeps the last good one.
  setFeed("[1,2]");
  m_client->updateAdsFromServer();
  // The refused body clears the feed in memory but does not overwrite the cached copy.
  ASSERT_TRUE(drainUntil([&] { return !m_client->adData().has_value(); }));
  EXPECT_TRUE(ZRZestrelNetworkCache(caches).restoreFeed().has_value());
  m_client->restoreFeedFromCache();
  EXPECT_EQ(feedText(*m_client->adData(), "throttle_pct"), "100");
}

TEST_F(ZestrelNetworkClientTest, QueryValuesAreEscapedAndAnInvalidAppIdIsNone) {
  // "ZRAppID" holds a space and "&": refused as an id. The feed is fetched over https (from a closed port here).
  const std::string closed = "127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort());
  m_harness = std::make_unique<zrtest::ShellHarness>(zrtest::ShellOptions{
      .infoKeys = "<key>ZRAdServerDomain</key><string>" + closed + "</string><key>ZRAppID</key><string>a &amp;b</string>"});
  ZRZestrelNetworkSupport client(&m_harness->controller());
  const std::string url = client.feedURL();
  // The refused id is sent as "None". The scheme is https because no feedScheme was injected here.
  EXPECT_EQ(url.rfind("https://" + closed + "/v2/more_games.json?app_id=None&platform=", 0), 0u) << url;
  // The 9 characters of "&version=" are skipped. The check then counts from the dot to the end:
  // the dot plus six digits gives 7.
  const std::string version = url.substr(url.find("&version=") + 9);
  EXPECT_EQ(version.size() - version.find("."), 7u) << version;  // six decimals
}

TEST_F(ZestrelNetworkClientTest, NoServerSettingMeansNoFetch) {
  serve("{}");
  m_harness = std::make_unique<zrtest::ShellHarness>();
  ZRZestrelNetworkSupport client(&m_harness->controller());
  // Without ZRAdServerDomain there is no feed URL. showMoreGames then requests nothing and makes
  // no bar, which is checked after 0.2 seconds of draining.
  EXPECT_EQ(client.feedURL(), "");
  EXPECT_FALSE(client.isZestrelNetworkAvailable());
  client.showMoreGames();
  zrplatform::mainQueue().drainUntil([] { return false; }, 0.2);
  EXPECT_TRUE(m_server->requests().empty());
  EXPECT_FALSE(client.moreGamesVC());
}

TEST_F(ZestrelNetworkClientTest, OnlyTheLatestFeedRequestCounts) {
  // The first answer is slow and would replace the second's feed if both counted.
  int asked = 0;
  m_server = std::make_unique<LoopbackHttpServer>([&](const LoopbackHttpServer::Request&) {
    // The first request, made at creation, answers after 0.5 seconds. The second answers at once.
    return ++asked == 1 ? LoopbackHttpServer::Reply{200, R"({"which":"old"})", 0.5}
                        : LoopbackHttpServer::Reply{200, R"({"which":"new"})"};
  });
  start();
  ASSERT_TRUE(drainUntil([&] { return asked == 1; }));
  m_client->updateAdsFromServer();
  ASSERT_TRUE(drainUntil([&] { return m_client->adData().has_value(); }));
  // Draining 0.8 seconds lets the slow first answer arrive as well. The feed must still be the
  // second one.
  zrplatform::mainQueue().drainUntil([] { return false; }, 0.8);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(feedText(*m_client->adData(), "which"), "new");
}

TEST_F(ZestrelNetworkClientTest, IconsAreFetchedOnceAndCachedUnderADigestOfTheirAddress) {
  serve("");
  setFeed(feedWithIcons());
  start();
  ASSERT_TRUE(drainUntil([&] { return m_client->adData().has_value(); }));
  // Shows the bar without pausing the game. Its icons are downloaded once the bar exists.
  m_client->showMoreGamesAndPause(false);
  auto bar = m_client->moreGamesVC();
  ASSERT_TRUE(bar);
  ASSERT_TRUE(drainUntil([&] { return bar->items()[0].image && bar->items()[1].image; }));
  const std::string cache = m_client->adCacheDirectory();
  for (const char* path : {"/a/icon.png", "/b/icon.png"}) {
    // Each icon is cached as the digest of its full URL plus ".png". Two icons that share the file
    // name "icon.png" therefore cannot overwrite each other.
    const std::string file =
        cache + "/" + zrtelemetry::ZRCrypto::createDigestStringForString(m_server->url(path)) + ".png";
    EXPECT_TRUE(fs::exists(file)) << file;
  }
  EXPECT_FALSE(fs::exists(cache + "/icon.png"));
  EXPECT_EQ(requestsFor("/a/"), 1u);
  EXPECT_EQ(requestsFor("/b/"), 1u);

  // The next bar takes both icons from the cache, at once.
  bar->dismissButtonPressed();
  m_client->showMoreGamesAndPause(false);
  ASSERT_TRUE(m_client->moreGamesVC());
  // The second bar has both images as soon as it is made, taken from the cache. The 0.2-second
  // drain that follows confirms that no new request went out.
  EXPECT_TRUE(m_client->moreGamesVC()->items()[0].image && m_client->moreGamesVC()->items()[1].image);
  zrplatform::mainQueue().drainUntil([] { return false; }, 0.2);
  EXPECT_EQ(requestsFor("/a/"), 1u);
  EXPECT_EQ(requestsFor("/b/"), 1u);
}

TEST_F(ZestrelNetworkClientTest, IconDownloadsUnderWayAreBoundedHoweverManyBarsAreMade) {
  constexpr size_t kGames = ZRZestrelNetworkDataParser::kMaxListEntries;
  serve("");
  std::string ads;
  // Fills the list to its bound with games whose icons answer late, so every download is still
  // under way while the bars below come and go.
  for (size_t i = 0; i < kGames; ++i)
    ads += std::string(i ? "," : "") + R"({"name":"G","icon_url":")" + m_server->url("/slow/" + std::to_string(i)) +
           R"("})";
  setFeed(R"({"throttle_pct":100,"ads":[)" + ads + "]}");
  start();
  ASSERT_TRUE(drainUntil([&] { return m_client->adData().has_value(); }));
  for (int bar = 0; bar < 3; ++bar) {
    m_client->showMoreGamesAndPause(false);
    ASSERT_TRUE(m_client->moreGamesVC());
    m_client->moreGamesVC()->dismissButtonPressed();
  }
  ASSERT_TRUE(drainUntil([&] { return requestsFor("/slow/") >= kGames; }));
  zrplatform::mainQueue().drainUntil([] { return false; }, 0.3);
  // Three bars over the same games still make exactly one request per icon, checked after 0.3 more
  // seconds of draining.
  EXPECT_EQ(requestsFor("/slow/"), kGames);
}

TEST_F(ZestrelNetworkClientTest, AnIconArrivingForADismissedBarGoesNowhere) {
  serve("");
  setFeed(feedWithIcons());
  start();
  ASSERT_TRUE(drainUntil([&] { return m_client->adData().has_value(); }));
  m_client->showMoreGamesAndPause(false);
  std::weak_ptr<ZRIconSwitcherViewController> first = m_client->moreGamesVC();
  first.lock()->dismissButtonPressed();
  // The client drops its bar on dismissal, so nothing else keeps it alive.
  EXPECT_TRUE(first.expired());
  // The icons still arrive and are cached, for no bar.
  ASSERT_TRUE(drainUntil([&] { return requestsFor("/a/") + requestsFor("/b/") == 2; }));
  zrplatform::mainQueue().drainUntil([] { return false; }, 0.2);
  // The icons that arrive after the dismissal create no new bar.
  EXPECT_FALSE(m_client->moreGamesVC());
}

TEST_F(ZestrelNetworkClientTest, TheThrottleShowsTheBarWhenThePercentageReachesTheDraw) {
  struct Case {
    const char* pct;  // null: no "throttle_pct"
    unsigned draw;
    bool shown;
  };
  // Each case is a percentage (null for none), the draw, and whether the bar shows. By these
  // cases, the bar shows when the draw is at most the percentage. A missing percentage behaves as
  // 0: a draw of 0 shows the bar and 1 does not. A percentage of 12.5 against a draw of 13 hides
  // it.
  const Case cases[] = {{"100", 99, true}, {nullptr, 0, true}, {nullptr, 1, false}, {"50", 50, true},
                        {"50", 51, false}, {"0", 0, true},     {"12.5", 13, false}};
  serve("{}");
  start();
  for (const auto& c : cases) {
    setFeed(R"({"ads":[{"name":"A"}])" + (c.pct ? std::string(R"(,"throttle_pct":)") + c.pct : "") + "}");
    // Sets the feed directly from the text, without a request.
    ASSERT_TRUE(m_client->parseServerData(currentFeed()));
    m_draw = c.draw;
    m_tags.clear();
    m_client->showMoreGamesAndPause(true);
    const bool shown = m_client->moreGamesVC() && m_client->moreGamesVC()->isPresented();
    EXPECT_EQ(shown, c.shown) << (c.pct ? c.pct : "none") << " / " << c.draw;
    // The bar's pause is taken only when the bar is actually presented.
    EXPECT_EQ(pauseCount(), c.shown ? 1 : 0);
    if (shown) {
      // Each shown bar is tagged with its provider name.
      EXPECT_EQ(m_tags.back(), Tag("adShown", {{"p", "zestrelNetwork"}}));
      m_client->moreGamesVC()->dismissButtonPressed();
    } else {
      EXPECT_TRUE(m_tags.empty());
    }
    // Whether or not the bar showed, the pause count is back at zero here.
    EXPECT_EQ(pauseCount(), 0);
  }
}

TEST_F(ZestrelNetworkClientTest, DismissalsTagTheirReasonAndPlayOnlyWhenTheBarPaused) {
  struct Case {
    int reason;
    std::vector<std::string> tags;
  };
  // Expected tags by dismissal reason: reasons 0 and 1 tag adCancelled, 2 tags adClosed, and 7
  // tags nothing.
  const Case cases[] = {{0, {"adCancelled"}}, {1, {"adCancelled"}}, {2, {"adClosed"}}, {7, {}}};
  serve(R"({"ads":[{"name":"A"}],"throttle_pct":100})");
  start();
  ASSERT_TRUE(drainUntil([&] { return m_client->adData().has_value(); }));
  for (bool pause : {true, false}) {
    for (const auto& c : cases) {
      // Someone else holds the game paused: a dismissal must not resume it.
      m_harness->controller().pauseInitiatedBySystem(true);
      m_client->showMoreGamesAndPause(pause);
      ASSERT_TRUE(m_client->moreGamesVC());
      // The system holds one pause; the bar adds one more only when asked to pause.
      EXPECT_EQ(pauseCount(), pause ? 2 : 1);
      m_tags.clear();
      m_client->moreGamesVC()->dismissWithReason(c.reason);
      EXPECT_EQ(tagNames(), c.tags) << c.reason;
      EXPECT_FALSE(m_client->moreGamesVC());
      // The dismissal releases only the bar's own pause, so the system's pause remains.
      EXPECT_EQ(pauseCount(), 1) << c.reason << (pause ? " paused" : "");
      // Playing clears the system's pause, so the next case starts from zero.
      m_harness->controller().play();
      EXPECT_EQ(pauseCount(), 0);
    }
  }
}

TEST_F(ZestrelNetworkClientTest, AnEmptyFeedShowsNothingAndPausesNothing) {
  // Neither an empty list nor a feed without a list shows a bar, pauses the game or tags anything.
  for (const char* feed : {R"({"ads":[],"throttle_pct":100})", R"({"throttle_pct":100})"}) {
    serve(feed);
    start();
    ASSERT_TRUE(drainUntil([&] { return m_client->adData().has_value(); }));
    m_client->showMoreGamesAndPause(true);
    EXPECT_FALSE(m_client->moreGamesVC()) << feed;
    EXPECT_EQ(pauseCount(), 0) << feed;
    EXPECT_TRUE(m_tags.empty()) << feed;
    // Restarts the fixture by hand so each feed gets a fresh server, harness and client.
    TearDown();
    SetUp();
  }
}

TEST_F(ZestrelNetworkClientTest, TheLaunchEntryWaitsForTheFeedAndActsOnlyForItsProvider) {
  serve(R"({"ads":[{"name":"A"}],"throttle_pct":100})");
  start("<key>StartupProvider</key><string>zestrelNetwork</string>");
  // No cached feed yet: the bar comes with the answer of the request made at creation, without a pause.
  m_client->showMoreGamesOnStartup();
  // Nothing is cached yet, so the launch entry waits for the feed requested at creation.
  EXPECT_TRUE(m_client->needsAdDataOnLaunch());
  ASSERT_TRUE(drainUntil([&] { return m_client->moreGamesVC() != nullptr; }));
  EXPECT_TRUE(m_client->moreGamesVC()->isPresented());
  // The launch bar is shown without pausing the game.
  EXPECT_EQ(pauseCount(), 0);
  // Touching the dimmed area dismisses this bar, and the pause count stays at zero.
  m_client->moreGamesVC()->invisibleDismissButtonPressed();
  EXPECT_EQ(pauseCount(), 0);
  // From the cache at once the next time.
  m_client->showMoreGamesOnStartup();
  ASSERT_TRUE(m_client->moreGamesVC());
  m_client->moreGamesVC()->invisibleDismissButtonPressed();

  TearDown();
  SetUp();
  serve(R"({"ads":[{"name":"A"}],"throttle_pct":100})");
  start("<key>StartupProvider</key><string>otherNetwork</string>");
  ASSERT_TRUE(drainUntil([&] { return m_client->adData().has_value(); }));
  // The startup provider names another network, so the launch entry shows nothing even with a feed
  // at hand.
  m_client->showMoreGamesOnStartup();
  EXPECT_FALSE(m_client->needsAdDataOnLaunch());
  EXPECT_FALSE(m_client->moreGamesVC());
}

TEST_F(ZestrelNetworkClientTest, ShownIconsAndTapsAreTaggedAndATapOpensTheStoreAddress) {
  serve("");
  setFeed(feedWithIcons());
  start("<key>MoregamesProvider</key><string>zestrelNetwork</string>"
        "<key>StartupProvider</key><string>zestrelNetwork</string>");
  ASSERT_TRUE(drainUntil([&] { return m_client->adData().has_value(); }));
  m_client->showMoreGames();
  auto bar = m_client->moreGamesVC();
  ASSERT_TRUE(bar);
  // showMoreGames pauses the game while its bar is up.
  EXPECT_EQ(pauseCount(), 1);
  const std::string ref = m_server->url("/ref");
  // Two games do not fill the first page, so its layout reports none of them shown; paging to them would.
  EXPECT_EQ(m_tags, (std::vector<Tag>{{"adShown", {{"p", "zestrelNetwork"}}}}));
  m_tags.clear();
  // Reports slots 0 and 1 as if paging had brought them into view. Each reported slot is tagged
  // with its page, slot and caption, and with its address when it has one.
  bar->iconsDidDisplayWithStartingSlot(0, 2);
  const std::vector<Tag> shown = {
      {"adContentShown", {{"p", "zestrelNetwork"}, {"page", "0"}, {"slot", "0"}, {"caption", "Alpha"}, {"url", ref}}},
      // The second game's address is no web address: it is dropped, and with it the attribute.
      {"adContentShown", {{"p", "zestrelNetwork"}, {"page", "0"}, {"slot", "1"}, {"caption", "Beta"}}},
  };
  EXPECT_EQ(m_tags, shown);

  // A tap on the game without an address does nothing; on the first it follows the link to the store.
  m_tags.clear();
  // Beta has no usable address, so the tap neither sets the busy state nor tags anything.
  bar->buttonPressed(1);
  EXPECT_FALSE(bar->isBusy());
  EXPECT_TRUE(m_tags.empty());
  // Tapping Alpha makes the bar busy, tags the selection and starts the referral walk. The walk
  // stops at the store domain and opens the store address without requesting it.
  bar->buttonPressed(0);
  EXPECT_TRUE(bar->isBusy());
  EXPECT_EQ(tagNames(), std::vector<std::string>{"adContentSelected"});
  ASSERT_TRUE(drainUntil([&] { return !m_opener.opened.empty(); }));
  EXPECT_EQ(m_opener.opened, std::vector<std::string>{"http://127.0.0.2:9/app/7"});
  // While busy, further taps are ignored and add no tag.
  bar->buttonPressed(0);  // busy: ignored
  EXPECT_EQ(m_tags.size(), 1u);
  bar->dismissButtonPressed();
  // Dismissing the bar releases the pause that showMoreGames took.
  EXPECT_EQ(pauseCount(), 0);
}

}  // namespace
}  // namespace zrcrosspromo
