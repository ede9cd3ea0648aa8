/*
 * Checks the engine's readers of the loaded game against kGameScript, whose loadProject builds a
 * global game whose shape depends on the path. The cases show fields read through __index, zeros
 * for a broken or raising game, readiness only once a game is loaded, and resolution independence
 * read from inside a script call.
 */
#include <gtest/gtest.h>
#include <lua.hpp>

#include "TestSupport.h"
#include "ZREngine.h"

using zrtest::Engine;

namespace {

// Any path other than "broken" or "throwing" gives the readable game; "broken" makes attributes a
// number, and "throwing" makes every field lookup raise.
const char* kGameScript = R"(
  function initEngine() end
  function loadProject(path)
    local size = { width = { _value = 320 }, height = { _value = 480.9 } }
    local base = { attributes = { displaySize = size, playerType = { _value = 2 } } }
    -- fields reached through a prototype, as the engine's own objects are
    game = setmetatable({ resolutionIndependence = 1 }, { __index = base })
    if path == "broken" then game = { attributes = 5 } end
    if path == "throwing" then
      game = setmetatable({}, { __index = function() error("no field", 0) end })
    end
  end
)";

}  // namespace

TEST(Readers, DisplaySizeAndPlayerType) {
  struct Case {
    const char* project;
    int32_t width, height, playerType;
  } cases[] = {
      {nullptr, 0, 0, -1},         // no game yet
      {"game", 320, 480, 2},       // through __index
      {"broken", 0, 0, 0},         // a link that is no table
      {"throwing", 0, 0, 0},       // an __index that raises: nothing escapes
  };
  for (const auto& c : cases) {
    Engine engine(kGameScript);
    if (c.project) ZR_LoadGame(engine.state(), c.project);
    // Both start at -5, so the zeros expected without a game show the reader wrote them; the
    // height of 480.9 comes back as 480.
    int32_t width = -5, height = -5;
    ZR_GetIntendedDisplaySize(engine.state(), &width, &height);
    EXPECT_EQ(width, c.width) << (c.project ? c.project : "none");
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(ZR_JoystickGetPlayerType(engine.state()), c.playerType);
    // Every reader leaves the Lua stack empty, even when __index raised.
    EXPECT_EQ(lua_gettop(engine.L()), 0);
  }
}

TEST(Readers, GameReadiness) {
  Engine engine(kGameScript);
  EXPECT_FALSE(ZR_isGameReady(engine.state()));
  ZR_LoadGame(engine.state(), "game");
  EXPECT_TRUE(ZR_isGameReady(engine.state()));
}

namespace {

int readResolution(lua_State* L) {
  lua_pushinteger(L, ZR_GetResolutionIndependenceLua(L));
  return 1;
}

}  // namespace

TEST(Readers, ResolutionIndependenceFromInsideAScriptCall) {
  Engine engine(kGameScript);
  lua_register(engine.L(), "readResolution", readResolution);
  EXPECT_EQ(engine.eval("readResolution()"), "0");  // before any game: 0, no error
  ZR_LoadGame(engine.state(), "game");
  EXPECT_EQ(engine.eval("readResolution()"), "1");
  ZR_LoadGame(engine.state(), "throwing");
  // Indexing a real game still runs its metamethods, and their errors reach the script call under way.
  EXPECT_EQ(engine.eval("select(2, pcall(readResolution))"), "no field");
}
