// The module's tables and metatables, objects created with each shape and their defaults, and the script map.
#include <cmath>

#include "CollisionRecords.h"
#include "PhysicsTestSupport.h"

namespace zrtest {
namespace {

class ModuleTest : public PhysicsTest {};

struct TypeCase {
  const char* name;
  const char* metatable;
  bool collected;
  const char* functions;  // sorted, space-separated
};

// `collected` is whether the metatable has __gc. Body and Fixture have none; their handles go nil
// when the engine object is destroyed, as KeepsTheScriptMapOfLiveBodiesAndFixtures shows.
const TypeCase kTypes[] = {
    {"World", "physics.WorldMT", true, "createBody destroyBody new setGravity step"},
    {"BodyDefinition", "physics.BodyDefMT", true,
     "addCollisionCategory new setActorID setAngle setFixedRotation setPosition setType"},
    {"Body", "physics.BodyMT", false,
     "actorID addCollisionCategory angle angularDamping angularVelocity applyForce awake centerOfMass "
     "createFixture destroyFixture getProperties linearVelocity mass position removeCollisionCategory "
     "setAngularDamping setAngularVelocity setAwake setCenterOfMass setLinearVelocity setPositionAndAngle "
     "worldCenter"},
    {"FixtureDefinition", "physics.FixtureDefMT", true,
     "addCollisionMaskCategory new setDensity setFixtureID setFriction setIsSensor setRestitution setShape"},
    {"Fixture", "physics.FixtureMT", false,
     "addCollisionMaskCategory body fixtureID removeCollisionMaskCategory testPoint"},
    {"VertexArray", "physics.VertexArrayMT", true, "addVertex new"},
    {"PolygonShape", "physics.PolygonShapeMT", true, "new setAsBox setVertexes"},
    {"CircleShape", "physics.CircleShapeMT", true, "new"},
};

TEST_F(ModuleTest, RegistersEachTypeWithItsMetatableAndFunctions) {
  EXPECT_TRUE(truth("physics == package.loaded.physics"));
  for (const auto& type : kTypes) {
    SCOPED_TRACE(type.name);
    std::string mt = std::string("debug.getregistry()['") + type.metatable + "']";
    std::string table = std::string("physics.") + type.name;
    // The metatable's __index is the public type table, so methods are found there.
    EXPECT_TRUE(truth(mt + ".__index == " + table));
    EXPECT_EQ(eval("type(" + mt + ".__gc)"), type.collected ? "function" : "nil");
    // The type table's keys, sorted and joined, must match exactly, so any extra or missing
    // function fails the test.
    EXPECT_EQ(eval("(function() local names = {} for k in pairs(" + table +
                   ") do names[#names + 1] = k end table.sort(names) return table.concat(names, ' ') end)()"),
              type.functions);
  }
}

TEST_F(ModuleTest, ObjectsCarryTheirTypesMetatable) {
  run(R"(
    world = P.World.new(0, 0, true)
    body, fixture = makeBody(world, {})
    objects = { world, P.BodyDefinition.new(), body, P.FixtureDefinition.new(), fixture, P.VertexArray.new(3),
                P.PolygonShape.new(), P.CircleShape.new(5) }
    names = { "World", "BodyDefinition", "Body", "FixtureDefinition", "Fixture", "VertexArray", "PolygonShape",
              "CircleShape" }
  )");
  for (int i = 1; i <= 8; ++i) {
    std::string index = std::to_string(i);
    EXPECT_TRUE(truth("getmetatable(objects[" + index + "]).__index == physics[names[" + index + "]]")) << i;
  }
}

struct ShapeCase {
  const char* spec;
  b2Shape::Type type;
  double mass;  // density 1, in kilograms over square metres
};

TEST_F(ModuleTest, CreatesABodyAndFixtureWithEachShape) {
  // Masses follow from 20 px = 0.4 m. A 20 × 40 px box is 0.4 × 0.8 m. A 10 px radius is 0.2 m,
  // giving π·0.04. The 20 px square gives 0.16, and the right triangle with 20 px legs gives half
  // of that.
  const ShapeCase cases[] = {
      {"{ hw = 10, hh = 20 }", b2Shape::e_polygon, 0.4 * 0.8},
      {"{ radius = 10 }", b2Shape::e_circle, M_PI * 0.2 * 0.2},
      {"{ vertices = { -10, -10, 10, -10, 10, 10, -10, 10 } }", b2Shape::e_polygon, 0.4 * 0.4},
      {"{ vertices = { 0, 0, 20, 0, 0, 20 } }", b2Shape::e_polygon, 0.5 * 0.4 * 0.4},
  };
  run("world = P.World.new(0, 0, true)");
  for (const auto& shape : cases) {
    SCOPED_TRACE(shape.spec);
    run(std::string("body, fixture = makeBody(world, ") + shape.spec + ")");
    ASSERT_NE(fixture("fixture"), nullptr);
    EXPECT_EQ(fixture("fixture")->GetType(), shape.type);
    EXPECT_NEAR(number("body:mass()"), shape.mass, 1e-6);
    EXPECT_EQ(number("fixture:fixtureID()"), 2);
    EXPECT_TRUE(truth("fixture:body() == body"));
  }
}

TEST_F(ModuleTest, DefinitionsStartWithTheEnginesDefaults) {
  run(R"(
    world = P.World.new(0, 500, true)
    body = world:createBody(P.BodyDefinition.new())
    definition = P.FixtureDefinition.new()
    definition:setShape(makeShape({}))
    fixture = body:createFixture(definition)
    run(world, 10)
  )");
  b2Body* b = body("body");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetType(), b2_staticBody);
  // A bare BodyDefinition gives a static body at the origin, so the ten steps under gravity do not
  // move it.
  EXPECT_EQ(eval("table.concat({ body:position() }, ',')"), "0,0");
  EXPECT_EQ(number("body:angle()"), 0);
  EXPECT_EQ(number("body:actorID()"), 0);
  EXPECT_FALSE(b->IsFixedRotation());
  EXPECT_FALSE(b->IsBullet());
  EXPECT_TRUE(b->IsSleepingAllowed());
  EXPECT_EQ(b->GetGravityScale(), 1.0f);

  b2Fixture* f = fixture("fixture");
  ASSERT_NE(f, nullptr);
  // Friction is stored as a float: 0.2 widened to double is 0.20000000298023224.
  EXPECT_EQ(double(f->GetFriction()), 0.20000000298023224);
  EXPECT_EQ(f->GetRestitution(), 0.0f);
  EXPECT_EQ(f->GetDensity(), 0.0f);
  EXPECT_FALSE(f->IsSensor());
  EXPECT_EQ(f->GetFilterData().categoryBits, 0x0001);
  EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFF);
  EXPECT_EQ(f->GetFilterData().groupIndex, 0);
  EXPECT_EQ(number("fixture:fixtureID()"), 0);
}

TEST_F(ModuleTest, KeepsTheScriptMapOfLiveBodiesAndFixtures) {
  run(R"(
    world = P.World.new(0, 0, true)
    body, fixture = makeBody(world, {})
    function entries()
      local n = 0
      for _ in pairs(__lightuserdata_to_userdata) do n = n + 1 end
      return n
    end
  )");
  // The map holds one entry per live body and per live fixture: one body with one fixture gives 2.
  EXPECT_EQ(number("entries()"), 2);
  lua_State* L = this->L();
  lua_getglobal(L, "__lightuserdata_to_userdata");
  lua_pushlightuserdata(L, body("body"));
  lua_rawget(L, -2);
  lua_getglobal(L, "body");
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  lua_pop(L, 3);

  run("world:destroyBody(body)");
  // Destroying the body removes both its entry and its fixture's, and the fixture's handle then
  // reads nil.
  EXPECT_EQ(number("entries()"), 0);
  EXPECT_EQ(eval("(fixture:fixtureID())"), "nil");  // destroyed with its body

  // After the world is dropped and collected, its body and fixture leave the map and their handles
  // read nil.
  run("body2, fixture2 = makeBody(world, {}) world = nil collectgarbage() collectgarbage()");
  EXPECT_EQ(number("entries()"), 0);
  EXPECT_EQ(eval("(body2:position())"), "nil");
  EXPECT_EQ(eval("(fixture2:body())"), "nil");
}

TEST_F(ModuleTest, FixtureBodyReadsTheMapEntry) {
  // Both map entries are removed by hand while the engine objects still live.
  run(R"(
    world = P.World.new(0, 0, true)
    body, fixture = makeBody(world, {})
    __lightuserdata_to_userdata[next(__lightuserdata_to_userdata, nil)] = nil
    __lightuserdata_to_userdata[next(__lightuserdata_to_userdata, nil)] = nil
  )");
  // fixture:body() goes through the map, so it gives nil. fixtureID still reads the fixture itself
  // and gives 2.
  EXPECT_EQ(eval("fixture:body()"), "nil");
  EXPECT_EQ(number("fixture:fixtureID()"), 2);
}

TEST_F(ModuleTest, RecordsSharedThroughADefinitionLiveWhileUsed) {
  // Both bodies share d's actor record: category 5, added after they were made, still shows in b's
  // record. The record outlives body a, d and fd, and the collections, while b uses it.
  run(R"(
    world = P.World.new(0, 0, true)
    d = P.BodyDefinition.new() d:setActorID(9) d:addCollisionCategory(3)
    a = world:createBody(d) b = world:createBody(d)
    d:addCollisionCategory(5)
    fd = makeFixtureDefinition({ id = 6 })
    fa = a:createFixture(fd) fb = b:createFixture(fd)
    a:destroyFixture(fa)
    world:destroyBody(a)
    d, fd = nil, nil
    collectgarbage() collectgarbage()
    b:addCollisionCategory(4)
  )");
  EXPECT_EQ(number("b:actorID()"), 9);
  EXPECT_EQ(actorRecord(body("b"))->categories, (std::vector<int32_t>{3, 5, 4}));
  EXPECT_EQ(number("fb:fixtureID()"), 6);
}

}  // namespace
}  // namespace zrtest
