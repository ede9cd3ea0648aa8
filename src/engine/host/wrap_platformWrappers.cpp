// The `platformWrappers` library: time, music, the clock and the debug log. Arguments are read from the top.
#include <lua.hpp>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ZRHostHelpers.h"
#include "ZRLog.h"
#include "ZRLuaBind.h"
#include "ZRModules.h"

namespace {

using namespace zr::lua;

int getSystemTime(lua_State* L) {
  lua_pushnumber(L, ZRGetSystemTime());
  return 1;
}

int playMusic(lua_State* L) {
  lua_Integer loop = integerArg(L, 1);
  ZRPlayAACFile(textArg(L, 2), loop != 0);
  return 0;
}

int pauseMusic(lua_State*) {
  ZRPauseAACFile();
  return 0;
}

int stopMusic(lua_State*) {
  ZRStopAACFile();
  return 0;
}

int setMusicVolume(lua_State* L) {
  SetAACFileVolume(static_cast<float>(numberArg(L, 1)));
  return 0;
}

int isMusicPlaying(lua_State* L) {
  lua_pushinteger(L, IsAACFilePlaying() ? 1 : 0);
  return 1;
}

// Fills the table given last (a new one when the last argument is missing or no table) at the keys 0 to 6.
int getClockTime(lua_State* L) {
  int given = argIndex(L, 1);
  if (given && lua_istable(L, given))
    lua_pushvalue(L, given);
  else
    lua_createtable(L, 7, 0);
  uint32_t components[7];
  ZRGetClockTime(components);
  for (int i = 0; i < 7; ++i) {
    lua_pushinteger(L, components[i]);
    lua_rawseti(L, -2, i);
  }
  return 1;
}

int logDebugStatement(lua_State* L) {
  ZRLogDebugStatement(textArg(L, 1));
  return 0;
}

bool debuggerAttached() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("TracerPid:", 0) == 0) return strtol(line.c_str() + 10, nullptr, 10) != 0;
  return false;
}

// Without a debugger the trap would end the process, so it is only raised when one is attached.
int debugBreak(lua_State*) {
  if (debuggerAttached())
    raise(SIGTRAP);
  else
    LOGD("platformWrappers", "__debugbreak: no debugger attached");
  return 0;
}

const luaL_Reg kPlatformWrappers[] = {
    {"getSystemTime", getSystemTime},
    {"playMusic", playMusic},
    {"pauseMusic", pauseMusic},
    {"stopMusic", stopMusic},
    {"setMusicVolume", setMusicVolume},
    {"isMusicPlaying", isMusicPlaying},
    {"getClockTime", getClockTime},
    {"logDebugStatement", logDebugStatement},
    {"__debugbreak", debugBreak},
    {nullptr, nullptr},
};

}  // namespace

int luaopen_platformWrappers(lua_State* L) {
  luaL_register(L, "platformWrappers", kPlatformWrappers);
  return 1;
}
