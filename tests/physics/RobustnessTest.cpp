// Bad input from scripts: wrong or missing arguments, handles to destroyed objects, shapes and values the engine
// would assert on. Nothing here may end the process, raise a script error, or leave a body in a broken state.
#include <cmath>
#include <regex>

#include "PhysicsTestSupport.h"

namespace zrtest {
namespace {

class RobustnessTest : public PhysicsTest {};

// Every function of each script type is called with no arguments, and then with one to five copies
// of each sample value, both bare and with a live object of its own type first. pcall turns any
// script error into an entry in failures, so one bad function does not stop the sweep.
TEST_F(RobustnessTest, EveryFunctionToleratesAnyArguments) {
  std::string failures;
  // Refusal reports printed during the sweep go to standard output, which is captured here so that
  // they stay out of the test log.
  std::string output = stdoutOf([&] {
    run(R"(
      host = P.World.new(0, 500, true)
      hostBody, hostFixture = makeBody(host, {})
      deadBody, deadFixture = makeBody(host, {})
      host:destroyBody(deadBody)
      -- a live object of each type, to be called with bad values for the other arguments
      live = {
        World = P.World.new(0, 500, true), BodyDefinition = P.BodyDefinition.new(), Body = hostBody,
        FixtureDefinition = P.FixtureDefinition.new(), Fixture = hostFixture, VertexArray = P.VertexArray.new(3),
        PolygonShape = P.PolygonShape.new(), CircleShape = P.CircleShape.new(4),
      }
      samples = { n = 13, nil, 0, -1, 0 / 0, 1 / 0, -1 / 0, 1e300, 2^53, "text", {}, true, deadBody, deadFixture }
      failures = {}
      local function try(name, fname, fn, ...)
        local ok, err = pcall(fn, ...)
        if not ok then failures[#failures + 1] = name .. "." .. fname .. ": " .. tostring(err) end
      end
      for name, functions in pairs({ World = P.World, BodyDefinition = P.BodyDefinition, Body = P.Body,
                                     FixtureDefinition = P.FixtureDefinition, Fixture = P.Fixture,
                                     VertexArray = P.VertexArray, PolygonShape = P.PolygonShape,
                                     CircleShape = P.CircleShape }) do
        for fname, fn in pairs(functions) do
          try(name, fname, fn)
          for i = 1, samples.n do
            local s = samples[i]
            for count = 1, 5 do
              local args = {}
              for k = 1, count do args[k] = s end
              try(name, fname, fn, unpack(args, 1, count))
              args[1] = live[name]
              try(name, fname, fn, unpack(args, 1, count))
            end
          end
        end
      end
      run(host, 30)
    )");
  });
  // An empty join means no call raised a script error.
  EXPECT_EQ(eval("table.concat(failures, '\\n')"), "");
  // After the sweep and the script's run of the host world, the host body's position, angle and
  // mass must still be finite, so no bad value reached its state.
  EXPECT_TRUE(std::isfinite(number("select(1, hostBody:position())")));
  EXPECT_TRUE(std::isfinite(number("select(2, hostBody:position())")));
  EXPECT_TRUE(std::isfinite(number("hostBody:angle()")));
  EXPECT_TRUE(std::isfinite(number("hostBody:mass()")));
}

// One call that must be refused, the value it must return, and the text expected after "assertion
// failed " in its report.
struct RefusalCase {
  const char* call;      // evaluated with body, fixture, other, otherFixture, world and otherWorld set up
  const char* expected;  // the call's result
  const char* report;    // fragment of the refusal report, or "" for none
};

// Each call must return nil, print the expected report (or print nothing), and leave the body, its
// fixtures and the world exactly as the setup made them.
TEST_F(RobustnessTest, RefusedCallsAreReportedAndChangeNothing) {
  const RefusalCase cases[] = {
      {"body:createFixture(P.FixtureDefinition.new())", "nil", "shape != nullptr"},
      {"body:createFixture(defWith(P.PolygonShape.new()))", "nil", "shapeIsUsable(*shape)"},
      {"body:createFixture(defWith(P.CircleShape.new(0)))", "nil", "shapeIsUsable(*shape)"},
      {"body:createFixture(defWith(P.CircleShape.new(-5)))", "nil", "shapeIsUsable(*shape)"},
      {"body:createFixture(defWith(P.CircleShape.new(0 / 0)))", "nil", "shapeIsUsable(*shape)"},
      {"body:createFixture(defWith(P.CircleShape.new(1e300)))", "nil", "shapeIsUsable(*shape)"},
      {"body:createFixture(makeFixtureDefinition({ hw = 1e36, hh = 1e36 }))", "nil", "fixtureMassIsSound"},
      {"body:createFixture(makeFixtureDefinition({ density = 1e38, hw = 1000, hh = 1000 }))", "nil",
       "fixtureMassIsSound"},
      // a small polygon 100 km from its body's origin would leave no inertia about its centre in float sums
      {"body:createFixture(makeFixtureDefinition({ vertices = { 5e6, 0, 5e6 + 20, 0, 5e6, 20 } }))", "nil",
       "fixtureMassIsSound"},
      {"body:destroyFixture(otherFixture)", "nil", "fixture->GetBody() == body"},
      {"otherWorld:destroyBody(body)", "nil", "body->GetWorld() == this"},
      {"body:setPositionAndAngle(0 / 0, 0, 0)", "nil", "position.has_value() && angle.has_value()"},
      {"body:setPositionAndAngle(0, 0, 1 / 0)", "nil", "position.has_value() && angle.has_value()"},
      {"body:setCenterOfMass(1e300, 0)", "nil", "centre.has_value()"},
      {"world:step(0 / 0, 8, 3)", "nil", "timeStep.has_value()"},
      {"P.World.new(0, 1 / 0, true)", "nil", "gravity.has_value()"},
      // ignored without a report: setters given values that are not finite
      {"body:setLinearVelocity(0 / 0, 1)", "nil", ""},
      {"body:setAngularVelocity(1 / 0)", "nil", ""},
      {"body:setAngularDamping(-1)", "nil", ""},
      {"body:applyForce(1 / 0, 0, 0, 0)", "nil", ""},
      {"body:applyForce(1, 0, 0 / 0, 0)", "nil", ""},
      {"world:setGravity(0 / 0, 0)", "nil", ""},
  };
  run(R"(
    function defWith(shape)
      local definition = P.FixtureDefinition.new()
      definition:setShape(shape)
      definition:setDensity(1)
      return definition
    end
    world = P.World.new(0, 500, true)
    otherWorld = P.World.new(0, 500, true)
    body, fixture = makeBody(world, { x = 25, y = 50 })
    body:setLinearVelocity(75, 100)
    body:setAngularDamping(0.5)
    other, otherFixture = makeBody(world, { x = 200 })
  )");
  // The cases run one after another on the same world, so each checks that no earlier refusal
  // changed anything.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    std::string result;
    std::string output = stdoutOf([&] { result = eval(c.call); });
    EXPECT_EQ(result, c.expected);
    // A non-empty report fragment must appear after the engine's "assertion failed " prefix; an
    // empty one means the call must stay silent.
    if (*c.report)
      EXPECT_NE(output.find(std::string("assertion failed ") + c.report), std::string::npos) << output;
    else
      EXPECT_EQ(output, "");
    // The eight properties are x, y, x velocity, y velocity, angle, angular velocity and the two
    // centre-of-mass coordinates; 25, 50, 75 and 100 are the setup's values, so none of the
    // refused setters got through.
    EXPECT_EQ(eval("table.concat({ body:getProperties() }, ',')"), "25,50,75,100,0,0,0,0");
    EXPECT_EQ(number("body:angularDamping()"), 0.5);
    // Two bodies means no refused create or destroy took effect, including the destroy attempted
    // through otherWorld.
    EXPECT_EQ(world("world")->GetBodyCount(), 2);
    // The body still has its one fixture, and otherFixture still belongs to other, so the refused
    // destroyFixture left both fixture lists alone.
    EXPECT_EQ(body("body")->GetFixtureList(), fixture("fixture"));
    EXPECT_EQ(fixture("fixture")->GetNext(), nullptr);
    EXPECT_EQ(fixture("otherFixture")->GetBody(), body("other"));
  }
  // One step of 1/60 s under 500 px/s² gravity must add 500/60 ≈ 8.33 px/s to the y velocity of
  // 100, showing the body is still dynamic and its velocity was never set to a non-finite value.
  run("world:step(1 / 60, 8, 3)");
  EXPECT_NEAR(number("select(2, body:linearVelocity())"), 100 + 500.0 / 60, 1e-3);
}

// regex_match has to match the whole output, so the report must be exactly one line: the source
// file and line, "assertion failed" and the failed expression.
TEST_F(RobustnessTest, ReportsUseTheEnginesAssertionFormat) {
  run("world = P.World.new(0, 0, true) body = makeBody(world, {})");
  std::string output = stdoutOf([&] { run("body:createFixture(P.FixtureDefinition.new())"); });
  EXPECT_TRUE(std::regex_match(output, std::regex("World\\.cpp:[0-9]+ assertion failed shape != nullptr\n"))) << output;
}

// Destroying a fixture or a body twice must do nothing the second time; after that, every call
// through the old handles gives nil.
TEST_F(RobustnessTest, HandlesToDestroyedObjectsDoNothing) {
  run(R"(
    world = P.World.new(0, 500, true)
    body, fixture = makeBody(world, {})
    second = body:createFixture(makeFixtureDefinition({ radius = 5 }))
    body:destroyFixture(second)
    body:destroyFixture(second)
    world:destroyBody(body)
    world:destroyBody(body)
    replacement, replacementFixture = makeBody(world, { x = 50 })
  )");
  const char* reads[] = {"body:position()",
                         "body:mass()",
                         "body:actorID()",
                         "fixture:fixtureID()",
                         "fixture:body()",
                         "second:testPoint(0, 0)",
                         "body:createFixture(makeFixtureDefinition({}))"};
  for (const char* read : reads) EXPECT_EQ(eval(read), "nil") << read;
  // A new body may reuse the address of a destroyed one; the old handle still names nothing.
  EXPECT_NEAR(number("select(1, replacement:position())"), 50, 1e-4);
  // A definition built from a destroyed fixture is still made, which suggests it does not read
  // anything through the dead fixture.
  EXPECT_EQ(eval("P.FixtureDefinition.new(fixture) ~= nil"), "true");
  // The count of 1 is the replacement alone: the second destroyBody did not remove it, even if it
  // reuses the destroyed body's address.
  EXPECT_EQ(world("world")->GetBodyCount(), 1);
}

// Each finaliser is called twice directly from the script; the second call must do nothing, and
// the finalised objects must then act as empty.
TEST_F(RobustnessTest, FinalisersCalledByScriptsRunOnce) {
  std::string output = stdoutOf([&] {
    run(R"(
    world = P.World.new(0, 500, true)
    body, fixture = makeBody(world, {})
    shape = P.PolygonShape.new() shape:setAsBox(5, 5)
    definition = P.FixtureDefinition.new() definition:setShape(shape)
    bodyDefinition = P.BodyDefinition.new()
    array = P.VertexArray.new(3)
    for _, object in ipairs({ shape, definition, bodyDefinition, array, world }) do
      getmetatable(object).__gc(object)
      getmetatable(object).__gc(object)
    end
    result = { body:createFixture(definition), world:createBody(bodyDefinition), body:position(),
               array:addVertex(0, 1, 1), shape:setAsBox(1, 1) }
    other = P.World.new(0, 0, true)
    otherBody = makeBody(other, {})
    fresh = P.FixtureDefinition.new() fresh:setShape(shape)
    result.shapeGone = otherBody:createFixture(fresh)
  )");
  });
  // None of the calls on finalised objects returns a value, so the result table stays empty.
  EXPECT_EQ(number("#result"), 0);
  // The definition's shape was finalised, so createFixture refuses it with the missing-shape
  // report.
  EXPECT_NE(output.find("shape != nullptr"), std::string::npos);
  // A shape that was finalised and then given to a fresh definition in another world still yields
  // no fixture.
  EXPECT_EQ(eval("result.shapeGone"), "nil");
}

// The box is referenced only by the definition, so two full collections would free it if the
// definition did not hold it. setShape with a VertexArray is not a shape and must leave the box in
// place.
TEST_F(RobustnessTest, ADefinitionKeepsItsShapeAlive) {
  run(R"(
    world = P.World.new(0, 0, true)
    body = makeBody(world, { noFixture = true })
    definition = P.FixtureDefinition.new()
    definition:setShape((function() local s = P.PolygonShape.new() s:setAsBox(10, 10) return s end)())
    definition:setShape(P.VertexArray.new(3))
    collectgarbage() collectgarbage()
    fixture = body:createFixture(definition)
    definition:setShape(P.CircleShape.new(7))
    collectgarbage() collectgarbage()
    circle = body:createFixture(definition)
  )");
  ASSERT_NE(fixture("fixture"), nullptr);
  EXPECT_EQ(fixture("fixture")->GetType(), b2Shape::e_polygon);
  ASSERT_NE(fixture("circle"), nullptr);
  // The circle's 7 px radius becomes 7 / 50 = 0.14 m, which shows that the replacement shape also
  // survived collection.
  EXPECT_FLOAT_EQ(fixture("circle")->GetShape()->m_radius, 0.14f);
}

// setPosition with NaN, or with 1e300 (which has no finite float value), and setAngle with
// infinity must be ignored, leaving the earlier position and the default angle.
TEST_F(RobustnessTest, DefinitionValuesThatAreNotFiniteAreIgnored) {
  run(R"(
    world = P.World.new(0, 0, true)
    d = P.BodyDefinition.new()
    d:setPosition(25, 50)
    d:setPosition(0 / 0, 1)
    d:setPosition(1e300, 1)
    d:setAngle(1 / 0)
    body = world:createBody(d)
  )");
  EXPECT_EQ(eval("table.concat({ body:position() }, ',')"), "25,50");
  EXPECT_EQ(number("body:angle()"), 0);
}

// The same far-off polygon and huge box that dynamic bodies refuse on mass grounds are accepted on
// static bodies, and a dynamic body falling nearby must stay finite after 10 steps.
TEST_F(RobustnessTest, StaticBodiesTakeShapesFarFromTheirOrigin) {
  run(R"(
    world = P.World.new(0, 500, true)
    ground, far = makeBody(world, { type = 0, vertices = { 5e6, 0, 5e6 + 20, 0, 5e6, 20 } })
    huge, hugeFixture = makeBody(world, { type = 0, hw = 1e36, hh = 1e36, y = 1e30 })
    faller = makeBody(world, { y = -100 })
    run(world, 10)
  )");
  EXPECT_NE(fixture("far"), nullptr);
  EXPECT_NE(fixture("hugeFixture"), nullptr);
  EXPECT_TRUE(std::isfinite(number("select(2, faller:position())")));
}

}  // namespace
}  // namespace zrtest
