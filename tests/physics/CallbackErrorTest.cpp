// Script errors raised by contact callbacks, and what callbacks may do while their world is locked.
#include "PhysicsTestSupport.h"

namespace zrtest {
namespace {

// Each test builds its scene through one script run and then reads script globals back. The
// world's step raises the callback's error only after the step has finished, so bodies, lock state
// and later calls can be checked against a twin world that never failed.
class CallbackErrorTest : public PhysicsTest {
 protected:
  // A world whose began callback is `began`, with two boxes that land on the ground in the same step, and a twin
  // world without the callback to compare with.
  void makeWorlds(const std::string& began) {
    // The custom began callback is set only while the first makeScene runs and is put back before
    // the twin is made, so only `world` reports through it. Both worlds get two boxes at x = -100
    // and 100, both starting at y = 400, so they meet the ground in the same step and that step
    // brings two began reports.
    run("local saved = fixtureCollisionBegan fixtureCollisionBegan = " + began + R"(
      world, ground = makeScene()
      fixtureCollisionBegan = saved
      twin = makeScene()
      for _, w in ipairs({ world, twin }) do
        makeBody(w, { x = -100, y = 400, categories = { 2 }, mask = { 1 } })
        makeBody(w, { x = 100, y = 400, categories = { 2 }, mask = { 1 } })
      end
      twinBox = makeBody(twin, { x = 300, y = 300, categories = { 2 }, mask = { 1 } })
      box = makeBody(world, { x = 300, y = 300, categories = { 2 }, mask = { 1 } })
      -- steps until one fails; gives its step number and error
      function stepUntilError(w, steps)
        for i = 1, steps do
          local ok, err = pcall(w.step, w, 1 / 60, 8, 3)
          if not ok then return i, err end
        end
      end
      function stepIgnoringErrors(w, steps)
        for _ = 1, steps do pcall(w.step, w, 1 / 60, 8, 3) end
      end
    )");
  }
};

TEST_F(CallbackErrorTest, TheStepFinishesAndRaisesTheFirstError) {
  // The callback raises with level 0, so the message has no position prefix. The first report
  // raises "boom 1", and the second report of that step raises "boom 2", which is dropped.
  makeWorlds("function(a, b) calls[#calls + 1] = { 'began', a, b } error('boom ' .. #calls, 0) end");
  run("failedAt, failure = stepUntilError(world, 90)");
  ASSERT_EQ(eval("type(failedAt)"), "number");
  EXPECT_EQ(eval("failure"), "boom 1");
  EXPECT_EQ(number("#calls"), 2) << "the second callback of the same step still ran";
  // The world stays usable after the failed step; a step that fails must not leave it locked.
  EXPECT_FALSE(world("world")->IsLocked());

  // The failed step moved every body as a complete step does.
  run("run(twin, failedAt) stepIgnoringErrors(world, 30) run(twin, 30)");
  // The twin runs failedAt clean steps, and then both worlds run 30 more. The boxes must agree
  // exactly, which holds only if the failed step moved every body like a normal step.
  EXPECT_EQ(number("select(2, box:position())"), number("select(2, twinBox:position())"));
  EXPECT_EQ(eval("world:createBody(P.BodyDefinition.new()) ~= nil"), "true");
}

TEST_F(CallbackErrorTest, ErrorValuesArriveUnchanged) {
  // The error value here is a table, and the check at 337 compares it by identity. That fails if
  // the error is turned into a string or wrapped on its way out of step.
  makeWorlds("function() error(marker) end");
  run("marker = { 'mine' } failedAt, failure = stepUntilError(world, 90)");
  EXPECT_TRUE(truth("failure == marker"));
}

TEST_F(CallbackErrorTest, ACallbackThatWasNilFailsEachStepThatReports) {
  makeWorlds("nil");
  run("failedAt, failure = stepUntilError(world, 90)");
  // A world made while the began callback was nil fails with the interpreter's call error. The
  // world is still unlocked afterwards.
  EXPECT_NE(eval("failure").find("attempt to call"), std::string::npos);
  EXPECT_FALSE(world("world")->IsLocked());
  run("run(world, 5)");  // reports nothing more: the pairs stay counted
}

TEST_F(CallbackErrorTest, DestroyBodyFinishesAndRaisesTheEndedCallbacksError) {
  run(R"(
    fixtureCollisionEnded = function() error("ended failed", 0) end
    world, ground = makeScene()
    box = makeBody(world, { y = 400, categories = { 2 }, mask = { 1 } })
    run(world, 90)
    ok, failure = pcall(world.destroyBody, world, box)
  )");
  // destroyBody raises the ended callback's error only after the destroy has finished. The box
  // handle already reads nil, and only the ground is left.
  EXPECT_EQ(eval("ok"), "false");
  EXPECT_EQ(eval("failure"), "ended failed");
  EXPECT_EQ(eval("box:position()"), "nil");
  EXPECT_EQ(world("world")->GetBodyCount(), 1);
  EXPECT_FALSE(world("world")->locked());
  run("run(world, 5)");
}

// Each operation is tried from inside a began callback; none may change the world, and each refusal is reported.
TEST_F(CallbackErrorTest, CallbacksCannotChangeTheirLockedWorld) {
  const char* operations[] = {
      "world:createBody(P.BodyDefinition.new())",
      "world:destroyBody(box)",
      "world:destroyBody(ground)",
      "box:createFixture(makeFixtureDefinition({}))",
      "box:destroyFixture(boxFixture)",
      "world:step(1 / 60, 8, 3)",
      "box:setPositionAndAngle(0, 0, 0)",
      "box:setCenterOfMass(5, 5)",
  };
  for (const char* operation : operations) {
    SCOPED_TRACE(operation);
    // The callback stores what the operation returns. `result` starts as "not called", so reading
    // nil afterwards proves the callback ran and the refused operation gave nil.
    run(std::string("saved = fixtureCollisionBegan fixtureCollisionBegan = function() result = ") + operation + R"( end
      world, ground = makeScene()
      fixtureCollisionBegan = saved
      box, boxFixture = makeBody(world, { y = 400, categories = { 2 }, mask = { 1 } })
      result = "not called"
    )");
    std::string output = stdoutOf([&] { run("run(world, 90)"); });
    EXPECT_EQ(eval("result"), "nil");
    EXPECT_NE(output.find("assertion failed locked() == false"), std::string::npos) << output;
    // These checks show the world is untouched: still ground and box, the box keeps its one
    // fixture, and the box rests near y = 480 as if nothing had been tried.
    EXPECT_EQ(world("world")->GetBodyCount(), 2);
    EXPECT_EQ(body("box")->GetFixtureList(), fixture("boxFixture"));
    EXPECT_EQ(fixture("boxFixture")->GetNext(), nullptr);
    EXPECT_NEAR(number("select(2, box:position())"), 480, 1);
    // Unlocked again once the step is over.
    run("world:destroyBody(box)");
    EXPECT_EQ(world("world")->GetBodyCount(), 1);
  }
}

// Inside a began callback, this steps a different world, which is allowed. It also calls the
// locked world's __gc by hand and runs a collection. Neither may free the world mid-step: the box
// still lands and the other world's body falls.
TEST_F(CallbackErrorTest, CallbacksMayStepAnotherWorldAndCollectNothingInUse) {
  run(R"(
    other = P.World.new(0, 500, true)
    faller = makeBody(other, {})
    saved = fixtureCollisionBegan
    fixtureCollisionBegan = function()
      other:step(1 / 60, 8, 3)
      getmetatable(world).__gc(world)
      collectgarbage()
    end
    world, ground = makeScene()
    fixtureCollisionBegan = saved
    box = makeBody(world, { y = 400, categories = { 2 }, mask = { 1 } })
    run(world, 90)
  )");
  EXPECT_GT(number("select(2, faller:position())"), 0);
  EXPECT_NEAR(number("select(2, box:position())"), 480, 1);
}

}  // namespace
}  // namespace zrtest
