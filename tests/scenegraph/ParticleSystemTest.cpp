// The particle-system node: its ports, the sizing of its particle records, the first birth times, the starting
// values randomizeParticle gives, and the per-particle rule (alive, born again, retired; where, how big, what
// colour) the render managers apply each frame. Draws come from the engine's generator, seeded by each test.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "SGParticleSystemNode.h"
#include "SceneGraphTestSupport.h"
#include "ZREngine.h"
#include "ZRRandom.h"

namespace zrtest {
namespace {

// The seed every fixture test gives the engine generator, so the birth times and life spans drawn
// in these tests repeat from run to run.
constexpr int32_t kSeed = 20261214;

// Fixture around one particle-system node; its constructor reseeds the engine generator before
// each test, so every test starts from the same sequence of draws.
class ParticleNodeTest : public ::testing::Test {
 protected:
  ParticleNodeTest() { zrEngineRandom().seed(kSeed); }

  // The first computation, with `count` particles whose first births spread over `lifestart`.
  static void start(SGParticleSystemNode& system, int32_t count, float lifestart = 0.0f) {
    // storeValue sets a port without marking the node, so compute is called here directly; this
    // first computation is the one that fixes the record count and the first birth times.
    system.numParticles.storeValue(count);
    system.lifestart.storeValue(lifestart);
    system.compute();
  }
  void start(int32_t count, float lifestart = 0.0f) { start(node, count, lifestart); }
  static std::span<SGParticle> particlesOf(SGParticleSystemNode& system) {
    // Before the first computation particles() is null and particleCount() is 0, which gives an
    // empty span.
    return {system.particles(), static_cast<size_t>(system.particleCount())};
  }
  std::span<SGParticle> particles() { return particlesOf(node); }
  // A long-lived particle started now (birth time 0) whose size goes from 2 to 6 and whose colour goes from `from`
  // to `to`, both over 2 units of time.
  SGParticle startGrowingAndFading(const SGColor& from, const SGColor& to) {
    // The inputs only reach the parameter block that randomizeParticle reads once compute runs at
    // the end. Example: size 2 to 6 over 2 units gives width 4 at age 1.
    node.size.setValue(2.0f);
    node.sizeTarget.setValue(6.0f);
    node.sizeTransitionTime.setValue(2.0f);
    node.color.setColorValue(from);
    node.colorTarget.setColorValue(to);
    node.colorTransitionTime.setValue(2.0f);
    node.lifetime.setValue(100.0f);
    node.compute();
    // Zeroed, so its birth time is 0; randomizeParticle keeps the birth time it finds, so the
    // particle is born at time 0.
    SGParticle particle{};
    node.randomizeParticle(&particle);
    return particle;
  }
  // Checks that one field of every particle lies in [lo, hi] and, being uniform, comes within 1% of both ends.
  static void expectSpread(SGParticleSystemNode& system, float SGParticle::*field, float lo, float hi) {
    std::span<SGParticle> all = particlesOf(system);
    ASSERT_FALSE(all.empty());
    // The comparator reads the chosen field through the member pointer, so one helper serves birth
    // times and life spans alike.
    auto [least, most] = std::minmax_element(all.begin(), all.end(), [field](const SGParticle& a, const SGParticle& b) {
      return a.*field < b.*field;
    });
    EXPECT_GE((*least).*field, lo);
    EXPECT_LE((*most).*field, hi);
    // The 1% bands ask that the draws reach near both ends. For [-3, 0] the least must be at most
    // -2.97 and the most at least -0.03. For a range like [0, 0] both bands shrink to the single
    // value.
    EXPECT_LE((*least).*field, lo + 0.01f * (hi - lo));
    EXPECT_GE((*most).*field, hi - 0.01f * (hi - lo));
  }

  SGParticleSystemNode node;
};

// Every port the node has, with the member it should resolve to and the value type that member
// must report.
TEST_F(ParticleNodeTest, EachPortAnswersItsIdWithItsTypeAndDefault) {
  struct Case {
    SGPortID id;
    SGPort* port;
    SGPortValueType type;
  } cases[] = {
      {SGPortID::time, &node.time, SGPortValueType::NUMBER},
      {SGPortID::spawnParticles, &node.spawnParticles, SGPortValueType::BOOLEAN},
      {SGPortID::numParticles, &node.numParticles, SGPortValueType::INTEGER},
      {SGPortID::image, &node.image, SGPortValueType::IMAGE},
      {SGPortID::direction, &node.direction, SGPortValueType::NUMBER},
      {SGPortID::lifetime, &node.lifetime, SGPortValueType::NUMBER},
      {SGPortID::lifestart, &node.lifestart, SGPortValueType::NUMBER},
      {SGPortID::color, &node.color, SGPortValueType::COLOR},
      {SGPortID::colorTarget, &node.colorTarget, SGPortValueType::COLOR},
      {SGPortID::colorTransitionTime, &node.colorTransitionTime, SGPortValueType::NUMBER},
      {SGPortID::x, &node.x, SGPortValueType::NUMBER},
      {SGPortID::y, &node.y, SGPortValueType::NUMBER},
      {SGPortID::rotation, &node.rotation, SGPortValueType::NUMBER},
      {SGPortID::size, &node.size, SGPortValueType::NUMBER},
      {SGPortID::sizeTarget, &node.sizeTarget, SGPortValueType::NUMBER},
      {SGPortID::sizeTransitionTime, &node.sizeTransitionTime, SGPortValueType::NUMBER},
      {SGPortID::gravityX, &node.gravityX, SGPortValueType::NUMBER},
      {SGPortID::gravityY, &node.gravityY, SGPortValueType::NUMBER},
      {SGPortID::speed, &node.speed, SGPortValueType::NUMBER},
      {SGPortID::angularVelocity, &node.angularVelocity, SGPortValueType::NUMBER},
      {SGPortID::blendingMode, &node.blendingMode, SGPortValueType::INTEGER},
  };
  for (const Case& c : cases) {
    // On failure the trace shows the numeric port id.
    SCOPED_TRACE(static_cast<int>(c.id));
    EXPECT_EQ(node.portForID(c.id), c.port);
    EXPECT_EQ(c.port->valueType(), c.type);
    EXPECT_EQ(c.port->owner(), &node);
    EXPECT_TRUE(c.port->destinations().empty());  // no outputs to feed
    // Colours start white; every other port reads 0 (and any non-colour port reads as white too).
    EXPECT_EQ(c.port->colorValue(), SGColor{});
    if (c.type != SGPortValueType::COLOR) {
      EXPECT_EQ(c.port->numberValue(), 0.0f);
    }
  }
  // Ids that other node kinds use must answer null here.
  for (SGPortID other : {SGPortID::value, SGPortID::output, SGPortID::angle, SGPortID::width}) {
    EXPECT_EQ(node.portForID(other), nullptr);
  }
  EXPECT_EQ(node.classBits(), SGParticleSystemNodeClass | SGRenderNodeClass);
  EXPECT_EQ(node.layer(), 0);
  EXPECT_TRUE(node.outputPorts().empty());
}

// setValue alone does not create records: they appear only when compute runs.
TEST_F(ParticleNodeTest, BeforeTheFirstComputationThereAreNoParticlesAndTheImageShowsItsWholeTexture) {
  node.numParticles.setValue(10);
  EXPECT_EQ(node.particles(), nullptr);
  EXPECT_EQ(node.particleCount(), 0);
  const SGTextureRect& rect = node.parameters().image.rect;
  // The default image rectangle spans the unit square, and the texture is 0.
  EXPECT_EQ((std::array{rect.x0, rect.y0, rect.x1, rect.y1}), (std::array{0.0f, 0.0f, 1.0f, 1.0f}));
  EXPECT_EQ(node.parameters().image.texture, 0u);
}

TEST_F(ParticleNodeTest, TheFirstComputationSizesTheRecordsWithinTheCap) {
  // The most records one node allocates; larger requests are clamped to it.
  constexpr int32_t cap = SGParticleSystemNode::kMaxParticles;
  // Zero and negative counts give no records, counts up to the cap are kept exactly, and counts
  // above it are clamped and logged. INT32_MIN and INT32_MAX test both extremes of the range.
  struct Case {
    int32_t requested;
    int32_t made;
    bool logged;  // a request above the cap is reported
  } cases[] = {
      {0, 0, false},   {-5, 0, false},         {INT32_MIN, 0, false}, {1, 1, false},
      {2001, 2001, false}, {cap, cap, false}, {cap + 1, cap, true},  {INT32_MAX, cap, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    // A new node for each case, because only a node's first computation sizes its records.
    SGParticleSystemNode fresh;
    fresh.numParticles.storeValue(c.requested);
    // The capture starts just before compute, so only this computation's messages are checked.
    LogCapture log;
    fresh.compute();
    ASSERT_EQ(fresh.particleCount(), c.made);
    EXPECT_EQ(fresh.particles() != nullptr, c.made > 0);
    EXPECT_EQ(log.contains("above the limit"), c.logged) << log.text();
    // Every record is there and zeroed but for its first birth time; the last one is touched to show the
    // buffer really holds `made` records (the sanitizer build checks the write).
    if (c.made == 0) continue;
    // The first and last indices; with one record both are index 0.
    for (int32_t i : {0, c.made - 1}) {
      SGParticle& particle = fresh.particles()[i];
      EXPECT_EQ(particle.lifeSpan, 0.0f);
      EXPECT_EQ(particle.initialised, 0);
      particle.startX = 1.0f;
    }
  }
}

TEST_F(ParticleNodeTest, CountAndFirstBirthsAreFixedByTheFirstComputation) {
  // A system whose first computation made no records gets none from a later, larger count.
  start(0);
  node.numParticles.setValue(10);
  node.compute();
  EXPECT_EQ(node.particleCount(), 0) << "an empty system stays empty";
  EXPECT_EQ(node.particles(), nullptr);

  SGParticleSystemNode other;
  other.numParticles.storeValue(5);
  other.lifestart.storeValue(4.0f);
  other.compute();
  // The record pointer is kept to show the later computation neither reallocates the records nor
  // redraws their births.
  const SGParticle* records = other.particles();
  float firstBirth = records[0].birthTime;
  // Count and lifestart are ignored after the first computation, but lifetime still reaches the
  // parameter block.
  other.numParticles.setValue(50);
  other.lifestart.setValue(-9.0f);
  other.lifetime.setValue(3.0f);
  other.compute();
  EXPECT_EQ(other.particleCount(), 5);
  EXPECT_EQ(other.particles(), records);
  EXPECT_EQ(other.particles()[0].birthTime, firstBirth);
  EXPECT_EQ(other.parameters().lifestart, 4.0f);
  EXPECT_EQ(other.parameters().lifetime, 3.0f) << "other inputs still reach the block";
}

TEST_F(ParticleNodeTest, FirstBirthsSpreadBetweenNowAndLifestart) {
  struct Case {
    float lifestart, lo, hi;
  } cases[] = {{0.0f, 0.0f, 0.0f}, {-3.0f, -3.0f, 0.0f}, {3.0f, 0.0f, 3.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lifestart);
    SGParticleSystemNode system;
    start(system, 1000, c.lifestart);
    expectSpread(system, &SGParticle::birthTime, c.lo, c.hi);
    // Births are set, but no record is filled until randomizeParticle runs on it.
    for (const SGParticle& particle : particlesOf(system)) ASSERT_EQ(particle.initialised, 0);
  }
}

TEST_F(ParticleNodeTest, LifeSpansLieBetweenHalfTheLifetimeAndTheLifetime) {
  struct Case {
    float lifetime, lo, hi;
  } cases[] = {{2.0f, 1.0f, 2.0f}, {-2.0f, -2.0f, -1.0f}, {0.0f, 0.0f, 0.0f}, {0.5f, 0.25f, 0.5f}};
  // Records are made once; each case recomputes and then refills every record.
  start(1000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lifetime);
    node.lifetime.setValue(c.lifetime);
    node.compute();
    for (SGParticle& particle : particles()) node.randomizeParticle(&particle);
    expectSpread(node, &SGParticle::lifeSpan, c.lo, c.hi);
  }
}

TEST_F(ParticleNodeTest, VelocityPointsAlongTheDirectionInDegrees) {
  struct Case {
    float direction, speed, vx, vy;
  } cases[] = {
      {0.0f, 10.0f, 10.0f, 0.0f},  {90.0f, 10.0f, 0.0f, 10.0f},   {180.0f, 10.0f, -10.0f, 0.0f},
      {270.0f, 4.0f, 0.0f, -4.0f}, {45.0f, std::sqrt(2.0f), 1.0f, 1.0f}, {-90.0f, 3.0f, 0.0f, -3.0f},
      {30.0f, 0.0f, 0.0f, 0.0f},
  };
  start(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    node.direction.setValue(c.direction);
    node.speed.setValue(c.speed);
    node.compute();
    // The tolerance covers float cos and sin, which miss exact zeros at 90° and 270°.
    EXPECT_NEAR(node.parameters().velocityX, c.vx, 1e-5);
    EXPECT_NEAR(node.parameters().velocityY, c.vy, 1e-5);
  }
}

TEST_F(ParticleNodeTest, RandomizeParticleStartsAParticleFromTheLatestInputs) {
  // Two records, with first births spread over [0, 5].
  start(2, 5.0f);
  node.x.setValue(10.0f);
  node.y.setValue(-20.0f);
  node.rotation.setValue(30.0f);
  node.size.setValue(4.0f);
  node.sizeTarget.setValue(8.0f);
  node.colorTransitionTime.setValue(1.5f);
  node.angularVelocity.setValue(45.0f);
  node.direction.setValue(90.0f);
  node.speed.setValue(2.0f);
  node.lifetime.setValue(6.0f);
  // Only after compute do the new inputs reach the block that randomizeParticle copies from.
  node.compute();
  SGParticle& particle = node.particles()[0];
  // The birth time is saved to show that filling a record leaves it unchanged.
  float birth = particle.birthTime;
  node.randomizeParticle(&particle);
  EXPECT_EQ(particle.birthTime, birth);
  EXPECT_EQ(particle.initialised, 1);
  // A lifetime of 6 bounds the drawn life span to [3, 6].
  EXPECT_GE(particle.lifeSpan, 3.0f);
  EXPECT_LE(particle.lifeSpan, 6.0f);
  EXPECT_EQ(particle.velocityX, node.parameters().velocityX);
  // Direction 90 at speed 2 gives velocity (0, 2), within rounding.
  EXPECT_NEAR(particle.velocityY, 2.0f, 1e-6);
  EXPECT_EQ((std::array{particle.startX, particle.startY, particle.startRotation, particle.angularVelocity,
                        particle.colorTransitionTime}),
            (std::array{10.0f, -20.0f, 30.0f, 45.0f, 1.5f}));
  // Width and height both start at size and both aim at sizeTarget.
  EXPECT_EQ((std::array{particle.startWidth, particle.startHeight, particle.targetWidth, particle.targetHeight}),
            (std::array{4.0f, 4.0f, 8.0f, 8.0f}));

  // A moved emitter reaches the next particle started, not the one already under way.
  node.x.setValue(99.0f);
  // Without this compute, the new x would not reach the particle started next.
  node.compute();
  node.randomizeParticle(&node.particles()[1]);
  EXPECT_EQ(node.particles()[1].startX, 99.0f);
  // particle refers to record 0, which keeps the x it was started with.
  EXPECT_EQ(particle.startX, 10.0f);
  // A null record is accepted with no effect the test can see.
  node.randomizeParticle(nullptr);  // ignored
}

TEST_F(ParticleNodeTest, TheSameSeedGivesTheSameParticles) {
  // Each call reseeds the generator and builds a new node of 20 records. It collects each record's
  // birth time from compute and its life span from randomizeParticle, 40 values in all.
  auto draw = [](int32_t seed) {
    zrEngineRandom().seed(seed);
    SGParticleSystemNode system;
    system.numParticles.storeValue(20);
    system.lifestart.storeValue(2.0f);
    system.lifetime.storeValue(1.0f);
    system.compute();
    std::vector<float> values;
    for (int32_t i = 0; i < system.particleCount(); ++i) {
      system.randomizeParticle(&system.particles()[i]);
      values.push_back(system.particles()[i].birthTime);
      values.push_back(system.particles()[i].lifeSpan);
    }
    return values;
  };
  EXPECT_EQ(draw(7), draw(7));
  // A different seed must change at least one of the 40 values.
  EXPECT_NE(draw(7), draw(8));
}

// One particle record and what advancing it to a time gives.
struct AdvanceCase {
  // Label shown in the failure trace.
  const char* what;
  float birthTime, lifeSpan;
  int32_t initialised;
  // The time the record is advanced to.
  float now;
  // Whether spawning is on during the advance.
  bool spawn;
  // Whether advanceParticle should report the particle drawn.
  bool drawn;
  // Expected birth time after the advance; -1 marks a retired record.
  float birthAfter;
  bool randomized;  // whether randomizeParticle filled it (its life span then lies in [2, 4])
};

TEST_F(ParticleNodeTest, AdvancingDrawsLivingParticlesAndBearsOrRetiresSpentOnes) {
  // The rules the table traces. A particle is drawn while 0 < now - birth < lifeSpan. A spent
  // record whose birth has been reached is born again at now and refilled when spawning is on;
  // otherwise it is retired to -1. A negative birth time never comes alive. A living but unfilled
  // record is filled and still drawn. Example: birth 1, span 3, now 4 gives age 3, which is spent,
  // so the record is reborn at 4.
  const AdvanceCase cases[] = {
      {"fresh record, first frame, spawning", 0, 0, 0, 0, true, false, 0, true},
      {"fresh record, first frame, not spawning", 0, 0, 0, 0, false, false, -1, false},
      {"fresh record reached later", 1, 0, 0, 2.5f, true, false, 2.5f, true},
      {"first birth still to come", 2, 0, 0, 1, true, false, 2, false},
      {"first birth in the past is never reached", -0.5f, 0, 0, 0, true, false, -0.5f, false},
      {"alive", 1, 3, 1, 2, false, true, 1, false},
      {"alive but never filled", 1, 3, 0, 2, false, true, 1, true},
      {"age exactly 0 is not alive", 2, 3, 1, 2, false, false, 2, false},
      {"life span reached, spawning", 1, 3, 1, 4, true, false, 4, true},
      {"life span reached, not spawning", 1, 3, 1, 4, false, false, -1, false},
      {"long past its span, spawning", 1, 3, 1, 40, true, false, 40, true},
      {"retired stays retired", -1, 3, 1, 40, true, false, -1, false},
      {"negative life span is never alive", 0, -1.5f, 1, 0.5f, true, false, 0.5f, true},
  };
  start(1);
  // A lifetime of 4 means refilled records get life spans in [2, 4].
  node.lifetime.setValue(4.0f);
  node.compute();
  for (const AdvanceCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from its own zeroed record.
    SGParticle particle{};
    particle.birthTime = c.birthTime;
    particle.lifeSpan = c.lifeSpan;
    particle.initialised = c.initialised;
    SGParticleQuad quad{};
    // A sentinel width: advanceParticle leaves it in place unless it writes the quad.
    quad.width = -7.0f;
    EXPECT_EQ(node.advanceParticle(particle, c.now, c.spawn, false, quad), c.drawn);
    EXPECT_EQ(particle.birthTime, c.birthAfter);
    // A record that is refilled becomes initialised; any other record keeps its flag.
    EXPECT_EQ(particle.initialised, (c.initialised != 0 || c.randomized) ? 1 : 0);
    if (c.randomized) {
      EXPECT_GE(particle.lifeSpan, 2.0f);
      EXPECT_LE(particle.lifeSpan, 4.0f);
    } else {
      EXPECT_EQ(particle.lifeSpan, c.lifeSpan);
    }
    EXPECT_EQ(quad.width == -7.0f, !c.drawn) << "only a drawn particle gets a quad";
  }
}

TEST_F(ParticleNodeTest, ALivingParticleMovesTurnsGrowsAndChangesColourWithAge) {
  start(1);
  node.x.setValue(10.0f);
  node.y.setValue(20.0f);
  // Speed 2 at direction 0 gives velocity (2, 0). Gravity is (0, -4).
  node.speed.setValue(2.0f);  // direction 0
  node.gravityY.setValue(-4.0f);
  node.rotation.setValue(30.0f);
  node.angularVelocity.setValue(10.0f);
  SGParticle particle = startGrowingAndFading(SGColor{1.0f, 0.0f, 0.0f, 1.0f}, SGColor{0.0f, 0.0f, 1.0f, 0.5f});
  // Born at 1, so each case advances to 1 + age.
  particle.birthTime = 1.0f;

  struct Case {
    float age;
    bool premultiplied;
    SGParticleQuad quad;
  } cases[] = {
      {1.0f, false, {12.0f, 18.0f, 4.0f, 4.0f, 40.0f, {0.5f, 0.0f, 0.5f, 0.75f}}},
      {1.0f, true, {12.0f, 18.0f, 4.0f, 4.0f, 40.0f, {0.375f, 0.0f, 0.375f, 0.75f}}},
      {0.5f, false, {11.0f, 19.5f, 3.0f, 3.0f, 35.0f, {0.75f, 0.0f, 0.25f, 0.875f}}},
      {3.0f, false, {16.0f, 2.0f, 6.0f, 6.0f, 60.0f, {0.0f, 0.0f, 1.0f, 0.5f}}},  // both transitions over
      {2.0f, true, {14.0f, 12.0f, 6.0f, 6.0f, 50.0f, {0.0f, 0.0f, 0.5f, 0.5f}}},   // exactly at their end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "age " << c.age << (c.premultiplied ? " premultiplied" : ""));
    SGParticleQuad quad{};
    // No spawning; with lifetime 100 the life span is at least 50, so every age here is alive.
    ASSERT_TRUE(node.advanceParticle(particle, 1.0f + c.age, false, c.premultiplied, quad));
    // All expected values are exact in float, so plain equality is used.
    EXPECT_EQ((std::array{quad.x, quad.y, quad.width, quad.height, quad.rotation}),
              (std::array{c.quad.x, c.quad.y, c.quad.width, c.quad.height, c.quad.rotation}));
    EXPECT_EQ(quad.color, c.quad.color);
  }
}

TEST_F(ParticleNodeTest, ALivingParticleKeepsItsStartButFollowsTheCurrentGravitySizeAndColourInputs) {
  start(1);
  SGParticle particle = startGrowingAndFading(SGColor{0.0f, 0.0f, 0.0f, 1.0f}, SGColor{1.0f, 1.0f, 1.0f, 1.0f});

  // New inputs after the particle is filled: x is ignored, while gravity and both transition times
  // are read at each advance.
  node.x.setValue(50.0f);  // the emitter moves: only new particles start there
  node.gravityX.setValue(2.0f);
  node.sizeTransitionTime.setValue(4.0f);
  node.colorTransitionTime.setValue(4.0f);
  node.compute();
  SGParticleQuad quad{};
  ASSERT_TRUE(node.advanceParticle(particle, 1.0f, false, false, quad));
  // Width 2 + 4·(1/4) = 3, and red is 1/4 of the way from 0 to 1.
  EXPECT_EQ(quad.x, 1.0f);       // 0 + 1 × (0 + 1 × 0.5 × 2)
  EXPECT_EQ(quad.width, 3.0f);   // a quarter of the way at the new transition time
  EXPECT_EQ(quad.color.r, 0.25f);
  // The colour stops changing at the transition time the particle was born with.
  ASSERT_TRUE(node.advanceParticle(particle, 2.5f, false, false, quad));
  EXPECT_EQ(quad.color, node.parameters().colorTarget);
  EXPECT_EQ(quad.width, 4.5f);
}

// A whole emitter run frame by frame, as a render manager drives it.
TEST_F(ParticleNodeTest, AnEmitterFillsUpKeepsItsParticlesAliveAndEmptiesWhenSpawningStops) {
  // 200 records, stepped at 60 frames per unit of time.
  constexpr int32_t kCount = 200;
  constexpr float kStep = 1.0f / 60.0f;
  // Stored before start, so the first computation reads them.
  node.lifetime.storeValue(1.0f);
  node.spawnParticles.storeValue(true);
  // First births spread over [0, 1].
  start(kCount, 1.0f);
  // Each frame recomputes the node so that set inputs take effect, advances every record with the
  // spawn flag read from its port, and returns how many were drawn.
  auto frame = [this](float now) {
    node.compute();
    int alive = 0;
    bool spawn = node.spawnParticles.boolValue();
    for (SGParticle& particle : particles()) {
      SGParticleQuad quad;
      alive += node.advanceParticle(particle, now, spawn, false, quad) ? 1 : 0;
    }
    return alive;
  };
  int frameNumber = 0;
  // Time is derived from the frame number rather than summed, so each frame's time is frameNumber
  // × kStep.
  auto now = [&] { return static_cast<float>(frameNumber) * kStep; };
  // Half-way through the first births, about half the particles have been born; none is drawn on its birth frame.
  for (; now() < 0.5f; ++frameNumber) frame(now());
  int halfWay = frame(now());
  // Bounds of 60 and 140 out of 200.
  EXPECT_GT(halfWay, kCount * 3 / 10);
  EXPECT_LT(halfWay, kCount * 7 / 10);
  // Once every first birth is past, each particle misses only the frame of each rebirth.
  for (++frameNumber; now() < 1.1f; ++frameNumber) frame(now());
  // At least 181 of 200 records must be drawn on each frame up to time 3.
  for (; now() < 3.0f; ++frameNumber) ASSERT_GT(frame(now()), kCount * 9 / 10) << now();
  // Spawning off: every particle ends its current life and is retired for good.
  node.spawnParticles.setValue(false);
  // Life spans are at most 1, so by 4.1 every life under way at 3 has ended and its record has
  // been retired.
  for (; now() < 4.1f; ++frameNumber) frame(now());
  EXPECT_EQ(frame(now()), 0);
  // Every record ends retired, marked -1.
  for (const SGParticle& particle : particles()) ASSERT_EQ(particle.birthTime, -1.0f);
  node.spawnParticles.setValue(true);
  // Turning spawning back on, a unit later, brings none back.
  EXPECT_EQ(frame(now() + 1.0f), 0) << "retired particles are not born again";
}

// The node as the scripts make it: through a space, computed with its space, seeded by the scripts.
class ParticleScriptTest : public SceneGraphTest {};

TEST_F(ParticleScriptTest, ASpaceMakesTheNodeAndItsFirstComputationFixesTheCount) {
  check(R"lua(
    scene, space = newScene()
    ps = space:createNode(SG.particleSystemNode)
    expect("a render node", getmetatable(ps), debug.getregistry()["scenegraph.renderNodeMT"])
    expect("render nodes", space:countRenderNodes(), 1)
    ps.numParticles:setValue(300, true)
    ps.lifestart:setValue(-2, true)
    ps.x:setValue(12.5, true)
  )lua");
  // The cast confirms that the node the script named ps is a particle system.
  auto* system = dynamic_cast<SGParticleSystemNode*>(node("ps"));
  ASSERT_NE(system, nullptr);
  SGScene* scene = this->scene("scene");
  // Rendering computes the node, and that first computation fixes 300 records.
  scene->render();
  EXPECT_EQ(system->particleCount(), 300);
  EXPECT_EQ(system->parameters().x, 12.5f);
  // A new count is ignored after the first computation; a new x still reaches the parameter block.
  run("ps.numParticles:setValue(10, true) ps.x:setValue(-1, true)");
  scene->render();
  EXPECT_EQ(system->particleCount(), 300);
  EXPECT_EQ(system->parameters().x, -1.0f);
  run("scene:delete()");
}

TEST_F(ParticleScriptTest, TheScriptsSeedTheParticlesThroughTheEngineGenerator) {
  // Scripts and native code draw from one generator.
  EXPECT_EQ(&zrEngineRandom(), m_engine->state()->random);
  auto firstBirths = [this](int seed) {
    // Each run reseeds the generator through the scripts, builds a node with 8 records and births
    // over [0, 5], and computes it.
    run("callbacks.setRandomSeed(" + std::to_string(seed) + R"lua()
      scene, space = newScene()
      ps = space:createNode(SG.particleSystemNode)
      ps.numParticles:setValue(8, true)
      ps.lifestart:setValue(5, true)
      ps:compute()
    )lua");
    auto* system = dynamic_cast<SGParticleSystemNode*>(node("ps"));
    std::vector<float> births;
    // If no node is found, the list stays empty and the size check below fails instead of
    // dereferencing null.
    for (int32_t i = 0; system && i < system->particleCount(); ++i) births.push_back(system->particles()[i].birthTime);
    run("scene:delete()");
    return births;
  };
  std::vector<float> first = firstBirths(3);
  ASSERT_EQ(first.size(), 8u);
  // The same seed must give the same births; another seed must give different ones.
  EXPECT_EQ(firstBirths(3), first);
  EXPECT_NE(firstBirths(4), first);
}

}  // namespace
}  // namespace zrtest
