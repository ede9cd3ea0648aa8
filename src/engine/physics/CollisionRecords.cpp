/*
 * Removes collision categories, copies fixture records and lets bodies and fixtures drop the
 * shared record they carry.
 */
#include "CollisionRecords.h"

#include <algorithm>

namespace {

// Erases only the first match, so a repeated category keeps its other copies; an absent value
// changes nothing.
void removeFirst(std::vector<int32_t>& values, int32_t value) {
  auto found = std::find(values.begin(), values.end(), value);
  if (found != values.end()) values.erase(found);
}

}  // namespace

void zrActorUserData::removeCollisionCategory(int32_t category) { removeFirst(categories, category); }

zrFixtureUserData::zrFixtureUserData(const zrFixtureUserData* other) {
  if (!other) return;
  fixtureID = other->fixtureID;
  maskCategories = other->maskCategories;
}

void zrFixtureUserData::removeCollisionMaskCategory(int32_t category) { removeFirst(maskCategories, category); }

void releaseActorRecord(b2Body* body) {
  if (zrActorUserData* record = actorRecord(body)) record->release();
  // Cleared so later lookups give null rather than a record the release may have deleted.
  body->GetUserData().pointer = 0;
}

void releaseFixtureRecord(b2Fixture* fixture) {
  if (zrFixtureUserData* record = fixtureRecord(fixture)) record->release();
  fixture->GetUserData().pointer = 0;
}
