/*
 * Binds the shapes scripts build for fixtures: vertex arrays filled one index at a time, polygons
 * set as a box or from an array, and circles made with a radius. Sizes arrive in pixels and are
 * stored in metres. Each object here is owned by its userdata and deleted by its finaliser.
 */
#include <cmath>

#include "PolygonVertices.h"
#include "wrap_physics.h"

namespace zr::physics {

using zr::lua::numberArg;

namespace {

int w_newVertexArray(lua_State* L) {
  int32_t count = int32Arg(L, 1);
  // The handle is pushed empty and filled afterwards, so an error while pushing leaves no array to
  // leak.
  auto** slot = zr::lua::pushObject<VertexArray>(L, nullptr, kVertexArrayMT);
  *slot = new VertexArray(count);
  return 1;
}

int w_addVertex(lua_State* L) {
  VertexArray* array = vertexArrayArg(L, 4);
  auto vertex = metresArg(L, 2);
  if (array && vertex) array->set(int32Arg(L, 3), *vertex);
  return 0;
}

int w_newPolygon(lua_State* L) {
  auto** slot = zr::lua::pushObject<b2PolygonShape>(L, nullptr, kPolygonShapeMT);
  *slot = new b2PolygonShape();
  return 1;
}

// The engine refuses boxes without area, so each half-extent is at least the smallest one.
std::optional<float> halfExtent(double pixels) {
  // fmax ignores NaN, so NaN or a negative size becomes the smallest half-extent; only infinity
  // stays non-finite, and setAsBox then leaves the shape unchanged.
  return finiteFloat(std::fmax(pixels * kPixelsToMetres, kMinHalfExtent));
}

int w_setAsBox(lua_State* L) {
  b2PolygonShape* shape = polygonArg(L, 3);
  auto halfWidth = halfExtent(numberArg(L, 2));
  auto halfHeight = halfExtent(numberArg(L, 1));
  if (shape && halfWidth && halfHeight) shape->SetAsBox(*halfWidth, *halfHeight);
  return 0;
}

int w_setVertexes(lua_State* L) {
  b2PolygonShape* shape = polygonArg(L, 3);
  VertexArray* array = vertexArrayArg(L, 1);
  if (!shape || !array) return 0;
  // The count is capped at the array's own, so asking for 10 vertices from an array of 4 passes 4.
  setPolygonVertices(*shape, array->vertices(), std::min(int32Arg(L, 2), array->count()));
  return 0;
}

// A radius that is not finite leaves the circle without one, and fixtures refuse it.
int w_newCircle(lua_State* L) {
  // A finite negative radius is stored as given and refused later by the fixture check, which
  // wants it above zero.
  auto radius = finiteFloat(numberArg(L, 1) * kPixelsToMetres);
  auto** slot = zr::lua::pushObject<b2CircleShape>(L, nullptr, kCircleShapeMT);
  *slot = new b2CircleShape();
  (*slot)->m_radius = radius.value_or(0.0f);
  return 1;
}

}  // namespace

const luaL_Reg kVertexArrayFunctions[] = {
    {"new", w_newVertexArray},
    {"addVertex", w_addVertex},
    {nullptr, nullptr},
};

const luaL_Reg kPolygonShapeFunctions[] = {
    {"new", w_newPolygon},
    {"setAsBox", w_setAsBox},
    {"setVertexes", w_setVertexes},
    {nullptr, nullptr},
};

const luaL_Reg kCircleShapeFunctions[] = {
    {"new", w_newCircle},
    {nullptr, nullptr},
};

int collectVertexArray(lua_State* L) { return deleteOwnedObject<VertexArray>(L, kVertexArrayMT); }
// Shapes are deleted through their virtual destructor.
int collectPolygonShape(lua_State* L) { return deleteOwnedObject<b2PolygonShape>(L, kPolygonShapeMT); }
int collectCircleShape(lua_State* L) { return deleteOwnedObject<b2CircleShape>(L, kCircleShapeMT); }

}  // namespace zr::physics
