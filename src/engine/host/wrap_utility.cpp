// The script library `utility`: the documents directory and an object's address as text.
#include <cstdio>

#include "ZRHostFacts.h"
#include "ZRHostLibraries.h"
#include "ZRLuaBind.h"

namespace {

int getDocumentsDirectory(lua_State* L) {
  lua_pushstring(L, iosGetDocumentsDirectory());
  return 1;
}

// The first argument's address in the platform's "%p" form; values without one give the null pointer's text.
int objectToPointer(lua_State* L) {
  const void* address = lua_gettop(L) >= 1 ? lua_topointer(L, 1) : nullptr;
  char text[32];
  snprintf(text, sizeof text, "%p", address);
  lua_pushstring(L, text);
  return 1;
}

}  // namespace

const luaL_Reg kZRUtilityFunctions[] = {
    {"getDocumentsDirectory", getDocumentsDirectory},
    {"objectToPointer", objectToPointer},
    {nullptr, nullptr},
};
