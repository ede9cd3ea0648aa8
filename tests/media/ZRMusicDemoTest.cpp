// The demo bundle end to end in the player: its music plays, pauses while the game is away, and the document it
// is pointed at is fetched from a server started here on loopback.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "Bundle.h"
#include "EventScript.h"
#include "Player.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "ZRHostHelpers.h"
#include "ZRMainQueue.h"

namespace {

// A value of the demo's music part, as text.
std::string musicField(ZR_State* state, const std::string& expression) {
  lua_State* L = state->luaState;
  std::string chunk = "local music = package.loaded['demo.music'] return tostring(" + expression + ")";
  std::string value = luaL_dostring(L, chunk.c_str()) == 0 ? lua_tostring(L, -1) : "error";
  lua_settop(L, 0);
  return value;
}

class MusicDemo : public testing::Test {
 protected:
  void SetUp() override { setenv("XDG_DATA_HOME", data.str().c_str(), 1); }
  void TearDown() override { unsetenv("ZR_DEMO_URL"); }

  // Starts the demo in a player that plays one frame per run.
  std::unique_ptr<zrplayer::Player> startDemo() {
    std::string error;
    auto bundle = zrplayer::inspectBundle(ZR_DEMO_BUNDLE, &error);
    EXPECT_TRUE(bundle) << error;
    if (!bundle) return nullptr;
    zrplayer::PlayerOptions options;
    options.bundle = bundle->path;
    options.headless = true;
    options.device.scale = 1;  // the pixels do not matter here: a quarter of them draw faster
    options.frames = 1;
    auto player = std::make_unique<zrplayer::Player>(options, *bundle, zrplayer::EventScript());
    EXPECT_TRUE(player->start(&error)) << error;
    // One frame a run: through the start-up screen until the game has started.
    for (int frame = 0; frame < 1000 && !player->delegate()->gameStarted(); ++frame) player->run(&stop);
    EXPECT_TRUE(player->delegate()->gameStarted());
    return player;
  }

  zrtest::TempDir data;
  const bool stop = false;
};

TEST_F(MusicDemo, PlaysItsMusicAndFetchesTheDocumentItIsGiven) {
  zrtest::LoopbackHttpServer server([](const auto& request) {
    return zrtest::LoopbackHttpServer::Reply{200, "Welcome to the demo: " + request.path};
  });
  setenv("ZR_DEMO_URL", server.url("/welcome.txt").c_str(), 1);
  auto player = startDemo();
  ASSERT_TRUE(player);
  EXPECT_TRUE(IsAACFilePlaying());
  EXPECT_EQ(musicField(player->state(), "music.playing"), "1");

  auto start = std::chrono::steady_clock::now();
  while (musicField(player->state(), "music.fetched") == "nil" &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    player->run(&stop);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(musicField(player->state(), "music.fetched.status"), "200");
  EXPECT_EQ(musicField(player->state(), "music.fetched.body"), "Welcome to the demo: /welcome.txt");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].method, "GET");

  // Away and back: the music pauses and goes on.
  ZR_RaiseExternalEvent(player->state(), "AppHibernateStart", nullptr, 0);
  EXPECT_FALSE(IsAACFilePlaying());
  ZR_RaiseExternalEvent(player->state(), "AppHibernateResume", nullptr, 0);
  EXPECT_TRUE(IsAACFilePlaying());
  player.reset();
  EXPECT_FALSE(IsAACFilePlaying());
}

TEST_F(MusicDemo, WithoutADocumentToFetchItOnlyPlaysItsMusic) {
  unsetenv("ZR_DEMO_URL");
  auto player = startDemo();
  ASSERT_TRUE(player);
  for (int frame = 0; frame < 30; ++frame) player->run(&stop);
  EXPECT_EQ(musicField(player->state(), "music.fetched"), "nil");
  EXPECT_TRUE(IsAACFilePlaying());
}

TEST_F(MusicDemo, TheClockAndDelayedWorkFollowThePlayersFrames) {
  auto player = startDemo();
  ASSERT_TRUE(player);
  double before = ZRGetSystemTime();
  int ranAtFrame = -1, frame = 0;
  zrplatform::mainQueue().postAfter(0.24, [&] { ranAtFrame = frame; });  // due between frames 14 and 15
  for (frame = 1; frame <= 30; ++frame) player->run(&stop);  // half a second at 60 frames a second
  EXPECT_NEAR(ZRGetSystemTime() - before, 0.5, 1e-3);
  EXPECT_EQ(ranAtFrame, 15);
}

}  // namespace
