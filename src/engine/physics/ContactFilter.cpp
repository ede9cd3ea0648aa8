#include "ContactFilter.h"

#include <algorithm>

#include "CollisionRecords.h"

namespace {

// Whether `fixture`'s mask names one of the categories of `other`'s body. A missing record names nothing.
bool masksBodyOf(b2Fixture* fixture, b2Fixture* other) {
  const zrFixtureUserData* mask = fixtureRecord(fixture);
  const zrActorUserData* actor = actorRecord(other->GetBody());
  if (!mask || !actor) return false;
  return std::find_first_of(mask->maskCategories.begin(), mask->maskCategories.end(), actor->categories.begin(),
                            actor->categories.end()) != mask->maskCategories.end();
}

}  // namespace

bool zrContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
  if (fixtureID(fixtureA) != fixtureID(fixtureB)) return false;
  return masksBodyOf(fixtureA, fixtureB) || masksBodyOf(fixtureB, fixtureA);
}
