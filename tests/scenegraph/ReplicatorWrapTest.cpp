// Replicated and wrapped spaces: their ports and defaults, how a space and the scripts make them, what drawing
// them as a node does, and their place among nested spaces when computed, sorted, removed and deleted.
#include <string>
#include <vector>

#include "SGReplicatorNode.h"
#include "SGWrapNode.h"
#include "SceneGraphTestSupport.h"

namespace zrtest {
namespace {

// Adds two lookups to the shared fixture: the node behind a script global, cast to a space, and a
// render manager cast to the recording kind that the fixture's RecordingManagers member gives
// every scene and space, so a test can read which nodes a manager holds.
class ReplicatorWrapTest : public SceneGraphTest {
 protected:
  // The cast is unchecked, so callers pass only globals made as spaces; a null from node(), for a
  // gone or missing handle, stays null.
  SGSpace* space(const std::string& name) { return static_cast<SGSpace*>(node(name)); }
  // A reference dynamic_cast throws std::bad_cast instead of returning null when the manager is
  // not a recording one.
  static const SGRecordingRenderManager& recorder(const IRenderManager& manager) {
    return dynamic_cast<const SGRecordingRenderManager&>(manager);
  }
};

// The replicator counts as one render node of its space and the wrap as one of the replicator, so
// each count sees only its own level. The stored cases include copies 0 and a negative spacing,
// and each must read back exactly as set.
TEST_F(ReplicatorWrapTest, TheScriptsMakeBothFromAnySpaceWithTheirPortsAtTheirDefaults) {
  check(R"lua(
    scene, space = newScene()
    replicator = space:createNode(SG.replicatorSpace)
    wrap = replicator:createNode(SG.wrapSpace)
    local spaceMT = debug.getregistry()["scenegraph.spaceMT"]
    expect("replicator handle", getmetatable(replicator), spaceMT)
    expect("wrap handle", getmetatable(wrap), spaceMT)
    expect("render nodes of the space", space:countRenderNodes(), 1)
    expect("render nodes of the replicator", replicator:countRenderNodes(), 1)
    expect("a wrap is a space too", wrap:createNode(SG.clearNode) ~= nil, true)
    -- node, port, value when made (nil: the node has no such port)
    local cases = {
      { "replicator", "angle", 0 }, { "replicator", "spacing", 0 }, { "replicator", "copies", 1 },
      { "replicator", "x", nil }, { "replicator", "wrapX", nil }, { "replicator", "width", nil },
      { "wrap", "x", 0 }, { "wrap", "y", 0 }, { "wrap", "wrapX", false }, { "wrap", "wrapY", false },
      { "wrap", "wrapWidth", 0 }, { "wrap", "wrapHeight", 0 },
      { "wrap", "angle", nil }, { "wrap", "copies", nil }, { "wrap", "wrap", nil }, { "wrap", "modelRotation", nil },
    }
    for _, c in ipairs(cases) do expect(c[1] .. "." .. c[2], _G[c[1]][c[2]]:value(), c[3]) end
    -- node, port, value stored from the scripts
    local stored = {
      { "replicator", "angle", 90 }, { "replicator", "spacing", -12.5 }, { "replicator", "copies", 0 },
      { "wrap", "x", 300 }, { "wrap", "y", -4 }, { "wrap", "wrapX", true }, { "wrap", "wrapY", true },
      { "wrap", "wrapWidth", 480 }, { "wrap", "wrapHeight", 320 },
    }
    for _, c in ipairs(stored) do
      local port = _G[c[1]][c[2]]
      port:setValue(c[3], true)
      expect("stored " .. c[1] .. "." .. c[2], port:value(), c[3])
    end
    scene:delete()
  )lua");
}

// Asks every port id of each node, not only its own, so a node answering an id it should lack
// fails as a non-null port where the table expects none. Neither node has output ports.
TEST_F(ReplicatorWrapTest, EachAnswersItsOwnPortIdsWithTheirTypesAndNoOthers) {
  SGSpace root(nullptr, nullptr);
  auto* replicator = static_cast<SGReplicatorNode*>(root.createNode(SGReplicatorNodeClass));
  auto* wrap = static_cast<SGWrapNode*>(root.createNode(SGWrapNodeClass));
  ASSERT_NE(replicator, nullptr);
  ASSERT_NE(wrap, nullptr);
  // Each carries the space and render node bits beside its own, so class tests for either base
  // match it.
  EXPECT_EQ(replicator->classBits(), SGReplicatorNodeClass | SGSpaceClass | SGRenderNodeClass);
  EXPECT_EQ(wrap->classBits(), SGWrapNodeClass | SGSpaceClass | SGRenderNodeClass);

  struct Expected {
    SGPortID id;
    SGPort* port;
    SGPortValueType type;
  };
  struct Case {
    const char* name;
    SGNode* node;
    std::vector<Expected> ports;
  };
  const Case cases[] = {
      {"replicator",
       replicator,
       {{SGPortID::angle, &replicator->angle, SGPortValueType::NUMBER},
        {SGPortID::spacing, &replicator->spacing, SGPortValueType::NUMBER},
        {SGPortID::copies, &replicator->copies, SGPortValueType::INTEGER}}},
      {"wrap",
       wrap,
       {{SGPortID::x, &wrap->x, SGPortValueType::NUMBER},
        {SGPortID::y, &wrap->y, SGPortValueType::NUMBER},
        {SGPortID::wrapX, &wrap->wrapX, SGPortValueType::BOOLEAN},
        {SGPortID::wrapY, &wrap->wrapY, SGPortValueType::BOOLEAN},
        {SGPortID::wrapWidth, &wrap->wrapWidth, SGPortValueType::NUMBER},
        {SGPortID::wrapHeight, &wrap->wrapHeight, SGPortValueType::NUMBER}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.node->outputPorts().empty());
    for (int32_t id = 0; id < SGPortIDCount; ++id) {
      SCOPED_TRACE(id);
      SGPort* port = c.node->portForID(static_cast<SGPortID>(id));
      const Expected* expected = nullptr;
      // Ids in a table are distinct, so at most one entry matches; no match means the node must
      // answer null for that id.
      for (const Expected& e : c.ports)
        if (static_cast<int32_t>(e.id) == id) expected = &e;
      if (!expected) {
        EXPECT_EQ(port, nullptr);
        continue;
      }
      // ASSERT returns from the test on a mismatch, so the owner and type reads below never go
      // through a null port.
      ASSERT_EQ(port, expected->port);
      EXPECT_EQ(port->owner(), c.node);
      EXPECT_EQ(port->valueType(), expected->type);
    }
  }
}

// For each class, render() on the space itself draws its nodes only for a plain space; a
// replicator or wrap only clears its dirty flag there. renderContents() draws the contents again
// on every call.
TEST_F(ReplicatorWrapTest, DrawnAsANodeTheyOnlyTurnCleanTheirContentsAreDrawnCopyByCopy) {
  SGSpace root(nullptr, nullptr);
  // class, whether render() itself draws the space's nodes
  const std::pair<SGNodeClass, bool> cases[] = {
      {SGSpaceClass, true}, {SGReplicatorNodeClass, false}, {SGWrapNodeClass, false}};
  for (const auto& [nodeClass, rendersContents] : cases) {
    SCOPED_TRACE(nodeClass);
    auto* space = static_cast<SGSpace*>(root.createNode(nodeClass));
    ASSERT_NE(space, nullptr);
    // Every created space gets a manager of its own, which is what lets the draws below be told
    // apart by manager.
    EXPECT_NE(&space->renderManager(), &root.renderManager());
    SGNode* inside = space->createNode(SGClearNodeClass);
    using Nodes = std::vector<const SGRenderNode*>;
    const Nodes drawnOnce = {static_cast<SGRenderNode*>(inside)};

    // Made after the nodes, so the log holds only draws from here on.
    DrawLog draws;
    // Marked dirty first so that, for a replicator or wrap, the clean flag checked below is the
    // effect of render().
    space->setDirty(true);
    space->render();
    // Draws are filtered by the space's own manager, so anything the root's manager draws is
    // ignored.
    EXPECT_EQ(draws.nodesDrawnBy(space->renderManager()), rendersContents ? drawnOnce : Nodes{});
    if (!rendersContents) {
      EXPECT_FALSE(space->isDirty());
    }

    // What the parent's manager calls once per copy.
    draws.clear();
    space->renderContents();
    space->renderContents();
    EXPECT_EQ(draws.nodesDrawnBy(space->renderManager()), (Nodes{drawnOnce[0], drawnOnce[0]}));
  }
}

// Render computes every node, clean or not, in list order and descends into a nested space where
// it stands in its parent's list; sortRenderNodes on the outer space reorders by layer all the way
// down.
TEST_F(ReplicatorWrapTest, NestedTheyComputeEveryFrameAndSortWithTheirParent) {
  std::vector<std::string> journal;
  run(R"lua(
    scene, space = newScene()
    replicator = space:createNode(SG.replicatorSpace)
    wrap = replicator:createNode(SG.wrapSpace)
  )lua");
  SGSpace* space = this->space("space");
  SGSpace* replicator = this->space("replicator");
  SGSpace* wrap = this->space("wrap");
  // These journal nodes never note destruction, so only computes reach the journal.
  auto add = [&](SGSpace* into, const char* name, int32_t layer) {
    auto* node = new JournalNode(&journal, name);
    node->setLayer(layer);
    node->setDirty(false);  // clean, computed all the same
    into->addNode(node);
    return node;
  };
  JournalNode* top = add(space, "top", 3);
  JournalNode* late = add(replicator, "late", 2);
  JournalNode* early = add(replicator, "early", 0);
  JournalNode* wrapped = add(wrap, "wrapped", 0);
  // Layers are set after the nodes are added, and the first render still keeps insertion order
  // (late before early), so nothing is sorted until asked.
  replicator->setLayer(1);
  wrap->setLayer(1);

  using Nodes = std::vector<SGRenderNode*>;
  // Each space's render nodes are registered with its own manager only.
  EXPECT_EQ(recorder(space->renderManager()).nodes(), (Nodes{replicator, top}));
  EXPECT_EQ(recorder(replicator->renderManager()).nodes(), (Nodes{wrap, late, early}));
  EXPECT_EQ(recorder(wrap->renderManager()).nodes(), (Nodes{wrapped}));

  run("scene:render()");
  // Worked order: the replicator's list is wrap, late, early, so the wrap's one node computes
  // first, then late and early, and the space's next entry, top, last.
  EXPECT_EQ(journal, (std::vector<std::string>{"compute wrapped", "compute late", "compute early", "compute top"}));

  // Sorting the outer space sorts the whole subtree, in both the lists and the managers.
  journal.clear();
  run("space:sortRenderNodes() scene:render()");
  // With layers early 0, wrap 1, late 2 the replicator's list becomes early, wrap, late; the
  // space's list, replicator 1 and top 3, keeps its order.
  EXPECT_EQ(journal, (std::vector<std::string>{"compute early", "compute wrapped", "compute late", "compute top"}));
  EXPECT_EQ(recorder(replicator->renderManager()).nodes(), (Nodes{early, wrap, late}));
  EXPECT_EQ(replicator->renderNodes(), recorder(replicator->renderManager()).nodes());
  EXPECT_EQ(recorder(space->renderManager()).nodes(), (Nodes{replicator, top}));
  run("scene:delete()");
}

// Either way of releasing the replicator destroys its nodes in list order, descending into the
// wrap that sits between them, and leaves no handle of the replicator, the wrap or the arithmetic
// node reaching a live node.
TEST_F(ReplicatorWrapTest, RemovingOrDeletingReleasesTheWholeSubtreeDepthFirst) {
  struct Case {
    const char* how;
    const char* chunk;
    bool sceneRemains;
  };
  // The first removal names a space that does not hold the replicator; the journal must still show
  // a single destruction of each node.
  const Case cases[] = {
      {"removed from its space", "other:removeNode(outer) space:removeNode(outer)", true},
      {"its scene deleted", "scene:delete()", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    std::vector<std::string> journal;
    int destroyed = 0;
    // A replicator holding a wrap between two nodes; the replicator's copies read a node inside it.
    run(R"lua(
      scene, space = newScene()
      other = scene:createSpace(SG.space)
      outer = space:createNode(SG.replicatorSpace)
      outer.copies:setValue(0, true)
    )lua");
    SGSpace* outer = space("outer");
    auto add = [&](SGSpace* into, const char* name) {
      // noteDestruction makes the destructor write to `journal`, which lives for the whole
      // iteration and so outlives nodes released by the chunk.
      auto* node = new JournalNode(&journal, name, &destroyed);
      node->noteDestruction();
      into->addNode(node);
    };
    add(outer, "first");
    run(R"lua(
      inner = outer:createNode(SG.wrapSpace)
      counter = outer:createNode(SG.arithmeticNode)
      counter.input1:setValue(3)
      outer.copies:setValue(counter.output)
    )lua");
    add(space("inner"), "wrapped");
    add(outer, "last");
    // The copies port now follows the arithmetic node's output, which reads 3 once input1 is 3.
    EXPECT_EQ(eval("outer.copies:value()"), "3");

    run(c.chunk);
    EXPECT_EQ(journal, (std::vector<std::string>{"destroy first", "destroy wrapped", "destroy last"}));
    EXPECT_EQ(destroyed, 3);
    // node() gives null for a global whose handle no longer reaches a live node.
    for (const char* name : {"outer", "inner", "counter"}) EXPECT_EQ(node(name), nullptr) << name;
    if (c.sceneRemains) {
      // Only the removal case keeps a scene to inspect: its space must have dropped the replicator
      // from both its manager and its count.
      EXPECT_TRUE(recorder(space("space")->renderManager()).nodes().empty());
      EXPECT_EQ(eval("space:countRenderNodes()"), "0");
      run("scene:render() scene:delete()");  // draws nothing of what went
    }
  }
}

}  // namespace
}  // namespace zrtest
