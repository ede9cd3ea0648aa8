// The centre of mass imposed by the actor record, the mass adjustment, and the guards that keep the engine's
// rotational inertia positive.
#include <cmath>

#include "PhysicsTestSupport.h"

namespace zrtest {
namespace {

class MassTest : public PhysicsTest {
 protected:
  // The body's inertia about its centre of mass, which the engine needs positive to rotate it.
  float centralInertia(const std::string& name) {
    b2Body* b = body(name);
    return b->GetInertia() - b->GetMass() * b2Dot(b->GetLocalCenter(), b->GetLocalCenter());
  }
};

struct MassCase {
  const char* spec;  // shape and density of the fixture
  double centreX;    // actor record centre, pixels
  double mass;
  bool rotates;  // false: no inertia, as for a fixture without density
};

TEST_F(MassTest, FixtureCreationImposesTheRecordCentre) {
  const MassCase cases[] = {
      // a 0.4 m box at its own centre keeps the mass Box2D computed
      {"{ hw = 10, hh = 10 }", 0, 0.16, true},
      // 4 × 4 m box, centre 2 m off: mass·c² (64) exceeds the inertia (42.67), so mass = I / c²
      {"{ hw = 100, hh = 100 }", 100, 16.0 * 32.0 / 12.0 / 4.0, true},
      // the same quotient below 1 gives mass 1
      {"{ hw = 10, hh = 10 }", 50, 1.0, true},
      // an off-centre polygon is still centred on the record's centre
      {"{ vertices = { 100, 0, 140, 0, 140, 40, 100, 40 } }", 0, 0.64, true},
      // a fixture without density leaves a dynamic body its unit mass
      {"{ hw = 10, hh = 10, density = 0 }", 0, 1.0, false},
  };
  run("world = P.World.new(0, 500, true)");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    run("b = makeBody(world, { noFixture = true }) b:setCenterOfMass(" + std::to_string(c.centreX) +
        ", 0) f = b:createFixture(makeFixtureDefinition(" + c.spec + "))");
    ASSERT_NE(fixture("f"), nullptr);
    EXPECT_NEAR(number("b:mass()"), c.mass, 1e-4 * c.mass);
    EXPECT_NEAR(number("select(1, b:centerOfMass())"), c.centreX, 1e-3);
    EXPECT_NEAR(number("select(2, b:centerOfMass())"), 0, 1e-3);
    if (c.rotates)
      EXPECT_GT(centralInertia("b"), 0.0f);
    else
      EXPECT_EQ(body("b")->GetInertia(), 0.0f);
    run("run(world, 60)");
    EXPECT_TRUE(truth("select(2, b:position()) == select(2, b:position())")) << "position is NaN";
  }
}

TEST_F(MassTest, FixtureCreationKeepsTheBodyMoving) {
  run(R"(
    world = P.World.new(0, 0, true)
    b = makeBody(world, {})
    b:setLinearVelocity(120, -30)
    b:setAngularVelocity(2)
    b:createFixture(makeFixtureDefinition({ vertices = { 30, 0, 60, 0, 60, 30 } }))
  )");
  EXPECT_NEAR(number("select(1, b:linearVelocity())"), 120, 1e-3);
  EXPECT_NEAR(number("select(2, b:linearVelocity())"), -30, 1e-3);
  EXPECT_NEAR(number("select(6, b:getProperties())"), 2, 1e-6);
  EXPECT_EQ(eval("table.concat({ b:centerOfMass() }, ',')"), "0,0");
}

TEST_F(MassTest, CentreBeyondWhatTheInertiaCarriesKeepsItPositive) {
  // setCenterOfMass alone would leave the engine a negative inertia about the centre.
  run(R"(
    world = P.World.new(0, 500, true)
    ground = makeBody(world, { type = 0, y = 300, hw = 1000, hh = 10, categories = { 1 }, mask = { 2 } })
    b = makeBody(world, { hw = 100, hh = 100, categories = { 2 }, mask = { 1 } })
    b:setCenterOfMass(100, 0)
    b:applyForce(0, 5000, 3, 0)
    run(world, 120)
  )");
  EXPECT_GT(centralInertia("b"), 0.0f);
  EXPECT_TRUE(std::isfinite(number("b:angularVelocity()")));
  EXPECT_TRUE(std::isfinite(number("select(1, b:position())")));
}

TEST_F(MassTest, DynamicBodiesAlwaysHaveMass) {
  run(R"(
    world = P.World.new(0, 500, true)
    bare = makeBody(world, { noFixture = true })
    b, f = makeBody(world, { hw = 10, hh = 10 })
    b:destroyFixture(f)
    static = makeBody(world, { type = 0, noFixture = true })
    run(world, 60)
  )");
  EXPECT_EQ(number("bare:mass()"), 1);
  EXPECT_EQ(number("b:mass()"), 1);
  EXPECT_EQ(number("static:mass()"), 0);
  // 60 steps of 1/60 s at 500 px/s², velocity first: 500 / 3600 × (60 × 61 / 2) px
  EXPECT_NEAR(number("select(2, bare:position())"), 500.0 / 3600 * 1830, 1e-2);
}

TEST_F(MassTest, FixedRotationBodiesTakeTheCentreWithoutInertia) {
  run(R"(
    world = P.World.new(0, 0, true)
    d = P.BodyDefinition.new() d:setType(2) d:setFixedRotation(true)
    b = world:createBody(d)
    b:setCenterOfMass(100, 0)
    b:createFixture(makeFixtureDefinition({ hw = 100, hh = 100 }))
  )");
  EXPECT_NEAR(number("select(1, b:centerOfMass())"), 100, 1e-3);
  EXPECT_EQ(centralInertia("b"), 0.0f);
}

}  // namespace
}  // namespace zrtest
