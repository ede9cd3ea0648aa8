/*
 * Runs a particle node. The first computation allocates zeroed particle records for numParticles
 * and spreads their birth times over lifestart. Every computation copies the inputs into the
 * parameter block and works out the velocity from direction and speed. The render managers call
 * advanceParticle on each record at the `time` port's value; it rebirths or retires a record whose
 * life has ended, and it describes a living one as a quad worked out from its age.
 */
#include "SGParticleSystemNode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ZRLog.h"
#include "ZRRandom.h"

namespace {

constexpr const char* kLogTag = "SGParticleSystemNode";
constexpr double kRadiansPerDegree = 0.017453292519943295;
// 1 / 2^31 as the double 0x1.fffffffcp-32: a 31-bit draw times this lies in [0, 1).
constexpr double kUnitScale = 4.656612870908988e-10;

// A value drawn uniformly from [lo, hi), computed in double precision and rounded to float.
float uniformBetween(float lo, float hi) {
  // Example: a draw of 2^30 gives u = 0.5, so uniformBetween(-2, 0) gives -1.
  double u = static_cast<double>(zrEngineRandom().draw(0, INT32_MAX)) * kUnitScale;
  return static_cast<float>(static_cast<double>(lo) + u * (static_cast<double>(hi) - static_cast<double>(lo)));
}

// Linear blend: from 4 to 8 at 0.25 gives 5.
float towards(float from, float to, float fraction) { return from + (to - from) * fraction; }

SGColor towards(const SGColor& from, const SGColor& to, float fraction) {
  return SGColor{towards(from.r, to.r, fraction), towards(from.g, to.g, fraction), towards(from.b, to.b, fraction),
                 towards(from.a, to.a, fraction)};
}

}  // namespace

SGParticleSystemNode::SGParticleSystemNode() {
  addClassBits(SGParticleSystemNodeClass);
  addInputPort(&time, SGPortValueType::NUMBER);
  addInputPort(&spawnParticles, SGPortValueType::BOOLEAN);
  addInputPort(&numParticles, SGPortValueType::INTEGER);
  addInputPort(&image, SGPortValueType::IMAGE);
  for (SGNumberPort* port : {&direction, &lifetime, &lifestart}) addInputPort(port, SGPortValueType::NUMBER);
  addInputPort(&color, SGPortValueType::COLOR);
  addInputPort(&colorTarget, SGPortValueType::COLOR);
  for (SGNumberPort* port : {&colorTransitionTime, &x, &y, &rotation, &size, &sizeTarget, &sizeTransitionTime,
                             &gravityX, &gravityY, &speed, &angularVelocity}) {
    addInputPort(port, SGPortValueType::NUMBER);
  }
  addInputPort(&blendingMode, SGPortValueType::INTEGER);
}

void SGParticleSystemNode::compute() {
  // The flag is cleared before any input is read, so a port marked during this computation leaves
  // the node dirty again.
  setDirty(false);
  if (m_allocated) {
    updateParticleSystem();
    return;
  }
  // allocateParticles takes lifestart, and generateParticles then spreads the birth times over it,
  // so this order is needed; updateParticleSystem does not touch lifestart.
  allocateParticles();
  updateParticleSystem();
  generateParticles();
}

// The count is fixed here for the node's whole life, even when no particles come of it. The buffer is sized in
// size_t from a count clamped to kMaxParticles, so the size cannot overflow, and calloc reports a failure as null.
void SGParticleSystemNode::allocateParticles() {
  m_allocated = true;
  int32_t requested = numParticles.intValue();
  if (requested > 0) {
    // Example: a request of 2000000 is cut to kMaxParticles and logged; a request of 0 or less
    // leaves the buffer null and the count 0.
    int32_t count = std::min(requested, kMaxParticles);
    if (count < requested) LOGE(kLogTag, "numParticles %d is above the limit of %d", requested, kMaxParticles);
    m_particles.reset(static_cast<SGParticle*>(std::calloc(static_cast<size_t>(count), sizeof(SGParticle))));
    if (m_particles) {
      m_particleCount = count;
    } else {
      LOGE(kLogTag, "no memory for %d particles", count);
    }
  }
  m_parameters.lifestart = lifestart.numberValue();
}

void SGParticleSystemNode::updateParticleSystem() {
  SGParticleParameters& p = m_parameters;
  p.x = x.numberValue();
  p.y = y.numberValue();
  p.rotation = rotation.numberValue();
  p.lifetime = lifetime.numberValue();
  p.image = image.imageValue();
  p.direction = direction.numberValue();
  p.color = color.colorValue();
  p.colorTarget = colorTarget.colorValue();
  p.colorTransitionTime = colorTransitionTime.numberValue();
  p.size = size.numberValue();
  p.sizeTarget = sizeTarget.numberValue();
  p.sizeTransitionTime = sizeTransitionTime.numberValue();
  p.gravityX = gravityX.numberValue();
  p.gravityY = gravityY.numberValue();
  p.speed = speed.numberValue();
  p.angularVelocity = angularVelocity.numberValue();
  // Degrees to radians: a direction of 90 gives a velocity of about (0, speed).
  float radians = static_cast<float>(static_cast<double>(p.direction) * kRadiansPerDegree);
  p.velocityX = std::cos(radians) * p.speed;
  p.velocityY = std::sin(radians) * p.speed;
}

void SGParticleSystemNode::generateParticles() {
  // min and max order the range for either sign of lifestart: lifestart 2 gives birth times in [0,
  // 2).
  float lo = std::min(m_parameters.lifestart, 0.0f);
  float hi = std::max(m_parameters.lifestart, 0.0f);
  for (int32_t i = 0; i < m_particleCount; ++i) {
    m_particles[i].birthTime = uniformBetween(lo, hi);
    m_particles[i].initialised = 0;
  }
}

void SGParticleSystemNode::randomizeParticle(SGParticle* particle) {
  if (!particle) return;
  const SGParticleParameters& p = m_parameters;
  // The life span lies between half the lifetime and all of it: a lifetime of 4 gives [2, 4), and
  // -4 gives [-4, -2).
  float half = p.lifetime * 0.5f;
  particle->lifeSpan = uniformBetween(std::min(half, p.lifetime), std::max(half, p.lifetime));
  particle->velocityX = p.velocityX;
  particle->velocityY = p.velocityY;
  particle->angularVelocity = p.angularVelocity;
  // Start position, rotation and size are the node's values at this moment, so particles already
  // in flight do not follow a moving emitter.
  particle->startX = p.x;
  particle->startY = p.y;
  particle->startRotation = p.rotation;
  particle->colorTransitionTime = p.colorTransitionTime;
  particle->startWidth = p.size;
  particle->startHeight = p.size;
  particle->targetWidth = p.sizeTarget;
  particle->targetHeight = p.sizeTarget;
  particle->initialised = 1;
}

bool SGParticleSystemNode::advanceParticle(SGParticle& particle, float now, bool spawn, bool premultiplied,
                                           SGParticleQuad& quad) {
  // Example: now 5, birth 3 and life span 4 give age 2, so the particle is alive; from now 7 on,
  // its life has ended.
  float age = now - particle.birthTime;
  if (age > 0.0f && age < particle.lifeSpan) {
    if (!particle.initialised) randomizeParticle(&particle);
    describeParticle(particle, age, premultiplied, quad);
    return true;
  }
  // A record fresh from calloc has a life span of 0, so once its birth time is 0 or more and its
  // age reaches 0, it lands here. With spawn true it is born at `now` and filled; its age is then
  // 0, so it is drawn only from the next call.
  if (particle.birthTime >= 0.0f && age >= particle.lifeSpan) {
    if (spawn) {
      particle.birthTime = now;
      randomizeParticle(&particle);
    } else {
      particle.birthTime = -1.0f;
    }
  }
  return false;
}

// The size runs over the node's current transition time. The colour stops at the transition time the particle was
// born with but blends at the node's current one, so a change of that input shows on living particles at once.
void SGParticleSystemNode::describeParticle(const SGParticle& particle, float age, bool premultiplied,
                                            SGParticleQuad& quad) const {
  const SGParticleParameters& p = m_parameters;
  // A size transition time of 0 or less always gives the target, since age is above 0 here, so the
  // division below never sees it.
  if (age >= p.sizeTransitionTime) {
    quad.width = particle.targetWidth;
    quad.height = particle.targetHeight;
  } else {
    quad.width = towards(particle.startWidth, particle.targetWidth, age / p.sizeTransitionTime);
    quad.height = towards(particle.startHeight, particle.targetHeight, age / p.sizeTransitionTime);
  }
  quad.color = age >= particle.colorTransitionTime ? p.colorTarget
                                                   : towards(p.color, p.colorTarget, age / p.colorTransitionTime);
  // Example: the colour (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0, 0.5).
  if (premultiplied) {
    quad.color.r *= quad.color.a;
    quad.color.g *= quad.color.a;
    quad.color.b *= quad.color.a;
  }
  // x0 + t(v + t·g/2): velocity 10, gravity -2 and age 2 put the particle 16 from its start.
  quad.x = particle.startX + age * (particle.velocityX + age * 0.5f * p.gravityX);
  quad.y = particle.startY + age * (particle.velocityY + age * 0.5f * p.gravityY);
  quad.rotation = particle.startRotation + particle.angularVelocity * age;
}

SGPort* SGParticleSystemNode::portForID(SGPortID id) {
  switch (id) {
    case SGPortID::time: return &time;
    case SGPortID::spawnParticles: return &spawnParticles;
    case SGPortID::numParticles: return &numParticles;
    case SGPortID::image: return &image;
    case SGPortID::direction: return &direction;
    case SGPortID::lifetime: return &lifetime;
    case SGPortID::lifestart: return &lifestart;
    case SGPortID::color: return &color;
    case SGPortID::colorTarget: return &colorTarget;
    case SGPortID::colorTransitionTime: return &colorTransitionTime;
    case SGPortID::x: return &x;
    case SGPortID::y: return &y;
    case SGPortID::rotation: return &rotation;
    case SGPortID::size: return &size;
    case SGPortID::sizeTarget: return &sizeTarget;
    case SGPortID::sizeTransitionTime: return &sizeTransitionTime;
    case SGPortID::gravityX: return &gravityX;
    case SGPortID::gravityY: return &gravityY;
    case SGPortID::speed: return &speed;
    case SGPortID::angularVelocity: return &angularVelocity;
    case SGPortID::blendingMode: return &blendingMode;
    default: return nullptr;
  }
}
