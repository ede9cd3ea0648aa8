// Decides which fixtures collide from the collision records, in place of the engine's 16-bit filter masks.
#pragma once

#include <box2d/box2d.h>

class zrContactFilter : public b2ContactFilter {
 public:
  ~zrContactFilter() override {}
  // Fixtures collide when their fixture IDs are equal and either one's mask names a category of the other's body.
  bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};
