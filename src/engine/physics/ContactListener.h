// Counts the touching fixture pairs of a world and tells the scripts when two bodies begin or end touching,
// through the globals `fixtureCollisionBegan` and `fixtureCollisionEnded`.
#pragma once

#include <box2d/box2d.h>
#include <lua.hpp>

#include <cstdint>
#include <map>

// The two fixtures of a contact, lower address first, so both orders give the same pair.
struct zrFixturePair {
  zrFixturePair(b2Fixture* a, b2Fixture* b);
  b2Fixture* first;
  b2Fixture* second;
  bool operator<(const zrFixturePair& other) const;
};

class zrContactListener : public b2ContactListener {
 public:
  // Takes registry references to the current values of `__lightuserdata_to_userdata`, `fixtureCollisionBegan`
  // and `fixtureCollisionEnded`; later changes to those globals do not reach this listener.
  explicit zrContactListener(lua_State* L);
  ~zrContactListener() override {}

  // Gives the three references back; the listener reports nothing afterwards.
  void releaseReferences(lua_State* L);

  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;

  void callCollisionBeganCallback(b2Contact* contact) { callCallback(m_beganReference, contact); }
  void callCollisionEndedCallback(b2Contact* contact) { callCallback(m_endedReference, contact); }

  // Whether a call into the physics engine that may report contacts is under way.
  bool isDispatching() const { return m_L != nullptr; }

  // Runs `operation` (a call into the physics engine) with the callbacks reaching the scripts on L. Each callback
  // runs under a protected call, so the engine always finishes and unlocks; afterwards the first error a callback
  // raised is raised again on L, as an error of the script call under way.
  template <class Operation>
  void dispatching(lua_State* L, Operation&& operation);

 private:
  class Binding;

  void callCallback(int reference, b2Contact* contact);
  void keepError(lua_State* L);

  std::map<zrFixturePair, int32_t> m_counts;
  int m_mapReference;
  int m_beganReference;
  int m_endedReference;
  // Set only while dispatching: the state the callbacks run on and the stack slot keeping the first error.
  lua_State* m_L = nullptr;
  int m_errorSlot = 0;
  bool m_failed = false;
};

class zrContactListener::Binding {
 public:
  Binding(zrContactListener& listener, lua_State* L, int errorSlot);
  ~Binding();
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;

 private:
  zrContactListener& m_listener;
};

template <class Operation>
void zrContactListener::dispatching(lua_State* L, Operation&& operation) {
  // Room for a callback's function, its two bodies, the map and the error, checked before the engine runs.
  luaL_checkstack(L, 8, "physics callbacks");
  lua_pushnil(L);
  bool failed;
  {
    Binding binding(*this, L, lua_gettop(L));
    operation();
    failed = m_failed;
  }
  if (failed) lua_error(L);  // the kept error is on top
  lua_pop(L, 1);
}
