// The collision rule over categories and fixture IDs, and the contact reports the scripts receive.
#include "ContactFilter.h"
#include "ContactListener.h"
#include "PhysicsTestSupport.h"

namespace zrtest {
namespace {

// isBodyOfContact compares engine objects with script handles through the script map, which is
// keyed by body pointer.
class ContactTest : public PhysicsTest {
 protected:
  // Whether the script value `expression` is the handle of the body of fixture A (or B) of the world's first
  // touching contact.
  bool isBodyOfContact(const std::string& expression, bool fixtureA) {
    b2Contact* contact = touchingContact();
    if (!contact) return false;
    lua_State* L = this->L();
    // Stack after these calls: map, handle looked up by body pointer, then the probe value. The
    // comparison is raw, so it is by identity. The three values are popped together at the end.
    lua_getglobal(L, "__lightuserdata_to_userdata");
    lua_pushlightuserdata(L, (fixtureA ? contact->GetFixtureA() : contact->GetFixtureB())->GetBody());
    lua_rawget(L, -2);
    m_engine->run("__probe = " + expression);
    lua_getglobal(L, "__probe");
    bool same = lua_rawequal(L, -1, -2);
    lua_pop(L, 3);
    return same;
  }

  // Returns the first touching contact in the world's contact list order, or null if nothing
  // touches.
  b2Contact* touchingContact() {
    for (b2Contact* contact = world("world")->GetContactList(); contact; contact = contact->GetNext())
      if (contact->IsTouching()) return contact;
    return nullptr;
  }
};

struct RuleCase {
  const char* a;  // fixture spec with the categories of its body
  const char* b;
  bool collide;
};

TEST_F(ContactTest, FilterRule) {
  // Read together, the cases show the rule. Fixtures with different IDs never collide (case 1).
  // With equal IDs, they collide when either fixture's mask names a category of the other's body:
  // mask 5 meets category 5 in cases 2 and 4, and masks {7, 8} share 8 with {3, 8} in case 5. They
  // do not collide when the categories differ or there are no masks (cases 3 and 6).
  const RuleCase cases[] = {
      {"{ id = 1, mask = { 5 }, categories = { 1 } }", "{ id = 2, mask = { 5 }, categories = { 5 } }", false},
      {"{ id = 3, mask = { 5 }, categories = { 1 } }", "{ id = 3, categories = { 5 } }", true},
      {"{ id = 3, mask = { 5 }, categories = { 1 } }", "{ id = 3, categories = { 6 } }", false},
      {"{ id = 3, categories = { 5 } }", "{ id = 3, mask = { 5 }, categories = { 1 } }", true},
      {"{ id = 0, mask = { 7, 8 }, categories = { } }", "{ id = 0, mask = { }, categories = { 3, 8 } }", true},
      {"{ id = 4, categories = { 1 } }", "{ id = 4, categories = { 1 } }", false},
  };
  // Gravity is zero, so the bodies stay put. The filter is called directly here, not through a
  // step.
  run("world = P.World.new(0, 0, true)");
  zrContactFilter filter;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    run(std::string("_, fa = makeBody(world, ") + c.a + ") _, fb = makeBody(world, " + c.b + ")");
    EXPECT_EQ(filter.ShouldCollide(fixture("fa"), fixture("fb")), c.collide);
    // The swapped call checks that the rule does not depend on which fixture comes first.
    EXPECT_EQ(filter.ShouldCollide(fixture("fb"), fixture("fa")), c.collide);
  }
}

struct FallCase {
  const char* box;
  bool rests;
};

TEST_F(ContactTest, BodiesCollideOnlyWhereTheRuleAllows) {
  const FallCase cases[] = {
      {"{ y = 400, categories = { 2 }, mask = { 1 } }", true},
      {"{ y = 400, categories = { 2 } }", true},                         // the ground's mask names the box's category
      {"{ y = 400, categories = { 3 }, mask = { 4 } }", false},          // neither names the other
      {"{ y = 400, id = 1, categories = { 2 }, mask = { 1 } }", false},  // fixture IDs differ
      {"{ y = 400, radius = 10, categories = { 2 }, mask = { 1 } }", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    // Each case makes a fresh scene. A box stopped by the ground rests near y = 480; a box that
    // passes through falls below 600 within 90 steps.
    run(std::string("world, ground = makeScene() box = makeBody(world, ") + c.box + ") run(world, 90)");
    double y = number("select(2, box:position())");
    if (c.rests)
      EXPECT_NEAR(y, 480, 1);
    else
      EXPECT_GT(y, 600);
  }
}

TEST_F(ContactTest, ReportsBeginAndEndOnceWithTheContactsBodiesInOrder) {
  run(R"(
    world, ground = makeScene()
    box = makeBody(world, { y = 400, categories = { 2 }, mask = { 1 } })
    run(world, 90)
  )");
  ASSERT_EQ(number("#calls"), 1);
  EXPECT_EQ(eval("calls[1][1]"), "began");
  // The began report passes the bodies in the contact's fixture A, B order, not in creation order.
  EXPECT_TRUE(isBodyOfContact("calls[1][2]", true));
  EXPECT_TRUE(isBodyOfContact("calls[1][3]", false));
  EXPECT_TRUE(
      truth("(calls[1][2] == box and calls[1][3] == ground) or (calls[1][2] == ground and calls[1][3] == box)"));

  // Moving the box to the origin separates it from the ground. Two steps later the contact ends,
  // and the ended report passes the same bodies in the same order.
  run("box:setPositionAndAngle(0, 0, 0) run(world, 2)");
  ASSERT_EQ(number("#calls"), 2);
  EXPECT_EQ(eval("calls[2][1]"), "ended");
  EXPECT_TRUE(truth("calls[2][2] == calls[1][2] and calls[2][3] == calls[1][3]"));  // the same contact
}

TEST_F(ContactTest, ReportsOnlyPairsWhoseBodiesCarryAFixtureWithID2) {
  const struct {
    const char* extra;  // a second fixture given to both bodies, away from the contact
    int began;
  } cases[] = {
      {"", 0},
      {"b:createFixture(makeFixtureDefinition({ id = 2, sensor = true, vertices = { 300, 0, 320, 0, 320, 20 } }))", 1},
      {"b:createFixture(makeFixtureDefinition({ id = 7, sensor = true, vertices = { 300, 0, 320, 0, 320, 20 } }))", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    // Ground and box both have fixture ID 1, so they collide and the box rests in every case. Only
    // the extra fixture changes: reports come only when ID 2 is carried by both bodies here. The
    // extra fixture is a sensor triangle at x 300 to 320, away from the contact.
    run(std::string(R"(
      calls = {}
      world = P.World.new(0, 500, true)
      ground = makeBody(world, { type = 0, y = 500, hw = 1000, hh = 10, id = 1, categories = { 1 }, mask = { 2 } })
      box = makeBody(world, { y = 400, id = 1, categories = { 2 }, mask = { 1 } })
      for _, b in ipairs({ ground, box }) do )") +
        c.extra + R"( end
      run(world, 90)
    )");
    EXPECT_EQ(number("countCalls('began')"), c.began);
    EXPECT_NEAR(number("select(2, box:position())"), 480, 1);
  }
}

TEST_F(ContactTest, EachTouchingFixturePairIsReported) {
  run(R"(
    world, ground = makeScene()
    box = makeBody(world, { y = 400, hw = 10, hh = 10, categories = { 2 }, mask = { 1 } })
    box:createFixture(makeFixtureDefinition({ vertices = { 20, 0, 40, 0, 40, 10, 20, 10 }, mask = { 1 } }))
    run(world, 90)
  )");
  // The second fixture spans x 20 to 40 with its bottom at the box's bottom, so it touches the
  // ground too. That gives two began reports, each for the same pair of bodies.
  EXPECT_EQ(number("countCalls('began')"), 2);
  EXPECT_TRUE(truth("sameBodies(calls[1], calls[2])"));
}

TEST_F(ContactTest, RepeatedBeginsOfAPairAreCountedAndEndOnce) {
  run("world, ground, box = sceneWithRestingBox()");
  b2Contact* contact = touchingContact();
  ASSERT_NE(contact, nullptr);
  lua_State* L = this->L();
  zrContactListener listener(L);
  // Reports come only inside dispatching. The listener counts begins per contact, reports "began"
  // only on the first, and reports "ended" only when the count falls back to zero. Here two begins
  // make one report, the first end makes none, and the second end reports "ended".
  listener.dispatching(L, [&] {
    listener.BeginContact(contact);
    listener.BeginContact(contact);
  });
  EXPECT_EQ(eval("#calls .. calls[1][1]"), "1began");
  listener.dispatching(L, [&] { listener.EndContact(contact); });
  EXPECT_EQ(number("#calls"), 1);
  listener.dispatching(L, [&] { listener.EndContact(contact); });
  EXPECT_EQ(eval("#calls .. calls[2][1]"), "2ended");
  // One end too many makes no report; the count does not drop below zero.
  listener.dispatching(L, [&] { listener.EndContact(contact); });
  EXPECT_EQ(number("#calls"), 2);
  // Drops the references the listener holds in L.
  listener.releaseReferences(L);
}

TEST_F(ContactTest, ContactsOutsideAScriptCallAreCountedButNotReported) {
  run("world, ground, box = sceneWithRestingBox()");
  zrContactListener listener(L());
  // Outside dispatching the begin is counted without a report. So the later end, made inside
  // dispatching, is the first report: "1ended".
  listener.BeginContact(touchingContact());
  listener.dispatching(L(), [&] { listener.EndContact(touchingContact()); });
  EXPECT_EQ(eval("#calls .. calls[1][1]"), "1ended");
  listener.releaseReferences(L());
}

TEST_F(ContactTest, DestroyingEndsTheReportedContacts) {
  const struct {
    const char* destroy;
    const char* ended;  // the two arguments, as script names
  } cases[] = {
      {"world:destroyBody(box)", "ground nil"},
      {"box:destroyFixture(boxFixture)", "box ground"},
      {"ground:destroyFixture(groundFixture)", "box ground"},
  };
  // Names are sorted before comparing, so argument order does not matter. When the body itself is
  // destroyed, its handle is already nil in the ended report, so the pair reads "ground nil".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.destroy);
    run(R"(
      calls = {}
      world = P.World.new(0, 500, true)
      ground, groundFixture = makeBody(world, { type = 0, y = 500, hw = 1000, hh = 10, categories = { 1 }, mask = { 2 } })
      box, boxFixture = makeBody(world, { y = 400, categories = { 2 }, mask = { 1 } })
      run(world, 90)
    )");
    run(c.destroy);
    // Destroying makes exactly one more report after the first began, and it is "ended".
    EXPECT_EQ(number("#calls"), 2);
    EXPECT_EQ(eval("calls[2][1]"), "ended");
    run(R"(
      local function name(v) return v == box and "box" or v == ground and "ground" or tostring(v) end
      local names = { name(calls[2][2]), name(calls[2][3]) }
      table.sort(names)
      ended = table.concat(names, " ")
    )");
    EXPECT_EQ(eval("ended"), c.ended);
  }
}

TEST_F(ContactTest, CallbacksAreThoseOfWhenTheWorldWasMade) {
  // The global callback is swapped after the world is made. The world keeps the one it took at
  // creation, so the erroring replacement is never called and one began is counted.
  run(R"(
    world, ground = makeScene()
    local began = fixtureCollisionBegan
    fixtureCollisionBegan = function() error("replaced callback called") end
    box = makeBody(world, { y = 400, categories = { 2 }, mask = { 1 } })
    run(world, 90)
    fixtureCollisionBegan = began
  )");
  EXPECT_EQ(number("countCalls('began')"), 1);
}

}  // namespace
}  // namespace zrtest
