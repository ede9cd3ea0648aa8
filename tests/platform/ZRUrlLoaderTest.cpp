// URL loading against a loopback server: methods and bodies as asked, redirects followed within http and https,
// and exactly one completion, on the main queue, for every request; bodies bounded, decoded only when asked for.
#include <gtest/gtest.h>
#include <zlib.h>

#include <thread>

#include "TestHttpServer.h"
#include "ZRMainQueue.h"
#include "ZRUrlLoader.h"

namespace {

using zrplatform::UrlRequest;
using zrplatform::UrlResponse;
using zrtest::LoopbackHttpServer;

// The bytes as one gzip stream.
std::string gzipped(const std::string& bytes) {
  z_stream stream{};
  // windowBits 31 is 15 plus 16, which makes zlib write a gzip header and trailer rather than a
  // zlib one.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
  // deflateBound plus some slack leaves room for the whole stream, so the single deflate call with
  // Z_FINISH below can finish it; the string is then cut to total_out.
  std::string out(deflateBound(&stream, bytes.size()) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// A megabyte of the character '0', which gzip shrinks to a small body: its decoded size, not the
// size sent, is what the 512 KiB bound below catches.
const std::string kMegabyteOfZeros(1 << 20, '0');

// Answers by path: /echo sends back the method, a space and the request body, so a case sees that
// both arrived; /moved redirects to /echo and /to-file to a file URL; any other path answers ok.
LoopbackHttpServer::Reply route(const LoopbackHttpServer::Request& request) {
  if (request.path == "/64k") return {200, std::string(64 << 10, 'x'), 0, ""};
  if (request.path == "/gzip") return {200, gzipped(kMegabyteOfZeros), 0, "", {"Content-Encoding: gzip"}};
  if (request.path == "/bad-gzip") return {200, "not gzip at all", 0, "", {"Content-Encoding: gzip"}};
  if (request.path == "/echo") return {200, request.method + " " + request.body, 0, ""};
  if (request.path == "/moved") return {302, "", 0, "/echo"};
  if (request.path == "/to-file") return {302, "", 0, "file:///etc/hostname"};
  if (request.path == "/missing") return {404, "not here", 0, ""};
  return {200, "ok", 0, ""};
}

// Loads one URL and drains the main queue until its completion has run; counts completions.
struct Outcome {
  int completions = 0;
  // Stays true only while every completion has run on the thread that called load.
  bool onMainThread = true;
  UrlResponse response;
};

Outcome load(UrlRequest request) {
  // Shared with the callback, so a completion arriving after load returned would still write to
  // live memory.
  auto outcome = std::make_shared<Outcome>();
  const auto main = std::this_thread::get_id();
  zrplatform::loadUrl(std::move(request), [outcome, main](UrlResponse response) {
    ++outcome->completions;
    outcome->onMainThread = outcome->onMainThread && std::this_thread::get_id() == main;
    outcome->response = std::move(response);
  });
  // Drains the main queue until the first completion has run or the limit passes.
  zrplatform::mainQueue().drainUntil([&] { return outcome->completions > 0; }, 20.0);
  zrplatform::mainQueue().drainUntil([] { return false; }, 0.05);  // a second completion would show here
  return *outcome;
}

TEST(ZRUrlLoader, AnswersEachRequestOnceOnTheMainQueue) {
  LoopbackHttpServer server(route);
  struct Case {
    const char* name;
    UrlRequest request;
    bool received;
    long status;
    std::string body;
  };
  // A port that nothing listens on, so a connection to this URL is refused.
  const std::string closed = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/";
  // A HEAD to /echo gets an empty body, the followed redirect keeps GET, and each failing case
  // expects received false, status 0 and no body.
  const Case cases[] = {
      {"GET", {server.url("/echo"), "GET", ""}, true, 200, "GET "},
      {"no method is GET", {server.url("/echo"), "", ""}, true, 200, "GET "},
      {"POST body", {server.url("/echo"), "POST", "a=1&b=2"}, true, 200, "POST a=1&b=2"},
      {"PUT body", {server.url("/echo"), "PUT", "put"}, true, 200, "PUT put"},
      {"GET carries its body", {server.url("/echo"), "GET", "g"}, true, 200, "GET g"},
      {"DELETE", {server.url("/echo"), "DELETE", ""}, true, 200, "DELETE "},
      {"HEAD has no body", {server.url("/echo"), "HEAD", ""}, true, 200, ""},
      {"error status keeps its body", {server.url("/missing"), "GET", ""}, true, 404, "not here"},
      {"redirect followed", {server.url("/moved"), "GET", ""}, true, 200, "GET "},
      {"redirect to another scheme refused", {server.url("/to-file"), "GET", ""}, false, 0, ""},
      {"refused connection", {closed, "GET", ""}, false, 0, ""},
      {"file scheme", {"file:///etc/hostname", "GET", ""}, false, 0, ""},
      {"other scheme", {"gopher://127.0.0.1/", "GET", ""}, false, 0, ""},
      {"not a URL", {"::not a url::", "GET", ""}, false, 0, ""},
      {"empty URL", {"", "GET", ""}, false, 0, ""},
      {"NUL inside the URL", {server.url("/echo") + std::string("\0/x", 3), "GET", ""}, false, 0, ""},
      {"method that is no token", {server.url("/echo"), "GET /x HTTP/1.1\r\nX:", ""}, false, 0, ""},
  };
  for (const auto& c : cases) {
    Outcome outcome = load(c.request);
    EXPECT_EQ(outcome.completions, 1) << c.name;
    EXPECT_TRUE(outcome.onMainThread) << c.name;
    EXPECT_EQ(outcome.response.received, c.received) << c.name;
    EXPECT_EQ(outcome.response.status, c.status) << c.name;
    EXPECT_EQ(outcome.response.body, c.body) << c.name;
  }
  // No request the server saw, those with bodies included, carried an Expect header.
  for (const auto& request : server.requests()) EXPECT_EQ(request.headers.count("expect"), 0u) << request.path;
}

TEST(ZRUrlLoader, SendsHeadersAndCanLeaveRedirectsUnfollowed) {
  LoopbackHttpServer server(route);
  UrlRequest withHeaders{server.url("/echo"), "POST", "x"};
  withHeaders.headers = {"Content-Type: application/x-gzip", "X-Batch: 7"};
  Outcome sent = load(withHeaders);
  ASSERT_TRUE(sent.response.received);
  ASSERT_EQ(server.requests().size(), 1u);
  // Header names are looked up lowercased in the server's record.
  EXPECT_EQ(server.requests()[0].headers.at("content-type"), "application/x-gzip");
  EXPECT_EQ(server.requests()[0].headers.at("x-batch"), "7");

  // Values with CR LF, a bare LF or a NUL could end the header early; each must fail without
  // reaching the server, which the count of one below checks.
  const std::string smuggledHeaders[] = {"X-A: 1\r\nX-B: 2", "X-A: 1\n", std::string("X-A: 1\0X", 8)};
  for (const auto& smuggled : smuggledHeaders) {
    UrlRequest bad{server.url("/echo"), "GET", ""};
    bad.headers = {smuggled};
    Outcome refused = load(bad);
    EXPECT_EQ(refused.completions, 1);
    EXPECT_FALSE(refused.response.received);
  }
  EXPECT_EQ(server.requests().size(), 1u);

  UrlRequest unfollowed{server.url("/moved"), "POST", "x"};
  // With redirects left unfollowed, the 302 itself is the answer.
  unfollowed.followRedirects = false;
  Outcome redirected = load(unfollowed);
  EXPECT_TRUE(redirected.response.received);
  EXPECT_EQ(redirected.response.status, 302);
}

TEST(ZRUrlLoader, KeepsABodyWithinItsBoundAndDecodesOnlyWhenAsked) {
  LoopbackHttpServer server(route);
  struct Case {
    const char* name;
    const char* path;
    size_t maxBodyBytes;
    bool acceptCompressed;
    bool discardBody;
    bool received;
    std::string body;
  };
  const std::string compressed = gzipped(kMegabyteOfZeros);
  // maxBodyBytes is inclusive: the 65,536-byte reply passes at 64 << 10 and fails at one byte
  // less; the 1 MiB decoded gzip passes under 2 MiB but not under 512 KiB; a discarded body is
  // neither bounded nor decoded.
  const Case cases[] = {
      {"announced length at the bound", "/64k", 64 << 10, false, false, true, std::string(64 << 10, 'x')},
      {"announced length over the bound", "/64k", (64 << 10) - 1, false, false, false, ""},
      {"decoded when asked", "/gzip", 2 << 20, true, false, true, kMegabyteOfZeros},
      {"decoded bytes over the bound", "/gzip", 512 << 10, true, false, false, ""},
      {"left encoded unless asked", "/gzip", 2 << 20, false, false, true, compressed},
      {"dropped whatever its size", "/64k", 16, false, true, true, ""},
      {"dropped, never decoded", "/bad-gzip", 16, false, true, true, ""},
  };
  for (const auto& c : cases) {
    UrlRequest request{server.url(c.path), "GET", ""};
    request.maxBodyBytes = c.maxBodyBytes;
    request.acceptCompressed = c.acceptCompressed;
    request.discardBody = c.discardBody;
    Outcome outcome = load(request);
    EXPECT_EQ(outcome.completions, 1) << c.name;
    EXPECT_EQ(outcome.response.received, c.received) << c.name;
    // In these cases a body over its bound is the only failure, so tooLarge is exactly the
    // negation of received.
    EXPECT_EQ(outcome.response.tooLarge, !c.received) << c.name;
    EXPECT_EQ(outcome.response.status, c.received ? 200 : 0) << c.name;
    // Compared with == so that a failure prints the size rather than a megabyte of body.
    EXPECT_TRUE(outcome.response.body == c.body) << c.name << ": " << outcome.response.body.size() << " bytes";
    const auto asked = server.requests().back().headers;
    // Accept-Encoding is sent only when compressed bodies are accepted.
    EXPECT_EQ(asked.count("accept-encoding"), c.acceptCompressed ? 1u : 0u) << c.name;
  }
}

}  // namespace
