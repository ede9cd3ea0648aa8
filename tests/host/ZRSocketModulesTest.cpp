// LuaSocket's cores from scripts: a TCP conversation with a loopback server, MIME encoding, and the names scripts
// find them under.
#include <gtest/gtest.h>

#include "TestHttpServer.h"
#include "TestSupport.h"

namespace {

TEST(SocketModules, AScriptTalksToALoopbackServerOverTcp) {
  // The server answers every request with status 200 and a body of pong: followed by the requested
  // path.
  zrtest::LoopbackHttpServer server([](const auto& request) {
    return zrtest::LoopbackHttpServer::Reply{200, "pong:" + request.path};
  });
  zrtest::Engine engine("function initEngine() end");
  // Speaks HTTP by hand over the raw TCP core: reads header lines until the empty one or nil, then
  // takes the rest as the body.
  engine.run(R"(
    local tcp = assert(socket.core.tcp())
    tcp:settimeout(5)
    connected = tcp:connect('127.0.0.1', )" + std::to_string(server.port()) + R"()
    tcp:send('GET /ping HTTP/1.1\r\nHost: test\r\n\r\n')
    reply = {}
    repeat
      local line = tcp:receive('*l')
      reply[#reply + 1] = line
    until line == nil or line == ''
    body = tcp:receive('*a')
    tcp:close()
  )");
  // connect gives 1 on success, and the server's status line carries Status as its reason text.
  EXPECT_EQ(engine.eval("connected"), "1");
  EXPECT_EQ(engine.eval("reply[1]"), "HTTP/1.1 200 Status");
  EXPECT_EQ(engine.eval("body"), "pong:/ping");
}

TEST(SocketModules, CoresAreFoundByRequireAndByName) {
  zrtest::Engine engine("function initEngine() end");
  // b64 and unb64 round-trip hello, and qp writes byte 233 as =E9 and the equals sign as =3D; the
  // parentheses keep only qp's first result.
  const std::pair<const char*, const char*> cases[] = {
      {"require('socket.core') == socket.core", "true"},
      {"require('mime.core') == mime.core", "true"},
      {"socket.core._VERSION", "LuaSocket 2.0.2"},
      {"socket.core._DEBUG", "true"},
      {"mime.core.b64('hello')", "aGVsbG8="},
      {"mime.core.unb64('aGVsbG8=')", "hello"},
      {"(mime.core.qp('caf\\233 = ok'))", "caf=E9 =3D ok"},
      {"type(socket.core.select)", "function"},
      {"type(socket.core.udp())", "userdata"},
  };
  for (const auto& [expression, expected] : cases) EXPECT_EQ(engine.eval(expression), expected) << expression;
}

}  // namespace
