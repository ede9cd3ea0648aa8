// The value nodes: arithmetic, attribute, colour, clear and image flip.
#include "SGAttributeNode.h"
#include "SGClearNode.h"
#include "SGColorNode.h"
#include "SGImageFlipNode.h"
#include "SceneGraphTestSupport.h"

namespace zrtest {
namespace {

// The fixture supplies the Lua helpers used below: check, run, eval, node, stdoutOf and failures.
class ValueNodesTest : public SceneGraphTest {};

// Only the first character picks the operation: "+1" adds, while "x" or an empty string gives 0.
// "c" and "s" give input1 times the cosine or sine of input2 (2 and pi give -2). "%" keeps the
// dividend's sign (-7.5 % 2 is -1.5). Results are single precision, so 16777216 + 1 stays
// 16777216.
TEST_F(ValueNodesTest, ArithmeticUsesTheFirstCharacterOfItsOperationInSinglePrecision) {
  check(R"lua(
    scene, space = newScene()
    local node = space:createNode(SG.arithmeticNode)
    expect("default operation", node.operation:value(), "+")
    local inf = 1 / 0
    -- operation, input1, input2, output
    local cases = {
      { "+", 3, 4, 7 }, { "-", 3, 4, -1 }, { "*", 3, 4, 12 }, { "/", 3, 4, 0.75 }, { "/", 1, 0, inf },
      { "%", 7.5, 2, 1.5 }, { "%", -7.5, 2, -1.5 }, { "c", 2, 0, 2 }, { "c", 2, math.pi, -2 },
      { "s", 2, math.pi / 2, 2 }, { "+1", 1, 2, 3 }, { "x", 1, 2, 0 }, { "", 1, 2, 0 },
      { "+", 16777216, 1, 16777216 },  -- a float has no room for the 1
    }
    for i, c in ipairs(cases) do
      node.operation:setValue(c[1], true)
      node.input1:setValue(c[2], true)
      node.input2:setValue(c[3], true)
      expect(string.format("case %d: %s %s %s", i, tostring(c[2]), c[1], tostring(c[3])), node.output:value(), c[4],
             1e-5)
    end
    node.operation:setValue("/", true)
    node.input1:setValue(0, true)
    node.input2:setValue(0, true)
    local nan = node.output:value()
    expect("0 / 0 is not a number", nan ~= nan, true)
    scene:delete()
  )lua");
}

TEST_F(ValueNodesTest, AColourNodeJoinsItsNumbersUnclamped) {
  check(R"lua(
    scene, space = newScene()
    colour = space:createNode(SG.colorNode)
    colour.r:setValue(2, true)
    colour.a:setValue(-1, true)
  )lua");
  auto* colour = static_cast<SGColorNode*>(node("colour"));
  ASSERT_NE(colour, nullptr);
  // Only r and a were set; g and b keep their default of 1, and the 2 and -1 pass through as
  // given.
  EXPECT_EQ(colour->output.colorValue(), (SGColor{2.0f, 1.0f, 1.0f, -1.0f}));
  EXPECT_EQ(eval("colour.r:value() .. ' ' .. colour.g:value() .. ' ' .. colour.a:value()"), "2 1 -1");
  run("scene:delete()");
}

TEST_F(ValueNodesTest, AClearNodeAndAnAttributeNodeAnswerEveryPortIdWithTheirOnePort) {
  SGClearNode clear;
  // A clear node reports both its own kind and the render-node kind, sits on layer 0 and defaults
  // to opaque black.
  EXPECT_TRUE(clear.isKindOf(SGClearNodeClass | SGRenderNodeClass));
  EXPECT_EQ(clear.layer(), 0);
  EXPECT_EQ(clear.color.colorValue(), (SGColor{0.0f, 0.0f, 0.0f, 1.0f}));
  SGAttributeNode attribute(SGPortValueType::BOOLEAN);
  for (SGPortID id : {SGPortID::value, SGPortID::x, SGPortID::visible}) {
    // Every id, even x or visible, answers with the one colour port on a clear node and the one
    // port on an attribute node.
    EXPECT_EQ(clear.portForID(id), &clear.color);
    EXPECT_EQ(attribute.portForID(id), attribute.port());
  }
  EXPECT_EQ(attribute.port()->valueType(), SGPortValueType::BOOLEAN);
  // Computing a dirty clear node leaves it clean.
  clear.setDirty(true);
  clear.compute();
  EXPECT_FALSE(clear.isDirty());
  // Index 2 of a port handle is its id, and reading x reads the same single port as value.
  run(R"lua(
    flag = attribute(SG.BOOLEAN, true)
    expect("id of value", flag.value[2], 0)
    expect("id of x", flag.x[2], 28)
    expect("x reads the one port", flag.x:value(), true)
  )lua");
}

// An attribute node of an unsupported type prints one message, has no ports, and ignores setting,
// being read as a source and being connected to.
TEST_F(ValueNodesTest, AnAttributeNodeOfAnUnsupportedTypeSaysSoAndIgnoresEverything) {
  std::string output = stdoutOf([&] {
    run(R"lua(
      broken = attribute(SG.COLOR)
      broken:setValue(5, true)
      broken.value:setValue(5)
      other = attribute(SG.NUMBER, 3)
      other.value:setValue(broken.value)
      other.value:connectToAttribute({ getNode = function() return broken end })
      expect("no value", broken.value:value(), nil)
      expect("untouched", other.value:value(), 3)
    )lua");
  });
  // The message appears exactly once, although the script sets and connects the broken node
  // several times afterwards, and no expectation in the script fails.
  EXPECT_EQ(output, "SGAttributeNode creation failed - unsupported type\n");
  EXPECT_EQ(failures(), "");
  EXPECT_EQ(node("broken")->outputPorts().size(), 0u);
}

// A horizontal flip swaps x0 with x1 and a vertical flip swaps y0 with y1; the texture name and
// size pass through unchanged.
TEST_F(ValueNodesTest, AnImageFlipNodeMirrorsTheRectangleOnTheAxesAsked) {
  SGTextureRect rect{0.1f, 0.2f, 0.6f, 0.9f};
  struct Case {
    bool horizontal;
    bool vertical;
    SGTextureRect expected;
  };
  const Case cases[] = {
      {false, false, {0.1f, 0.2f, 0.6f, 0.9f}},
      {true, false, {0.6f, 0.2f, 0.1f, 0.9f}},
      {false, true, {0.1f, 0.9f, 0.6f, 0.2f}},
      {true, true, {0.6f, 0.9f, 0.1f, 0.2f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.horizontal << c.vertical);
    SGImageFlipNode flip;
    // Texture name 7 is never drawn; only the fields of the output image are compared.
    flip.input.setValue(SGImage(7, 64, 32, rect, 0), true);
    flip.flipHorizontal.setValue(c.horizontal);
    flip.flipVertical.setValue(c.vertical);
    SGImage image = flip.output.imageValue();
    EXPECT_EQ(image.texture, 7u);
    EXPECT_EQ(image.textureWidth, 64);
    EXPECT_EQ(image.rect.x0, c.expected.x0);
    EXPECT_EQ(image.rect.y0, c.expected.y0);
    EXPECT_EQ(image.rect.x1, c.expected.x1);
    EXPECT_EQ(image.rect.y1, c.expected.y1);
  }
  // Two flips in a row restore the rectangle; a change upstream reaches the end of the chain.
  auto* first = new SGImageFlipNode();
  SGImageFlipNode second;
  second.input.setValue(&first->output);
  // The test keeps using first after release(), relying on second's input connection to keep it
  // alive.
  first->release();
  first->input.setValue(SGImage(7, 64, 32, rect, 0), true);
  first->flipHorizontal.setValue(true);
  first->flipVertical.setValue(true);
  second.flipHorizontal.setValue(true);
  second.flipVertical.setValue(true);
  EXPECT_EQ(second.output.imageValue().rect.x0, rect.x0);
  EXPECT_EQ(second.output.imageValue().rect.y1, rect.y1);
  first->flipVertical.setValue(false);
  // With first now flipping only horizontally, the chain flips vertically once, so y0 comes out as
  // the original y1. Reading second again picks up the upstream change.
  EXPECT_EQ(second.output.imageValue().rect.y0, rect.y1);
}

}  // namespace
}  // namespace zrtest
