// `system.core` from scripts: the documents directory, path joining, and HTTP requests against a loopback server
// whose responses the scripts poll between frames.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <chrono>
#include <memory>
#include <thread>

#include "TestHttpServer.h"
#include "TestSupport.h"
#include "ZRMainQueue.h"
#include "ZRModules.h"

namespace {

using zrtest::Engine;
using zrtest::LoopbackHttpServer;

const char* const kQuietEngine = "function initEngine() end";

// Each response a script takes goes into `got` as {ok, status, body, callback}.
const char* const kPollingEngine = R"(
function initEngine() end
got = {}
function takeAll()
  while true do
    local ok, status, body, callback = system.core.getHttpResponse()
    if not ok then return #got end
    got[#got + 1] = { ok = ok, status = status, body = body, callback = callback }
  end
end
)";

// The length is given explicitly because the literal holds a NUL byte; without it std::string
// would stop at the first "\0" and keep only "a".
const std::string kBinaryBody("a\0b\xff\xfe h\xc3\xa9llo \xe2\x9c\x93", 17);

// Paths with no route of their own reply 200 with the path itself as the body, so "/ok" yields
// "/ok" and "/n/7" yields "/n/7". The /slow reply carries 0.5 as its third value, and the ordering
// tests rely on that to let /fast finish first.
LoopbackHttpServer::Reply route(const LoopbackHttpServer::Request& request) {
  if (request.path == "/binary") return {200, kBinaryBody};
  if (request.path == "/echo") return {201, request.method + ":" + request.body};
  if (request.path == "/slow") return {200, "slow", 0.5};
  if (request.path == "/missing") return {404, "gone"};
  return {200, request.path};
}

// Drains the main queue until the script holds `count` responses.
bool takeResponses(Engine& engine, int count, double timeout = 20.0) {
  // takeAll runs each time the predicate is checked, moving any response the queue has delivered
  // into got; a timeout returns false, which callers ASSERT.
  return zrplatform::mainQueue().drainUntil([&] { return engine.number("takeAll()") >= count; }, timeout);
}

// The body of the script's i-th response, every byte of it.
std::string bodyOf(Engine& engine, int i) {
  // The body is read through the stack, not through eval, so that embedded NULs and high bytes
  // survive: lua_tolstring reports the full length.
  lua_State* L = engine.L();
  int top = lua_gettop(L);
  engine.run("probe = got[" + std::to_string(i) + "].body");
  lua_getglobal(L, "probe");
  size_t length = 0;
  const char* body = lua_tolstring(L, -1, &length);
  std::string text = body ? std::string(body, length) : "(not text)";
  // The stack top is restored so that reading a body leaves the state balanced for the next check.
  lua_settop(L, top);
  return text;
}

// Each registry key is counted by walking with lua_next; popping only the value keeps the key on
// the stack for the next step. The total is compared across rounds and never read as an absolute
// number.
int registryEntries(lua_State* L) {
  int count = 0;
  lua_pushnil(L);
  while (lua_next(L, LUA_REGISTRYINDEX)) {
    ++count;
    lua_pop(L, 1);
  }
  return count;
}

TEST(SystemCoreHttp, EachRequestYieldsOneResponseWithItsCallbackValue) {
  LoopbackHttpServer server(route);
  Engine engine(kPollingEngine);
  // The URL names a port with nothing listening, so the connection is refused.
  const std::string refused = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/x";
  struct Case {
    std::string arguments;  // of sendHttpRequest, the callback value last
    int status;
    std::string body;
  };
  // Every failure, whether refused, a file: URL, text that is no URL or a nil URL, still yields ok
  // true, status 999 and an empty body. A nil method and a nil body are sent as a GET with an
  // empty body, which /echo returns as "GET:".
  const Case cases[] = {
      {"'" + server.url("/ok") + "', 'GET', '', cb", 200, "/ok"},
      {"'" + server.url("/echo") + "', 'POST', 'a=1', cb", 201, "POST:a=1"},
      {"'" + server.url("/echo") + "', nil, nil, cb", 201, "GET:"},
      {"'" + server.url("/missing") + "', 'GET', '', cb", 404, "gone"},
      {"'" + server.url("/binary") + "', 'GET', '', cb", 200, kBinaryBody},
      {"'" + refused + "', 'GET', '', cb", 999, ""},
      {"'file:///etc/passwd', 'GET', '', cb", 999, ""},
      {"'not a url', 'GET', '', cb", 999, ""},
      {"nil, nil, nil, cb", 999, ""},
  };
  for (const auto& c : cases) {
    // got is cleared and cb is a new table in each round, so rawequal below shows that the very
    // table passed in comes back.
    engine.run("got = {}; cb = { tag = 'x' }; system.core.sendHttpRequest(" + c.arguments + ")");
    ASSERT_TRUE(takeResponses(engine, 1)) << c.arguments;
    // The predicate is never true, so this just runs the main queue for 0.02 seconds.
    zrplatform::mainQueue().drainUntil([] { return false; }, 0.02);  // a second response would show here
    EXPECT_EQ(engine.number("takeAll()"), 1) << c.arguments;
    EXPECT_EQ(engine.eval("got[1].ok"), "true") << c.arguments;
    EXPECT_EQ(engine.number("got[1].status"), c.status) << c.arguments;
    EXPECT_EQ(bodyOf(engine, 1), c.body) << c.arguments;
    EXPECT_EQ(engine.eval("rawequal(got[1].callback, cb)"), "true") << c.arguments;
  }
}

// With nothing pending the four results are false, 0, "" and the number 0; the callback slot is 0,
// not nil.
TEST(SystemCoreHttp, NothingWaitingAnswersFalseZeroEmptyZero) {
  Engine engine(kQuietEngine);
  engine.run("ok, status, body, callback = system.core.getHttpResponse()");
  EXPECT_EQ(engine.eval("ok"), "false");
  EXPECT_EQ(engine.eval("type(status) .. status"), "number0");
  EXPECT_EQ(engine.eval("type(body) .. '[' .. body .. ']'"), "string[]");
  EXPECT_EQ(engine.eval("type(callback) .. callback"), "number0");
}

TEST(SystemCoreHttp, ResponsesArriveBetweenFramesInTheOrderTheyCompleted) {
  LoopbackHttpServer server(route);
  Engine engine(kPollingEngine);
  engine.run("system.core.sendHttpRequest('" + server.url("/slow") + "', 'GET', '', 'slow')");
  engine.run("system.core.sendHttpRequest('" + server.url("/fast") + "', 'GET', '', 'fast')");
  // However soon the answers come, scripts see them only once the main queue has run between frames.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The test waits until the server has received both requests, then 50 ms more, so the replies
  // have had time to come back.
  while (server.requests().size() < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Even so, nothing is visible yet: responses reach the script only when the main queue is
  // drained.
  EXPECT_EQ(engine.number("takeAll()"), 0);
  ASSERT_TRUE(takeResponses(engine, 2));
  EXPECT_EQ(engine.eval("got[1].callback .. ',' .. got[2].callback"), "fast,slow");
}

// Each of the 200 bodies must match the i of its own callback table, so responses cannot have been
// handed to the wrong request.
TEST(SystemCoreHttp, ManyRequestsInFlightAllAnswerAndReleaseTheirCallbacks) {
  LoopbackHttpServer server(route);
  Engine engine(kPollingEngine);
  constexpr int kRequests = 200;
  const std::string send = "for i = 1, " + std::to_string(kRequests) +
                           " do system.core.sendHttpRequest('" + server.url("/n/") +
                           "' .. i, 'GET', '', { i = i }) end";
  engine.run(send);
  ASSERT_TRUE(takeResponses(engine, kRequests));
  engine.run(R"(
    mismatched = 0
    for _, r in ipairs(got) do
      if r.status ~= 200 or r.body ~= '/n/' .. r.callback.i then mismatched = mismatched + 1 end
    end
    got = {})");
  EXPECT_EQ(engine.number("mismatched"), 0);
  // A full collection runs before each count so that uncollected garbage does not skew it. The
  // baseline comes after a first round, so anything created once at start-up is already counted. A
  // second round must return to the same number, so each request's hold on its callback is dropped
  // once its response is taken.
  lua_gc(engine.L(), LUA_GCCOLLECT, 0);
  int entries = registryEntries(engine.L());
  engine.run(send);
  ASSERT_TRUE(takeResponses(engine, kRequests));
  engine.run("got = {}");
  lua_gc(engine.L(), LUA_GCCOLLECT, 0);
  EXPECT_EQ(registryEntries(engine.L()), entries);
}

TEST(SystemCoreHttp, AResponseBelongsToTheStateThatAskedForIt) {
  LoopbackHttpServer server(route);
  // The asking engine is held in a unique_ptr so that it can be destroyed partway through the
  // test.
  auto asking = std::make_unique<Engine>(kPollingEngine);
  Engine other(kPollingEngine);
  asking->run("system.core.sendHttpRequest('" + server.url("/mine") + "', 'GET', '', 'mine')");
  // The queue is drained until the server has the request, then for 0.1 seconds more, so the
  // response has been delivered before other polls.
  zrplatform::mainQueue().drainUntil([&] { return !server.requests().empty(); }, 10.0);
  zrplatform::mainQueue().drainUntil([] { return false; }, 0.1);
  EXPECT_EQ(other.number("takeAll()"), 0);
  ASSERT_TRUE(takeResponses(*asking, 1));
  EXPECT_EQ(asking->eval("got[1].callback"), "mine");

  // A state closed with a request in flight, or with a response waiting, leaves nothing behind for others.
  asking->run("system.core.sendHttpRequest('" + server.url("/slow") + "', 'GET', '', 'late')");
  asking->run("system.core.sendHttpRequest('" + server.url("/fast") + "', 'GET', '', 'waiting')");
  // At three requests the server has seen mine, slow and fast, so one reply is still pending and
  // the other may already be waiting.
  zrplatform::mainQueue().drainUntil([&] { return server.requests().size() >= 3; }, 10.0);
  asking.reset();
  // The later state is created only after the asking state has closed, so anything still addressed
  // to the closed state would show up here.
  Engine later(kPollingEngine);
  // 0.8 seconds outlasts the 0.5 held by the /slow reply.
  zrplatform::mainQueue().drainUntil([] { return false; }, 0.8);  // the slow answer comes in meanwhile
  EXPECT_EQ(other.number("takeAll()"), 0);
  EXPECT_EQ(later.number("takeAll()"), 0);
}

TEST(SystemCore, DocumentsDirectoryIsTheSaveDirectoryUpToItsLastSlash) {
  Engine engine(kQuietEngine);
  EXPECT_EQ(engine.eval("system.core.getDocumentsDirectory()"), engine.saveDir());
  // The result is the save directory cut after its last slash: "/docs/x" gives "/docs/", a name
  // with no slash gives "/", and a null directory gives "".
  const std::pair<const char*, const char*> cases[] = {
      {"/docs/", "/docs/"}, {"/docs/x", "/docs/"}, {"name", "/"}, {nullptr, ""},
  };
  for (const auto& [saveDir, expected] : cases) {
    // The engine is built with false so that system.core can be registered here by hand with each
    // save directory.
    Engine other(kQuietEngine, false);
    luaregister_system_core(other.L(), saveDir);
    EXPECT_EQ(other.eval("system.core.getDocumentsDirectory()"), expected) << (saveDir ? saveDir : "null");
    // Hand registration must also set package.loaded['system.core'].
    EXPECT_EQ(other.eval("package.loaded['system.core'] == system.core"), "true");
  }
}

TEST(SystemCore, PathForFileJoinsWithOneSeparator) {
  Engine engine(kQuietEngine);
  // Names and directories are joined with exactly one slash: a trailing slash on the name is
  // dropped, and doubled slashes collapse, so 'x//y' in '/d//' becomes "/d/x/y". An empty
  // directory yields the name alone, a nil name yields the directory, a nil or non-string
  // directory yields nothing, and a lone argument comes back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"'a.txt', '/d/'", "/d/a.txt"}, {"'/a.txt', '/d'", "/d/a.txt"}, {"'sub/', '/d'", "/d/sub"},
      {"'a.txt', ''", "a.txt"},       {"'x//y', '/d//'", "/d/x/y"},   {"'a', '/'", "/a"},
      {"nil, '/d/'", "/d/"},          {"'a.txt', nil", "nil"},        {"'a.txt', {}", "nil"},
      {"'/d'", "/d"},
  };
  for (const auto& [arguments, expected] : cases)
    EXPECT_EQ(engine.eval(std::string("(system.core.pathForFile(") + arguments + "))"), expected) << arguments;
  // With a nil directory the call returns no values at all, not even nil.
  EXPECT_EQ(engine.eval("select('#', system.core.pathForFile('a', nil))"), "0");
}

}  // namespace
