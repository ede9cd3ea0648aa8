/*
 * Binds fixture handles for scripts: reading the ID, changing the mask categories kept in the
 * fixture's record, testing a point, and reaching the owning body. A dead handle makes each call
 * do nothing or return no values.
 */
#include "ScriptMap.h"
#include "wrap_physics.h"

namespace zr::physics {

namespace {

int w_fixtureID(lua_State* L) {
  return readObject(fixtureArg(L, 1), [L](b2Fixture* fixture) { return pushNumber(L, fixtureID(fixture)); });
}

int w_addCollisionMaskCategory(lua_State* L) {
  b2Fixture* fixture = fixtureArg(L, 2);
  // A fixture without a record ignores mask changes.
  if (zrFixtureUserData* record = fixture ? fixtureRecord(fixture) : nullptr)
    record->addCollisionMaskCategory(int32Arg(L, 1));
  return 0;
}

int w_removeCollisionMaskCategory(lua_State* L) {
  b2Fixture* fixture = fixtureArg(L, 2);
  if (zrFixtureUserData* record = fixture ? fixtureRecord(fixture) : nullptr)
    record->removeCollisionMaskCategory(int32Arg(L, 1));
  return 0;
}

// A point that is not finite lies in no fixture.
int w_testPoint(lua_State* L) {
  auto point = metresArg(L, 2);
  return readObject(fixtureArg(L, 3), [L, &point](b2Fixture* fixture) {
    lua_pushboolean(L, point && fixture->TestPoint(*point));
    return 1;
  });
}

int w_body(lua_State* L) {
  return readObject(fixtureArg(L, 1), [L](b2Fixture* fixture) {
    // The body is pushed through the script map, not as a freshly made handle.
    pushMappedObject(L, fixture->GetBody());
    return 1;
  });
}

}  // namespace

const luaL_Reg kFixtureFunctions[] = {
    {"fixtureID", w_fixtureID},
    {"addCollisionMaskCategory", w_addCollisionMaskCategory},
    {"removeCollisionMaskCategory", w_removeCollisionMaskCategory},
    {"testPoint", w_testPoint},
    {"body", w_body},
    {nullptr, nullptr},
};

}  // namespace zr::physics
