// The player reports to the metrics collector its bundle names: a session opened at launch and closed at exit
// reach a loopback collector, gzipped, before the process ends.
#include <gtest/gtest.h>
#include <zlib.h>

#include "PlayerRun.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

namespace {

// Window bits 31 (15 plus 16) make zlib expect a gzip header. A single Z_FINISH call inflates into
// 1 MiB, so a larger or malformed body gives an empty string.
std::string gunzip(const std::string& bytes) {
  z_stream stream{};
  inflateInit2(&stream, 31);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  std::string out(1 << 20, '\0');
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return result == Z_STREAM_END ? out : "";
}

TEST(PlayerTelemetry, ASessionFromLaunchToExitReachesTheCollector) {
  // The collector answers 200 with an empty body to every request and keeps each one for
  // requests().
  zrtest::LoopbackHttpServer collector([](const zrtest::LoopbackHttpServer::Request&) {
    return zrtest::LoopbackHttpServer::Reply{200, "", 0, ""};
  });
  zrtest::TempDir bundle, home;
  // ZRUserID 12 and ZRAppID 34 are what the check below expects to see joined as "12-34".
  bundle.write("Info.plist",
               "<plist><dict><key>CFBundleIdentifier</key><string>t.metrics</string>"
               "<key>ZRUserID</key><integer>12</integer><key>ZRAppID</key><string>34</string>"
               "<key>ZRMetricsCollectorURL</key><string>" +
                   collector.url("/collect") + "</string></dict></plist>");
  bundle.write("engine.lua", "function update(dt) end");
  bundle.write("game.gameproj", "");
  // At the default 60 fps the start-up screen lasts 300 frames, so 303 frames let the game itself
  // run briefly before exit.
  PlayerResult run = runPlayer("--device 160x240@1 --frames 303 " + bundle.str(), home.str());
  ASSERT_EQ(run.status, 0) << run.output;

  std::string sent;
  // The bodies are concatenated first, so each search below passes whichever request carried the
  // record.
  for (const auto& request : collector.requests()) sent += gunzip(request.body) + "\n";
  EXPECT_NE(sent.find(R"({"seq":1,)"), std::string::npos) << sent;
  EXPECT_NE(sent.find(R"("au":"12-34")"), std::string::npos) << sent;
  EXPECT_NE(sent.find(R"({"dt":"s",)"), std::string::npos) << sent;
  EXPECT_NE(sent.find(R"({"dt":"c",)"), std::string::npos) << sent;
}

}  // namespace
