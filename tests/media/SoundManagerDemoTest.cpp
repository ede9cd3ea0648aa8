// The demo bundle in the player, with its events file: its sounds part keeps the two managers where the shell
// finds them, the asset manager finds the demo's sound files through project:pathForSound, and the touch of the
// events file takes its sound.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdlib>

#include "Bundle.h"
#include "EventScript.h"
#include "Player.h"
#include "SoundManager.h"
#include "SoundManagerEntryPoints.h"
#include "TestSupport.h"
#include "ZRManagerModules.h"
#include "ZREngineAssetManager.h"

namespace {

TEST(SoundsDemo, TheTouchOfTheEventsFileTakesItsSound) {
  zrtest::TempDir data;
  setenv("XDG_DATA_HOME", data.str().c_str(), 1);
  std::string error;
  auto bundle = zrplayer::inspectBundle(ZR_DEMO_BUNDLE, &error);
  ASSERT_TRUE(bundle) << error;
  zrplayer::EventScript events;
  ASSERT_TRUE(events.load(std::string(ZR_DEMO_BUNDLE) + "/demo.events", &error)) << error;
  zrplayer::PlayerOptions options;
  options.bundle = bundle->path;
  options.headless = true;
  options.device.scale = 1;  // the pixels do not matter here: a quarter of them draw faster
  options.frames = 340;  // the events file touches at frame 330, 30 frames after the start-up screen
  zrtest::LogCapture log;
  auto player = std::make_unique<zrplayer::Player>(options, *bundle, events);
  ASSERT_TRUE(player->start(&error)) << error;
  const bool stop = false;
  EXPECT_EQ(player->run(&stop), 340);

  lua_State* L = player->state()->luaState;
  ASSERT_NE(SoundManager_FromLuaState(L), nullptr);
  lua_getglobal(L, "sharedAssetManager");
  ZREngineAssetManager* assets = ZRAssetManagerFromLua(L, lua_gettop(L));
  lua_pop(L, 1);
  ASSERT_NE(assets, nullptr);
  EXPECT_EQ(assets->soundNames(), (std::vector<std::string>{"beep.ogg", "clack.wav", "click.caf"}));
  for (const char* name : {"beep", "click", "clack"}) {
    std::shared_ptr<SGSound> sound = assets->soundForName(name);
    ASSERT_TRUE(sound) << name;
    EXPECT_EQ(sound->bufferCount(), 1) << name;
  }
  ASSERT_EQ(luaL_dostring(L, "local sounds = package.loaded['demo.sounds'] return sounds.touches, sounds.last"), 0);
  EXPECT_EQ(lua_tointeger(L, -2), 1);
  EXPECT_STREQ(lua_tostring(L, -1), "beep");
  lua_settop(L, 0);
  EXPECT_FALSE(log.contains("Lua Error")) << log.text();
  player.reset();  // shutdown deletes both managers
}

}  // namespace
