// A render node that emits, moves and fades a fixed number of textured or coloured quads. The node owns the
// particle records, takes its inputs once a frame into a parameter block and gives a particle its starting values
// when asked; the render managers advance and draw the particles from that block at the time on the `time` port.
//
// The per-particle rule both render managers apply (age, birth, retirement, size, colour, position, rotation) is
// `advanceParticle` below, kept here so that the two managers compute every particle the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "SGColor.h"
#include "SGImage.h"
#include "SGPorts.h"

// One particle: fourteen 4-byte fields, read and updated in place by the render managers.
struct SGParticle {
  float velocityX;
  float velocityY;
  float startX;
  float startY;
  float angularVelocity;
  float birthTime;  // on the `time` port's clock; -1 once retired, never born again
  float lifeSpan;
  float startWidth;
  float startHeight;
  float targetWidth;
  float targetHeight;
  float startRotation;
  float colorTransitionTime;
  int32_t initialised;  // 1 once randomizeParticle has filled the record
};
static_assert(sizeof(SGParticle) == 56, "particle records are 56 bytes");

// The node's inputs as taken at its last computation, so the render managers read plain fields per particle.
// lifestart is taken once, at the first computation; every other entry at every computation.
struct SGParticleParameters {
  float x = 0.0f;
  float y = 0.0f;
  float rotation = 0.0f;
  float lifetime = 0.0f;
  float lifestart = 0.0f;
  SGImage image{0, 0, 0, SGTextureRect{0.0f, 0.0f, 1.0f, 1.0f}, 0};
  float direction = 0.0f;  // degrees
  SGColor color;
  SGColor colorTarget;
  float colorTransitionTime = 0.0f;
  float size = 0.0f;
  float sizeTarget = 0.0f;
  float sizeTransitionTime = 0.0f;
  float gravityX = 0.0f;
  float gravityY = 0.0f;
  float speed = 0.0f;
  float angularVelocity = 0.0f;
  float velocityX = 0.0f;
  float velocityY = 0.0f;
};

// What a render manager draws for one living particle: a square of centre (x, y), rotated by `rotation` degrees.
struct SGParticleQuad {
  float x;
  float y;
  float width;
  float height;
  float rotation;
  SGColor color;
};

class SGParticleSystemNode : public SGRenderNode {
 public:
  // The most particles one node holds; a larger numParticles is clamped to it.
  static constexpr int32_t kMaxParticles = 1 << 20;

  SGParticleSystemNode();

  // Runs on every call, dirty or not: the first call fixes the particle count and the first birth times, every
  // call refreshes the parameter block.
  void compute() override;
  SGPort* portForID(SGPortID id) override;

  // Gives one particle its life span and starting values from the parameter block; its birth time is left alone.
  void randomizeParticle(SGParticle* particle);

  // Brings one particle to the time `now`: a particle whose age lies strictly between 0 and its life span is alive
  // (filled by randomizeParticle first if it never was) and is described in `quad`, with its colour premultiplied
  // by its alpha when `premultiplied`; the answer is then true. Otherwise, once a particle with a birth time of 0 or
  // more has reached its life span, it is born again at `now` when `spawn` is true and retired (birth time -1) when
  // it is false; the answer is false and `quad` is left as it was.
  bool advanceParticle(SGParticle& particle, float now, bool spawn, bool premultiplied, SGParticleQuad& quad);

  // The particle records: null and a count of 0 until the first computation, and for a count of 0 or less.
  SGParticle* particles() { return m_particles.get(); }
  const SGParticle* particles() const { return m_particles.get(); }
  int32_t particleCount() const { return m_particleCount; }
  const SGParticleParameters& parameters() const { return m_parameters; }

  // Inputs, in the order they are added. There are no outputs.
  SGNumberPort time;
  SGBooleanPort spawnParticles;
  SGIntegerPort numParticles;
  SGImagePort image;
  SGNumberPort direction;
  SGNumberPort lifetime;
  SGNumberPort lifestart;
  SGColorPort color;
  SGColorPort colorTarget;
  SGNumberPort colorTransitionTime;
  SGNumberPort x;
  SGNumberPort y;
  SGNumberPort rotation;
  SGNumberPort size;
  SGNumberPort sizeTarget;
  SGNumberPort sizeTransitionTime;
  SGNumberPort gravityX;
  SGNumberPort gravityY;
  SGNumberPort speed;
  SGNumberPort angularVelocity;
  SGIntegerPort blendingMode;

 private:
  struct FreeDeleter {
    void operator()(SGParticle* particles) const { std::free(particles); }
  };

  void allocateParticles();
  void updateParticleSystem();
  void generateParticles();
  // The quad of a living particle at `age`.
  void describeParticle(const SGParticle& particle, float age, bool premultiplied, SGParticleQuad& quad) const;

  std::unique_ptr<SGParticle[], FreeDeleter> m_particles;
  int32_t m_particleCount = 0;
  bool m_allocated = false;  // set by the first computation, even when it made no particles
  SGParticleParameters m_parameters;
};
