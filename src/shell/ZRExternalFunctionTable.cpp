#include "ZRExternalFunctionTable.h"

#include <lua.hpp>

#include <unordered_map>
#include <vector>

#include "ZREngine.h"

namespace {

// The process-wide registry of tables, with the table last asked for: every script call asks again, nearly
// always for the same state.
struct Registry {
  std::unordered_map<const void*, std::unique_ptr<ZRExternalFunctionTable>> tables;
  const void* lastKey = nullptr;
  ZRExternalFunctionTable* last = nullptr;
};

// Never freed: its plug-ins must not be torn down by static destructors at exit, after the things they use are
// gone.
Registry& registry() {
  static auto* instance = new Registry;
  return *instance;
}

// The calls in progress and the plug-ins let go of while they run. An operation may replace its own
// registration, or have its table destroyed, while it runs: its plug-in is kept until no call is under way.
struct CallsInProgress {
  int depth = 0;
  std::vector<std::shared_ptr<void>> released;
};
CallsInProgress g_calls;

class CallScope {
 public:
  CallScope() { ++g_calls.depth; }
  ~CallScope() {
    if (--g_calls.depth == 0 && !g_calls.released.empty()) {
      // Out of the list before they go, in case a plug-in's teardown calls into the bridge.
      std::vector<std::shared_ptr<void>> released = std::move(g_calls.released);
    }
  }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;
};

void keepWhileCalling(const ZRExternalFunctionAction& action) {
  if (g_calls.depth > 0) g_calls.released.push_back(action.target());
}

// A state's threads share its registry table, so the registry is keyed by that table: a coroutine finds the
// table its state's plug-ins registered in through the main thread.
const void* stateKey(lua_State* L) { return lua_topointer(L, LUA_REGISTRYINDEX); }

}  // namespace

ZRExternalFunctionTable& ZRExternalFunctionTable::externalFunctionTableForState(lua_State* L) {
  Registry& registry = ::registry();
  const void* key = stateKey(L);
  if (key == registry.lastKey) return *registry.last;
  std::unique_ptr<ZRExternalFunctionTable>& table = registry.tables[key];
  if (!table) table = std::make_unique<ZRExternalFunctionTable>();
  registry.lastKey = key;
  registry.last = table.get();
  return *table;
}

void ZRExternalFunctionTable::destroyExternalFunctionTableForState(lua_State* L) {
  Registry& registry = ::registry();
  auto found = registry.tables.find(stateKey(L));
  if (found == registry.tables.end()) return;
  if (registry.last == found->second.get()) registry.lastKey = registry.last = nullptr;
  // Out of the registry before it goes, in case a plug-in's teardown asks for a table again.
  std::unique_ptr<ZRExternalFunctionTable> table = std::move(found->second);
  registry.tables.erase(found);
  table->forgetNames(L);
  for (const auto& [key, action] : table->m_functions) keepWhileCalling(action);
}

void ZRExternalFunctionTable::store(ZRExternalFunctionKey key, ZRExternalFunctionAction action) {
  // try_emplace leaves `action` alone when the key is taken.
  auto [slot, added] = m_functions.try_emplace(std::move(key), std::move(action));
  if (added) return;
  keepWhileCalling(slot->second);
  slot->second = std::move(action);
}

namespace {

// Whether a string may read as a number. One that starts with a letter can only as "inf" or "nan", so the usual
// names are told apart without Lua's scan of the text.
bool mayReadAsNumber(std::string_view text) {
  if (text.empty()) return true;
  char first = text.front();
  bool letter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
  return !letter || first == 'i' || first == 'I' || first == 'n' || first == 'N';
}

}  // namespace

const ZRExternalFunctionAction* ZRExternalFunctionTable::find(lua_State* L) const {
  const int type = lua_type(L, 1);
  if (type == LUA_TNUMBER) return findByKey(L, {});
  if (type != LUA_TSTRING) return nullptr;
  size_t length = 0;
  const char* text = lua_tolstring(L, 1, &length);
  NameHit& hit = m_nameHits[(reinterpret_cast<uintptr_t>(text) >> 4) % m_nameHits.size()];
  if (hit.text == text) return hit.action;
  const ZRExternalFunctionAction* action = findByKey(L, std::string_view(text, length));
  if (action) remember(L, hit, text, action);
  return action;
}

// The key at index 1: `name` when the string there does not read as a number, else the number.
const ZRExternalFunctionAction* ZRExternalFunctionTable::findByKey(lua_State* L, std::string_view name) const {
  zr::external::KeyView key;
  if (name.data() && (!mayReadAsNumber(name) || !lua_isnumber(L, 1)))
    key = {true, 0, name};
  else
    key.number = zr::external::toInt32(L, 1);
  auto found = m_functions.find(key);
  return found == m_functions.end() ? nullptr : &found->second;
}

void ZRExternalFunctionTable::remember(lua_State* L, NameHit& hit, const char* text,
                                       const ZRExternalFunctionAction* action) const {
  lua_pushvalue(L, 1);
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  if (hit.ref > 0) luaL_unref(L, LUA_REGISTRYINDEX, hit.ref);
  hit = {text, action, ref};
}

void ZRExternalFunctionTable::forgetNames(lua_State* L) {
  for (NameHit& hit : m_nameHits) {
    if (hit.ref > 0) luaL_unref(L, LUA_REGISTRYINDEX, hit.ref);
    hit = {};
  }
}

int32_t ZRExternalFunctionTable::performCall(lua_State* L) const {
  const ZRExternalFunctionAction* action = find(L);
  if (!action) return 0;
  CallScope scope;
  // Neither the action nor the table is touched once the method has been called.
  return action->perform(L);
}

int32_t callExternalFunction(void* /*userData*/, ZR_State* state) {
  if (!state || !state->luaState) return 0;
  lua_State* L = state->luaState;
  return ZRExternalFunctionTable::externalFunctionTableForState(L).performCall(L);
}
