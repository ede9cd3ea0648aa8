#include "Mass.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace zr::physics {

namespace {

// The smallest share of a shape's inertia about the body origin that must be inertia about its own centroid.
// Single-precision sums lose about 1e-7 of their size, so a shape with less would vanish into rounding.
constexpr float kCentroidInertiaShare = 1e-5f;
// Masses and inertias above this could overflow once the engine sums the fixtures of a body.
constexpr float kMassLimit = 1e30f;
// The least inertia about the centre of mass kept when the inertia about the origin leaves none, as a share of
// what the offset of the centre already takes.
constexpr float kCentralInertiaFloor = 1e-4f;

// The body's inertia about its own centre of mass, as the engine last computed it.
float centralInertia(const b2Body& body) {
  const b2Vec2& centre = body.GetLocalCenter();
  return body.GetInertia() - body.GetMass() * b2Dot(centre, centre);
}

// SetMassData, except that it never hands the engine an inertia whose share about the centre of mass is not
// positive (the engine asserts on it, and would otherwise spin the body without limit).
void applyMassData(b2Body& body, b2MassData data) {
  if (body.GetType() == b2_dynamicBody && !body.IsFixedRotation() && data.I > 0.0f) {
    float mass = data.mass > 0.0f ? data.mass : 1.0f;  // the engine's own substitute for a missing mass
    float offsetInertia = mass * b2Dot(data.center, data.center);
    if (!(data.I - offsetInertia > 0.0f))
      data.I = offsetInertia + std::max({centralInertia(body), offsetInertia * kCentralInertiaFloor, FLT_MIN});
    if (!(data.I - offsetInertia > 0.0f)) data.I = 0.0f;  // not representable: the body keeps from rotating
  }
  body.SetMassData(&data);
}

b2MassData massAbout(const b2Body& body, b2Vec2 centre) {
  b2MassData data;
  data.mass = body.GetMass();
  data.center = centre;
  data.I = body.GetInertia();
  return data;
}

}  // namespace

void imposeRecordCentre(b2Body& body, const zrActorUserData& record) {
  b2MassData data = massAbout(body, record.centre);
  float distanceSquared = b2Dot(data.center, data.center);
  if (data.mass * distanceSquared > data.I) {
    data.mass = data.I / distanceSquared;
    if (data.mass < 1.0f) {
      data.mass = 1.0f;
      data.I += distanceSquared;
    }
  }
  applyMassData(body, data);
}

void setCentreOfMass(b2Body& body, b2Vec2 centre) { applyMassData(body, massAbout(body, centre)); }

void keepDynamicMassPositive(b2Body& body) {
  if (body.GetType() != b2_dynamicBody || body.GetMass() > 0.0f) return;
  b2MassData unit;
  unit.mass = 1.0f;
  unit.center.SetZero();
  unit.I = 0.0f;
  body.SetMassData(&unit);
}

bool fixtureMassIsSound(const b2Shape& shape, float density) {
  if (!(density > 0.0f)) return true;  // the engine leaves such fixtures out of the mass
  b2MassData data;
  shape.ComputeMass(&data, density);
  float offset = b2Dot(data.center, data.center);
  if (!(data.mass <= kMassLimit && data.I <= kMassLimit && data.mass * std::sqrt(offset) <= kMassLimit)) return false;
  return data.I - data.mass * offset >= kCentroidInertiaShare * data.I;
}

}  // namespace zr::physics
