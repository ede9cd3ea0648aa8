// Spaces and scenes: the node factory, render-node lists and counts, computing and drawing order, sorting by
// layer, removal, the render manager each takes, drawing one scene over another, and their life cycles.
#include <string>
#include <vector>

#include "SGOrtho2DSpace.h"
#include "SGRendererSwitch.h"
#include "SceneGraphTestSupport.h"

namespace zrtest {
namespace {

class SpaceSceneTest : public SceneGraphTest {
 protected:
  // The switch is a global that one test sets to true, so it is reset here before later tests
  // build render managers.
  ~SpaceSceneTest() override { ZRShouldUseGLES2 = false; }
  SGSpace* space(const std::string& name) { return static_cast<SGSpace*>(node(name)); }
  const SGRenderNode* renderNode(const std::string& name) { return static_cast<SGRenderNode*>(node(name)); }
  // The reference dynamic_cast throws std::bad_cast if the manager is not a recording manager,
  // which fails the test instead of reading a wrong type.
  static const SGRecordingRenderManager& recorder(const IRenderManager& manager) {
    return dynamic_cast<const SGRecordingRenderManager&>(manager);
  }
};

TEST_F(SpaceSceneTest, ASpaceCreatesExactlyTheClassesItKnows) {
  // As each known class is created, the script checks the handle's metatable and the running
  // render-node count. It then checks that each other class value yields nil and leaves the count
  // unchanged.
  check(R"lua(
    scene, space = newScene()
    local mt = function(name) return debug.getregistry()["scenegraph." .. name .. "MT"] end
    -- class, metatable of the handle, whether it is a render node
    local made = {
      { SG.arithmeticNode, "node", false }, { SG.clearNode, "renderNode", true }, { SG.colorNode, "node", false },
      { SG.space, "space", true }, { SG.imageFlipNode, "node", false },
      { SG.particleSystemNode, "renderNode", true },
      { SG.spriteNode, "renderNode", true }, { SG.stringToImageNode, "node", false },
    }
    local children, renderNodes = 0, 0
    for _, c in ipairs(made) do
      local node = space:createNode(c[1])
      children = children + 1
      if c[3] then renderNodes = renderNodes + 1 end
      expect("metatable of class " .. c[1], getmetatable(node), mt(c[2]))
      expect("render nodes after class " .. c[1], space:countRenderNodes(), renderNodes)
    end
    childCount = children
    -- Attribute nodes, the loader base, orthographic spaces, combinations, and classes whose nodes come later.
    for _, class in ipairs({ 0, 1, 2, 8, 128, 2049, 1028, -1, 2^40, 0.5, 64, 257, 4096, 8192, 16384 }) do
      expect("createNode(" .. class .. ")", space:createNode(class), nil)
    end
    expect("render nodes at the end", space:countRenderNodes(), renderNodes)
  )lua");
  SGSpace* space = this->space("space");
  ASSERT_NE(space, nullptr);
  // childCount comes back from Lua as a number, hence the cast to double.
  EXPECT_EQ(static_cast<double>(space->childNodes().size()), number("childCount"));
  const SGNodeClass expected[] = {SGArithmeticNodeClass, SGClearNodeClass | SGRenderNodeClass, SGColorNodeClass,
                                  SGSpaceClass | SGRenderNodeClass, SGImageFlipNodeClass,
                                  SGParticleSystemNodeClass | SGRenderNodeClass, SGSpriteNodeClass | SGRenderNodeClass,
                                  SGStringToImageNodeClass};
  // Children keep creation order, so index i matches the i-th class in the script. Classes that
  // draw also carry SGRenderNodeClass.
  for (size_t i = 0; i < space->childNodes().size(); ++i) EXPECT_EQ(space->childNodes()[i]->classBits(), expected[i]);
  // The space's manager must list exactly the space's render nodes, in the same order.
  EXPECT_EQ(recorder(space->renderManager()).nodes(), space->renderNodes());
  run("scene:delete()");
}

TEST_F(SpaceSceneTest, AScenesSpacesAreOrthographicFor128AndPlainOtherwise) {
  check(R"lua(
    scene = newScene()
    ortho = scene:createSpace(SG.ortho2DSpace)
    plain = { scene:createSpace(SG.space), scene:createSpace(0), scene:createSpace(7) }
    ortho.width:setValue(320, true)
    expect("ortho width", ortho.width:value(), 320)
    expect("ortho rotation", ortho.modelRotation:value(), 0)
    expect("no port on a plain space", plain[1].width:value(), nil)
    expect("metatable", getmetatable(ortho), debug.getregistry()["scenegraph.spaceMT"])
  )lua");
  EXPECT_EQ(node("ortho")->classBits(), SGOrtho2DSpaceClass | SGSpaceClass | SGRenderNodeClass);
  SGScene* scene = this->scene("scene");
  // Four spaces: the orthographic one and three plain ones. The default space is not among
  // spaces().
  ASSERT_EQ(scene->spaces().size(), 4u);
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(scene->spaces()[i]->classBits(), SGSpaceClass | SGRenderNodeClass);
  // The scene's manager lists the default space first, then the created spaces in creation order.
  const auto& listed = recorder(scene->renderManager()).nodes();
  // Five entries: the default space plus the four created spaces.
  ASSERT_EQ(listed.size(), 5u);
  EXPECT_EQ(listed[0], &scene->defaultSpace());
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(listed[i + 1], scene->spaces()[i]);
  run("scene:delete()");
}

TEST_F(SpaceSceneTest, RenderNodesAreCountedAndComputedEveryFrameValueNodesOnlyWhenRead) {
  std::vector<std::string> journal;
  check(R"lua(
    scene, space = newScene()
    arithmetic = space:createNode(SG.arithmeticNode)
    space:createNode(SG.clearNode)
    nested = space:createNode(SG.space)
    expect("count", space:countRenderNodes(), 2)
    late = scene:createSpace(SG.space)
  )lua");
  auto* inDefault = new JournalNode(&journal, "default");
  auto* inNested = new JournalNode(&journal, "nested");
  auto* inLate = new JournalNode(&journal, "late");
  space("space")->addNode(inDefault);
  space("nested")->addNode(inNested);
  space("late")->addNode(inLate);
  // Clearing the dirty flag shows that render nodes are computed every frame whether or not they
  // are dirty.
  for (JournalNode* node : {inDefault, inNested, inLate}) node->setDirty(false);  // clean, computed all the same

  DrawLog draws;
  // Two frames, so the expected journal is one frame's order repeated twice.
  run("scene:render() scene:render()");
  // The nested space comes before the node added to the default space after it.
  std::vector<std::string> frame = {"compute nested", "compute default", "compute late"};
  std::vector<std::string> expected = frame;
  expected.insert(expected.end(), frame.begin(), frame.end());
  EXPECT_EQ(journal, expected);
  EXPECT_TRUE(node("arithmetic")->isDirty());  // nobody read it
  // Reading the output computes the node on demand and clears its dirty flag. With untouched
  // inputs the value is 0.
  EXPECT_EQ(eval("arithmetic.output:value()"), "0");
  EXPECT_FALSE(node("arithmetic")->isDirty());
  // Each frame draws every space's nodes through the space's own manager.
  SGScene* scene = this->scene("scene");
  // Per frame, the default space draws the clear node, the nested space and the journal node: 3
  // nodes over 2 frames gives 6.
  EXPECT_EQ(draws.nodesDrawnBy(scene->defaultSpace().renderManager()).size(), 2u * 3u);
  EXPECT_EQ(draws.nodesDrawnBy(space("nested")->renderManager()),
            (std::vector<const SGRenderNode*>{inNested, inNested}));
  run("scene:delete()");
}

TEST_F(SpaceSceneTest, SortingByLayerChangesTheDrawingOrderOnlyWhenAsked) {
  check(R"lua(
    scene, space = newScene()
    top = space:createNode(SG.clearNode)
    bottom = space:createNode(SG.clearNode)
    nested = space:createNode(SG.space)
    innerTop = nested:createNode(SG.clearNode)
    innerBottom = nested:createNode(SG.clearNode)
    top:setLayer(2)
    nested:setLayer(1)
    innerTop:setLayer(5)
    expect("layer", top:getLayer(), 2)
  )lua");
  const IRenderManager& outer = space("space")->renderManager();
  const IRenderManager& inner = space("nested")->renderManager();
  // Each call renders one frame under a fresh DrawLog and returns what the given manager drew.
  auto order = [&](const IRenderManager& manager) {
    DrawLog draws;
    run("scene:render()");
    return draws.nodesDrawnBy(manager);
  };
  using Nodes = std::vector<const SGRenderNode*>;
  // Before sorting, the layers set in the script have no effect and creation order holds.
  EXPECT_EQ(order(outer), (Nodes{renderNode("top"), renderNode("bottom"), renderNode("nested")}));
  run("space:sortRenderNodes()");
  // In ascending layer order: bottom at 0, nested at 1, top at 2.
  EXPECT_EQ(order(outer), (Nodes{renderNode("bottom"), renderNode("nested"), renderNode("top")}));
  // Only the outer space was asked to sort, yet the nested space also comes out in layer order:
  // innerBottom at 0, innerTop at 5.
  EXPECT_EQ(order(inner), (Nodes{renderNode("innerBottom"), renderNode("innerTop")}));
  // The sort is mirrored in the manager's list, not only in the space's own vector.
  EXPECT_EQ(space("space")->renderNodes(), recorder(outer).nodes());
  run("scene:delete()");
}

TEST_F(SpaceSceneTest, RemovingANodeOrSpaceReachesOnlyTheOwnersOwn) {
  // The script's only console output is expected to be the message printed when nil is removed.
  std::string output = stdoutOf([&] {
    run(R"lua(
      scene, space = newScene()
      other, otherSpace = newScene()
      clear = space:createNode(SG.clearNode)
      foreign = otherSpace:createNode(SG.clearNode)
      created = other:createSpace(SG.space)
      space:removeNode(foreign)
      scene:removeSpace(created)
      scene:removeSpace(space)
      expect("foreign node stays", otherSpace:countRenderNodes(), 1)
      expect("other scene's space stays", created:countRenderNodes(), 0)
      expect("default space stays", space:countRenderNodes(), 1)
      space:removeNode(clear)
      expect("removed", space:countRenderNodes(), 0)
      expect("its handle reaches nothing", clear:getLayer(), nil)
      expect("nor its ports", clear.color:value(), nil)
      space:removeNode(nil)
      expect("logtrace called", logtraceCalls, 1)
      other:removeSpace(created)
      expect("removed space", created:countRenderNodes(), nil)
      expect("its nodes are gone with it", created:createNode(SG.clearNode), nil)
    )lua");
  });
  // An empty failure text means every expect inside the script held.
  EXPECT_EQ(failures(), "");
  EXPECT_EQ(output, "Attempt to remove nil node\n");
  // After removal the script name no longer resolves to a node.
  EXPECT_EQ(node("clear"), nullptr);
  // Only the owning scene's removeSpace took the created space away. The earlier attempt from the
  // other scene left it in place.
  EXPECT_TRUE(this->scene("other")->spaces().empty());
  EXPECT_TRUE(recorder(space("space")->renderManager()).nodes().empty());
  run("scene:delete() other:delete()");
}

// Each manager's flavour is fixed by the switch's value when its owner was built. Flipping the
// switch later does not change managers that already exist.
TEST_F(SpaceSceneTest, EachSceneAndSpaceTakesTheManagerTheSwitchChoseWhenItWasBuilt) {
  ZRShouldUseGLES2 = false;
  run("scene, space = newScene()");
  ZRShouldUseGLES2 = true;
  // Both the created space and the nested space are built after the flip, so both take the ES2
  // manager.
  run("later = scene:createSpace(SG.space) nested = space:createNode(SG.space)");
  SGScene* scene = this->scene("scene");
  EXPECT_EQ(recorder(scene->renderManager()).flavour(), SGRendererFlavour::ES1);
  EXPECT_EQ(recorder(scene->defaultSpace().renderManager()).flavour(), SGRendererFlavour::ES1);
  EXPECT_EQ(recorder(space("later")->renderManager()).flavour(), SGRendererFlavour::ES2);
  EXPECT_EQ(recorder(space("nested")->renderManager()).flavour(), SGRendererFlavour::ES2);
  run("scene:delete()");
}

// The scene-level draws of a render: which scene's manager drew, at which alpha scale.
std::vector<std::string> sceneDraws(const DrawLog& log, const SGScene& a, const SGScene& b) {
  std::vector<std::string> draws;
  for (const SGDrawRecord& draw : log.draws()) {
    // Only records for the two scenes' default spaces count. Draws of other nodes are skipped.
    if (draw.node != &a.defaultSpace() && draw.node != &b.defaultSpace()) continue;
    // std::to_string gives six decimals, for example "0.500000", which substr(0, 3) cuts to "0.5".
    draws.push_back(std::string(draw.node == &a.defaultSpace() ? "this" : "initial") + " " +
                    std::to_string(draw.alphaScale).substr(0, 3));
  }
  return draws;
}

TEST_F(SpaceSceneTest, DrawingOverAnotherSceneAlternatesTheTwoForEachSpace) {
  run(R"lua(
    scene = newScene()
    scene:createSpace(SG.space)
    scene:createSpace(SG.space)
    initial = newScene()
    initial:createSpace(SG.space)
    initial:createSpace(SG.space)
    initial:createSpace(SG.space)
    short = newScene()
    short:createSpace(SG.space)
    gone = newScene()
    gone:delete()
  )lua");
  SGScene& scene = *this->scene("scene");
  struct Case {
    const char* initial;
    std::vector<std::string> draws;
  };
  // This scene's default space is recorded three times at alpha 1.0. The initial scene's records
  // at 0.5 fall between them, at most as many as that scene provides. A deleted or nil initial
  // scene adds none.
  const Case cases[] = {
      {"initial", {"this 1.0", "initial 0.5", "this 1.0", "initial 0.5", "this 1.0"}},
      {"short", {"this 1.0", "initial 0.5", "this 1.0", "this 1.0"}},  // the missing space is skipped
      {"gone", {"this 1.0", "this 1.0", "this 1.0"}},
      {"nil", {"this 1.0", "this 1.0", "this 1.0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.initial);
    SGScene* initial = this->scene(c.initial);
    DrawLog draws;
    run(std::string("scene:renderWithInitialState(") + c.initial + ")");
    // For "gone" and "nil" no scene is found, so the same scene is passed twice and every record
    // is labelled "this".
    EXPECT_EQ(sceneDraws(draws, scene, initial ? *initial : scene), c.draws);
  }
  // After rendering over another scene, the global alpha scale is back at 1.0.
  EXPECT_EQ(SGAlphaScaleFactor, 1.0f);
  run("scene:delete() initial:delete() short:delete()");
}

TEST_F(SpaceSceneTest, DeletingASceneReleasesEveryNodeButThoseStillConnected) {
  int destroyed = 0;
  std::vector<std::string> journal;
  run(R"lua(
    scene, space = newScene()
    created = scene:createSpace(SG.space)
    nested = created:createNode(SG.space)
    arithmetic = space:createNode(SG.arithmeticNode)
    arithmetic.input1:setValue(4)
    reader = attribute(SG.NUMBER)
    reader.value:setValue(arithmetic.output)
  )lua");
  for (const char* name : {"space", "created", "nested"})
    space(name)->addNode(new JournalNode(&journal, name, &destroyed));
  run("scene:delete() scene:delete()");  // the second delete does nothing
  // All three journal nodes, one per space, are destroyed, including the one in the nested space.
  EXPECT_EQ(destroyed, 3);
  EXPECT_EQ(node("created"), nullptr);
  EXPECT_EQ(node("nested"), nullptr);
  // The arithmetic node lives on through the connection that reads it.
  EXPECT_EQ(eval("reader.value:value()"), "4");
  EXPECT_EQ(eval("arithmetic.output:value()"), "4");
  run("reader.value:setValue({})");  // a table naming no port disconnects
  // Disconnecting drops the last hold on the arithmetic node, so only now is it released.
  EXPECT_EQ(node("arithmetic"), nullptr);
  // After deletion, the scene's handle gives nil for its default space.
  EXPECT_EQ(eval("scene:defaultSpace()"), "nil");
  // Rendering a deleted scene, alone or with itself as the initial state, is the last step and
  // must run without error.
  run("scene:render() scene:renderWithInitialState(scene)");
}

}  // namespace
}  // namespace zrtest
