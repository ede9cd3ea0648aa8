// Pixels, metres, radians and degrees at the module's boundary, and the records the setters fill.
#include <cmath>

#include "CollisionRecords.h"
#include "PhysicsTestSupport.h"

namespace zrtest {
namespace {

class UnitsTest : public PhysicsTest {};

// An empty setup runs nothing new and reads the state the earlier cases left in the same engine.
struct ValueCase {
  const char* setup;
  const char* expression;
  double expected;
  double tolerance;
};

// Float storage makes 33 px come back as 33.0000013, so values are compared relative to their size.
TEST_F(UnitsTest, ValuesCrossAtTheStatedFactors) {
  // World positions such as worldCenter come back in metres (100, 50 px is 2, 1 m).
  // angularVelocity() gives degrees (π rad/s is 180), while getProperties gives radians. An actor
  // ID of 2^32 + 5 keeps only its low 32 bits, which is 5.
  const ValueCase cases[] = {
      // gravity shows in the velocity one step gives: 500 px/s² for 1/60 s
      {"world = P.World.new(0, 500, true) b = makeBody(world, {}) world:step(1/60, 8, 3)",
       "select(2, b:linearVelocity())", 500.0 / 60, 1e-4},
      {"world = P.World.new(0, 500, true) world:setGravity(0, -250) b = makeBody(world, {}) world:step(1/60, 8, 3)",
       "select(2, b:linearVelocity())", -250.0 / 60, 1e-4},
      {"world = P.World.new(0, 0, true) b = makeBody(world, { x = 100, y = 50 })", "select(1, b:position())", 100,
       1e-4},
      {"", "select(2, b:position())", 50, 1e-4},
      {"", "select(1, b:worldCenter())", 2, 1e-6},
      {"", "select(2, b:worldCenter())", 1, 1e-6},
      {"b:setLinearVelocity(33, -7)", "select(1, b:linearVelocity())", 33, 1e-4},
      {"", "select(2, b:linearVelocity())", -7, 1e-4},
      {"b:setAngularVelocity(math.pi)", "b:angularVelocity()", 180, 1e-4},
      {"", "select(6, b:getProperties())", M_PI, 1e-6},
      {"", "select(3, b:getProperties())", 33, 1e-4},
      {"b:setPositionAndAngle(-40, 60, 0.5)", "select(2, b:getProperties())", 60, 1e-4},
      {"", "b:angle()", 0.5, 1e-6},
      {"", "select(5, b:getProperties())", 0.5, 1e-6},
      {"b:setAngularDamping(0.25)", "b:angularDamping()", 0.25, 1e-7},
      {"b:setCenterOfMass(5, -3)", "select(1, b:centerOfMass())", 5, 1e-4},
      {"", "select(8, b:getProperties())", -3, 1e-4},
      {"d = P.BodyDefinition.new() d:setActorID(77) a = world:createBody(d)", "a:actorID()", 77, 0},
      {"d:setActorID(2^32 + 5) a = world:createBody(d)", "a:actorID()", 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.setup) + " -> " + c.expression);
    run(c.setup);
    double value = number(c.expression);
    // The tolerance scales with the expected value once that value is above 1: for 100 px, 1e-4
    // allows 0.01.
    EXPECT_NEAR(value, c.expected, c.tolerance * std::max(1.0, std::fabs(c.expected)));
  }
}

// Both bodies have their centre at 100 px, which is 2 m. a is pushed through (2, 2) m, so it gets
// no torque. b is pushed at 1 m below its centre, giving a torque of (0, 1) × (500, 0) = -500, so
// its spin is negative.
TEST_F(UnitsTest, ForcePointIsInMetres) {
  // A force at the centre gives no spin; the same force 1 m (not 1 px) off the centre does.
  run(R"(
    world = P.World.new(0, 0, true)
    a = makeBody(world, { x = 100, y = 100 })
    b = makeBody(world, { x = 100, y = 100 })
    a:applyForce(500, 0, 2, 2)
    b:applyForce(500, 0, 2, 3)
    world:step(1/60, 8, 3)
  )");
  EXPECT_NEAR(number("select(1, a:linearVelocity())"), number("select(1, b:linearVelocity())"), 1e-6);
  EXPECT_EQ(number("a:angularVelocity()"), 0);
  EXPECT_LT(number("b:angularVelocity()"), -1);
}

TEST_F(UnitsTest, FixtureDefinitionSettersReachTheFixture) {
  run(R"(
    world = P.World.new(0, 0, true)
    body = makeBody(world, { noFixture = true })
    definition = makeFixtureDefinition({ friction = 50, restitution = 0.5, density = 3, sensor = true })
    fixture = body:createFixture(definition)
  )");
  b2Fixture* f = fixture("fixture");
  ASSERT_NE(f, nullptr);
  // A friction of 50 is stored as 1.
  EXPECT_FLOAT_EQ(f->GetFriction(), 1.0f);
  EXPECT_FLOAT_EQ(f->GetRestitution(), 0.5f);
  EXPECT_FLOAT_EQ(f->GetDensity(), 3.0f);
  EXPECT_TRUE(f->IsSensor());
}

// Half extents are the pixel arguments divided by 50, with a floor of 0.01 m (the literal is the
// float nearest 0.01). So -30 gives the floor, 25 gives 0.5, 100 gives 2, and 0.1 px, which would
// be 0.002 m, is raised to the floor.
TEST_F(UnitsTest, BoxHalfExtentsNeverFallBelowTheSmallest) {
  const struct {
    const char* arguments;
    float halfWidth, halfHeight;
  } cases[] = {
      {"0, 0", 0.009999999776482582f, 0.009999999776482582f},
      {"-30, 25", 0.009999999776482582f, 0.5f},
      {"0 / 0, 50", 0.009999999776482582f, 1.0f},  // fmax gives the smallest extent for NaN
      {"100, 0.1", 2.0f, 0.009999999776482582f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    run(std::string("shape = P.PolygonShape.new() shape:setAsBox(") + c.arguments + ")");
    b2PolygonShape* shape = polygon("shape");
    ASSERT_EQ(shape->m_count, 4);
    EXPECT_FLOAT_EQ(shape->m_vertices[2].x, c.halfWidth);
    EXPECT_FLOAT_EQ(shape->m_vertices[2].y, c.halfHeight);
  }
}

// setType(3) and setType(-1) are ignored, leaving the 2 from the first call, which gives a dynamic
// body. The definition can be changed and used again after createBody.
TEST_F(UnitsTest, BodyDefinitionSetters) {
  run(R"(
    world = P.World.new(0, 0, true)
    d = P.BodyDefinition.new()
    d:setType(2) d:setType(3) d:setType(-1)
    d:setAngle(1.25)
    d:setFixedRotation(true)
    b = world:createBody(d)
    d:setType(1)
    k = world:createBody(d)
  )");
  EXPECT_EQ(body("b")->GetType(), b2_dynamicBody);
  EXPECT_FLOAT_EQ(body("b")->GetAngle(), 1.25f);
  EXPECT_TRUE(body("b")->IsFixedRotation());
  EXPECT_EQ(body("k")->GetType(), b2_kinematicBody);
}

// Each removal takes out one copy of a value, and removing a value that is absent does nothing. So
// categories {4, 7, 4} lose the first 4, then gain 1, giving {7, 4, 1}, and the mask {9, 9} drops
// one 9, then gains 3, giving {9, 3}.
TEST_F(UnitsTest, CollisionCategoriesAddAndRemoveOneCopyAtATime) {
  run(R"(
    world = P.World.new(0, 0, true)
    b, f = makeBody(world, { categories = { 4, 7, 4 }, mask = { 9, 9 } })
    b:removeCollisionCategory(4)
    b:removeCollisionCategory(8)
    b:addCollisionCategory(1)
    f:removeCollisionMaskCategory(9)
    f:addCollisionMaskCategory(3)
  )");
  EXPECT_EQ(actorRecord(body("b"))->categories, (std::vector<int32_t>{7, 4, 1}));
  EXPECT_EQ(fixtureRecord(fixture("f"))->maskCategories, (std::vector<int32_t>{9, 3}));
}

// A definition made from a fixture copies its record (the ID of 5 and the mask {1, 2}). After
// that, the copy and the original change apart: 8 reaches only the copy and 6 only the original. A
// definition made from nil starts with ID 0 and an empty mask.
TEST_F(UnitsTest, FixtureDefinitionFromAFixtureCopiesItsRecord) {
  run(R"(
    world = P.World.new(0, 0, true)
    b, original = makeBody(world, { id = 5, mask = { 1, 2 } })
    copy = P.FixtureDefinition.new(original)
    copy:setShape(makeShape({}))
    copy:addCollisionMaskCategory(8)
    original:addCollisionMaskCategory(6)
    copied = b:createFixture(copy)
    plain = P.FixtureDefinition.new(nil)
    plain:setShape(makeShape({}))
    fresh = b:createFixture(plain)
  )");
  EXPECT_EQ(number("copied:fixtureID()"), 5);
  EXPECT_EQ(fixtureRecord(fixture("copied"))->maskCategories, (std::vector<int32_t>{1, 2, 8}));
  EXPECT_EQ(fixtureRecord(fixture("original"))->maskCategories, (std::vector<int32_t>{1, 2, 6}));
  EXPECT_EQ(number("fresh:fixtureID()"), 0);
  EXPECT_TRUE(fixtureRecord(fixture("fresh"))->maskCategories.empty());
}

TEST_F(UnitsTest, ActorIDIsMinusOneWithoutARecord) {
  run("world = P.World.new(0, 0, true) b = makeBody(world, {})");
  // Once the body's record is released, actorID reports -1.
  releaseActorRecord(body("b"));
  EXPECT_EQ(number("b:actorID()"), -1);
}

// A 20 px square centred on (100, 100) covers 90 to 110 px on each axis, so (105, 95) is inside
// and (115, 100) is outside; a NaN coordinate tests as outside.
TEST_F(UnitsTest, TestPointInPixels) {
  run("world = P.World.new(0, 0, true) b, f = makeBody(world, { x = 100, y = 100, hw = 10, hh = 10 })");
  EXPECT_TRUE(truth("f:testPoint(105, 95)"));
  EXPECT_FALSE(truth("f:testPoint(115, 100)"));
  EXPECT_FALSE(truth("f:testPoint(0 / 0, 100)"));
}

}  // namespace
}  // namespace zrtest
