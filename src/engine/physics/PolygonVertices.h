// Polygons from script vertices, made so that the physics engine always accepts them.
#pragma once

#include <box2d/box2d.h>

namespace zr::physics {

// Makes `shape` the convex hull of the first `count` points, of which at most the first eight count. Fewer than
// three distinct points, or a hull without area, give the 2 × 2 m box instead. Points closer than the engine's
// welding distance are merged and nearly straight corners dropped before the engine sees them, so its own hull
// agrees with this one.
void setPolygonVertices(b2PolygonShape& shape, const b2Vec2* points, int count);

}  // namespace zr::physics
