/*
 * Counts contacts per qualifying fixture pair, calling the scripts' began callback on a pair's
 * first contact and ended when its last one ends. Calls reach the scripts only while a Binding
 * lends a script state and an error slot; otherwise contacts are counted silently. A failing
 * callback's error is kept in that slot, not raised inside the engine.
 */
#include "ContactListener.h"

#include <functional>

#include "CollisionRecords.h"
#include "ZRScriptInterface.h"

namespace {

// Fixtures report their contacts to the scripts only when they, or a fixture of their body, carry this ID.
constexpr int32_t kReportingFixtureID = 2;

int referenceGlobal(lua_State* L, const char* name) {
  lua_pushstring(L, name);
  lua_rawget(L, LUA_GLOBALSINDEX);
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

bool qualifies(b2Fixture* fixture) {
  if (fixtureID(fixture) == kReportingFixtureID) return true;
  for (b2Fixture* other = fixture->GetBody()->GetFixtureList(); other; other = other->GetNext())
    if (fixtureID(other) == kReportingFixtureID) return true;
  return false;
}

// Pushes the map's value for `body`, or nil when the map is not a table or has no entry.
void pushBodyValue(lua_State* L, int mapIndex, b2Body* body) {
  if (!lua_istable(L, mapIndex)) {
    lua_pushnil(L);
    return;
  }
  lua_pushlightuserdata(L, body);
  lua_rawget(L, mapIndex);
}

}  // namespace

zrFixturePair::zrFixturePair(b2Fixture* a, b2Fixture* b) {
  // std::less orders any two pointers, which the plain < does not promise.
  bool aFirst = std::less<b2Fixture*>()(a, b);
  first = aFirst ? a : b;
  second = aFirst ? b : a;
}

bool zrFixturePair::operator<(const zrFixturePair& other) const {
  std::less<b2Fixture*> less;
  if (first != other.first) return less(first, other.first);
  return less(second, other.second);
}

zrContactListener::zrContactListener(lua_State* L)
    : m_mapReference(referenceGlobal(L, "__lightuserdata_to_userdata")),
      m_beganReference(referenceGlobal(L, zr::script::fixtureCollisionBegan)),
      m_endedReference(referenceGlobal(L, zr::script::fixtureCollisionEnded)) {}

void zrContactListener::releaseReferences(lua_State* L) {
  // LUA_NOREF makes callCallback return early and a second release harmless, as luaL_unref ignores
  // it.
  for (int* reference : {&m_mapReference, &m_beganReference, &m_endedReference}) {
    luaL_unref(L, LUA_REGISTRYINDEX, *reference);
    *reference = LUA_NOREF;
  }
}

void zrContactListener::BeginContact(b2Contact* contact) {
  zrFixturePair pair(contact->GetFixtureA(), contact->GetFixtureB());
  // An already counted pair only gains a count: a second contact of it gives 2 and no second call.
  auto counted = m_counts.find(pair);
  if (counted != m_counts.end()) {
    ++counted->second;
    return;
  }
  // Pairs that do not qualify are never stored, so their EndContact returns at once.
  if (!qualifies(pair.first) || !qualifies(pair.second)) return;
  m_counts.emplace(pair, 1);
  callCollisionBeganCallback(contact);
}

void zrContactListener::EndContact(b2Contact* contact) {
  auto counted = m_counts.find(zrFixturePair(contact->GetFixtureA(), contact->GetFixtureB()));
  if (counted == m_counts.end()) return;
  // A count of 2 drops to 1 silently; only the last end erases the pair and reports.
  if (--counted->second > 0) return;
  m_counts.erase(counted);
  callCollisionEndedCallback(contact);
}

void zrContactListener::callCallback(int reference, b2Contact* contact) {
  lua_State* L = m_L;
  if (!L || reference == LUA_NOREF) return;  // no script call under way, or references given back
  // The map stays under the call and its arguments, so the final pop removes it either way.
  lua_rawgeti(L, LUA_REGISTRYINDEX, m_mapReference);
  int map = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, reference);
  pushBodyValue(L, map, contact->GetFixtureA()->GetBody());
  pushBodyValue(L, map, contact->GetFixtureB()->GetBody());
  if (lua_pcall(L, 2, 0, 0) != 0) keepError(L);
  lua_pop(L, 1);
}

void zrContactListener::keepError(lua_State* L) {
  if (m_failed) {
    lua_pop(L, 1);
    return;
  }
  m_failed = true;
  // Moves the error into the slot, replacing the nil dispatching pushed there.
  lua_replace(L, m_errorSlot);
}

zrContactListener::Binding::Binding(zrContactListener& listener, lua_State* L, int errorSlot) : m_listener(listener) {
  listener.m_L = L;
  listener.m_errorSlot = errorSlot;
  // Reset so an error kept by an earlier dispatch is not raised again.
  listener.m_failed = false;
}

zrContactListener::Binding::~Binding() {
  m_listener.m_L = nullptr;
  m_listener.m_errorSlot = 0;
}
