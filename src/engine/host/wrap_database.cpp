// The script library `database` over the state's ZRDatabase.
#include <lua.hpp>

#include <string>

#include "ZRDatabase.h"
#include "ZRLuaBind.h"

namespace {

const char* const kHandleMetatable = "ZRDatabase";

ZRDatabase* upvalueDatabase(lua_State* L) {
  return zr::lua::toObject<ZRDatabase>(L, lua_upvalueindex(1), kHandleMetatable);
}

// The value argument as the store keeps it: its text, "true"/"false" for a boolean, nothing (NULL) otherwise.
std::optional<std::string_view> storedText(lua_State* L, int index) {
  size_t length = 0;
  if (const char* text = zr::lua::toText(L, index, &length)) return std::string_view(text, length);
  if (index != 0 && lua_type(L, index) == LUA_TBOOLEAN) return lua_toboolean(L, index) ? "true" : "false";
  return std::nullopt;
}

int loadValueForKey(lua_State* L) {
  ZRDatabase* database = upvalueDatabase(L);
  size_t length = 0;
  const char* key = zr::lua::textArg(L, 1, &length);
  std::optional<std::string> value;
  if (database && key) value = database->loadValue(std::string_view(key, length));
  if (value)
    lua_pushlstring(L, value->data(), value->size());
  else
    lua_pushnil(L);
  return 1;
}

int storeValueForKey(lua_State* L) {
  ZRDatabase* database = upvalueDatabase(L);
  size_t length = 0;
  const char* key = zr::lua::textArg(L, 1, &length);
  // A row under a NULL key could never be read back; a missing key stores nothing.
  if (database && key) database->storeValue(std::string_view(key, length), storedText(L, zr::lua::argIndex(L, 2)));
  return 0;
}

int getTablesDirectoryPath(lua_State* L) {
  ZRDatabase* database = upvalueDatabase(L);
  if (database)
    lua_pushlstring(L, database->tablesDir.data(), database->tablesDir.size());
  else
    lua_pushnil(L);
  return 1;
}

const luaL_Reg kFunctions[] = {
    {"loadValueForKey", loadValueForKey},
    {"storeValueForKey", storeValueForKey},
    {"getTablesDirectoryPath", getTablesDirectoryPath},
    {nullptr, nullptr},
};

// The handle outlives neither side: the store nulls it on close, and its collection unlinks it from the store.
int releaseHandle(lua_State* L) {
  auto** slot = static_cast<ZRDatabase**>(lua_touserdata(L, 1));
  if (slot && *slot && (*slot)->scriptHandle == slot) (*slot)->scriptHandle = nullptr;
  return 0;
}

}  // namespace

extern "C" void ZRDatabaseLoadLib(ZRDatabase* database, lua_State* L) {
  zr::lua::newMetatable(L, kHandleMetatable, nullptr);
  lua_pushcfunction(L, releaseHandle);
  lua_setfield(L, -2, "__gc");
  lua_pop(L, 1);

  // One library per store: an older one is cut off rather than left pointing at a store it cannot track.
  if (database && database->scriptHandle) *database->scriptHandle = nullptr;
  ZRDatabase** slot = zr::lua::pushObject(L, database, kHandleMetatable);
  if (database) database->scriptHandle = slot;
  luaL_openlib(L, "database", kFunctions, 1);
  lua_pop(L, 1);
}

void ZR_LoadDatabaseLib(ZR_State* state, const char* saveDir) {
  if (!state || !state->luaState || !saveDir) return;
  ZRDatabaseClose(state->database);
  state->database = ZRDatabaseOpen((std::string(saveDir) + "persistent.save").c_str());
  ZRDatabaseLoadLib(state->database, state->luaState);
  ZRDatabaseSetTablesDirectory(state->database, saveDir);
}
