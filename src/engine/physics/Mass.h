// The mass rules of the module's bodies: the centre of mass a body's actor record imposes, and the guards that
// keep every mass the physics engine is given within what it accepts.
#pragma once

#include <box2d/box2d.h>

#include "CollisionRecords.h"

namespace zr::physics {

// After a fixture was added: moves the centre of mass to the record's centre, keeping the rotational inertia
// about the body's origin. Where that would leave too little mass to carry the inertia at that distance, the mass
// becomes inertia / distance², and at least 1 (with the distance² added to the inertia).
void imposeRecordCentre(b2Body& body, const zrActorUserData& record);

// Puts the centre of mass at `centre` (body-local, metres), keeping the mass and the inertia about the origin.
void setCentreOfMass(b2Body& body, b2Vec2 centre);

// A dynamic body always has a mass: the engine would otherwise leave it massless, and so unmoved by gravity.
void keepDynamicMassPositive(b2Body& body);

// Whether a fixture of `shape` and `density` may join a dynamic body: a finite mass the engine can sum, and
// enough inertia about the shape's own centroid that the body's inertia about its centre stays positive after the
// engine's single-precision sums.
bool fixtureMassIsSound(const b2Shape& shape, float density);

}  // namespace zr::physics
