// The records that carry collision categories: an actor record per body and a fixture record per fixture. A
// definition hands its record to every body or fixture made from it, so a record is shared and lives until the
// last of its holders lets go.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

template <class Record>
class zrSharedRecord {
 public:
  zrSharedRecord(const zrSharedRecord&) = delete;
  zrSharedRecord& operator=(const zrSharedRecord&) = delete;

  Record* retain() {
    ++m_holders;
    return static_cast<Record*>(this);
  }
  void release() {
    if (--m_holders == 0) delete static_cast<Record*>(this);
  }

 protected:
  zrSharedRecord() = default;
  ~zrSharedRecord() = default;

 private:
  int m_holders = 1;
};

struct zrActorUserData : zrSharedRecord<zrActorUserData> {
  int32_t actorID = 0;
  std::vector<int32_t> categories;  // in the order added; repeats allowed
  b2Vec2 centre{0.0f, 0.0f};        // body-local centre of mass imposed on the body, metres

  void addCollisionCategory(int32_t category) { categories.push_back(category); }
  void removeCollisionCategory(int32_t category);
};

struct zrFixtureUserData : zrSharedRecord<zrFixtureUserData> {
  zrFixtureUserData() = default;
  // A copy of the other record's ID and mask categories; a fresh record when there is none.
  explicit zrFixtureUserData(const zrFixtureUserData* other);

  int32_t fixtureID = 0;
  std::vector<int32_t> maskCategories;  // the actor categories this fixture collides with

  void addCollisionMaskCategory(int32_t category) { maskCategories.push_back(category); }
  void removeCollisionMaskCategory(int32_t category);
};

// The record a body or fixture carries, or null.
inline zrActorUserData* actorRecord(b2Body* body) {
  return reinterpret_cast<zrActorUserData*>(body->GetUserData().pointer);
}
inline zrFixtureUserData* fixtureRecord(b2Fixture* fixture) {
  return reinterpret_cast<zrFixtureUserData*>(fixture->GetUserData().pointer);
}
inline int32_t fixtureID(b2Fixture* fixture) {
  const zrFixtureUserData* record = fixtureRecord(fixture);
  return record ? record->fixtureID : 0;
}

// Lets go of the record a body or fixture carries and clears it.
void releaseActorRecord(b2Body* body);
void releaseFixtureRecord(b2Fixture* fixture);
