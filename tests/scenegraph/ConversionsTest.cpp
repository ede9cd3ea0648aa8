// From the scripts: how each scalar kind reads as every other kind, through connections between attribute nodes
// (a port reads its source's value of its own kind), and how script values are stored into each port type.
#include "SGClearNode.h"
#include "SceneGraphTestSupport.h"

namespace zrtest {
namespace {

class ConversionsTest : public SceneGraphTest {};

// A number reads as a string with two decimals ("2.75", "-2.50"). As an integer it is truncated
// toward zero (-2.5 gives -2) and clamped (1e20 gives 2147483647). NaN reads as true.
TEST_F(ConversionsTest, EachScalarKindReadsAsEveryOtherByTheTable) {
  // The table's rules for strings: leading spaces are skipped and the leading number is read ("
  // 7a" gives 7), while "abc" and "" give 0. "0.5" reads false while "3.9" and "-1" read true.
  // Numbers are compared with a tolerance of 1e-6 relative to the expected value, at least 1e-6.
  check(R"lua(
    local S, N, I, B = SG.STRING, SG.NUMBER, SG.INTEGER, SG.BOOLEAN
    -- source type, stored value, reading port type, value read
    local cases = {
      { N, 2.75, N, 2.75 }, { N, 2.75, I, 2 }, { N, 2.75, B, true }, { N, 2.75, S, "2.75" },
      { N, -2.5, I, -2 }, { N, -2.5, S, "-2.50" }, { N, 0, B, false }, { N, 0, S, "0.00" },
      { N, 1.5, S, "1.50" }, { N, 1.5, SG.ASSETNAME, "1.50" }, { N, 0 / 0, B, true }, { N, 1e20, I, 2147483647 },
      { I, -7, N, -7 }, { I, -7, B, true }, { I, -7, S, "-7" }, { I, 0, B, false },
      { B, true, I, 1 }, { B, true, N, 1 }, { B, true, S, "true" }, { B, false, S, "false" }, { B, false, N, 0 },
      { S, " 7a", N, 7 }, { S, " 7a", I, 7 }, { S, " 7a", B, true },
      { S, "abc", N, 0 }, { S, "abc", I, 0 }, { S, "abc", B, false },
      { S, "", N, 0 }, { S, "", I, 0 }, { S, "", B, false },
      { S, "0", B, false }, { S, "0.5", B, false }, { S, "-1", B, true },
      { S, "3.9", I, 3 }, { S, "3.9", B, true }, { S, "12abc", I, 12 }, { S, " -3.5e1x", N, -35 },
      { S, "99999999999", I, 2147483647 }, { S, "-99999999999", I, -2147483648 },
    }
    for i, c in ipairs(cases) do
      local source = attribute(c[1], c[2])
      local reader = attribute(c[3])
      reader.value:setValue(source.value)
      local got = reader.value:value()
      local label = string.format("case %d (%s read as type %d)", i, tostring(c[2]), c[3])
      expect(label, got, c[4], type(c[4]) == "number" and 1e-6 * math.max(1, math.abs(c[4])) or nil)
    end

    -- A number port reading a string converts twice: the string's number, then its own truncation.
    local text, number, integer = attribute(S, "3.9"), attribute(N), attribute(I)
    number.value:setValue(text.value)
    integer.value:setValue(number.value)
    expect("number through string", number.value:value(), 3.9, 1e-6)
    expect("integer through number through string", integer.value:value(), 3)
  )lua");
}

// Each case is stored both through the port and through the node. A number stored into a string
// port gives "1.5", not the "1.50" of a connection. nil and a function leave a string port
// unchanged, and booleans leave an asset-name port unchanged. A number port stores 0 for nil and
// for true, and an integer port stores 0 for NaN. A boolean port follows Lua truth, so 0 and ""
// store true.
TEST_F(ConversionsTest, ScriptValuesAreStoredByThePortsType) {
  std::string output = stdoutOf([&] {
    run(R"lua(
      local S, N, I, B, A = SG.STRING, SG.NUMBER, SG.INTEGER, SG.BOOLEAN, SG.ASSETNAME
      -- port type, initial value, value given, value stored (nil: unchanged from the initial value)
      local cases = {
        { S, "x", true, "true" }, { S, "x", false, "false" }, { S, "x", nil, nil }, { S, "x", 1.5, "1.5" },
        { S, "x", 12, "12" }, { S, "x", "text", "text" }, { S, "x", print, nil },
        { A, "x", 12, "12" }, { A, "x", "hero", "hero" }, { A, "x", true, nil }, { A, "x", nil, nil },
        { N, 1, 5, 5 }, { N, 1, "2.5", 2.5 }, { N, 1, "abc", 0 }, { N, 1, nil, 0 }, { N, 1, true, 0 },
        { I, 1, 3.9, 3 }, { I, 1, -3.9, -3 }, { I, 1, "7", 7 }, { I, 1, "abc", 0 }, { I, 1, 1e10, 2147483647 },
        { I, 1, 0 / 0, 0 },
        { B, false, 0, true }, { B, false, "", true }, { B, true, nil, false }, { B, true, false, false },
      }
      for i, c in ipairs(cases) do
        for _, through in ipairs({ "port", "attribute" }) do
          local node = attribute(c[1], c[2])
          if through == "port" then node.value:setValue(c[3]) else node:setValue(c[3]) end
          local want = c[4]
          if want == nil then want = c[2] end
          expect(string.format("case %d through the %s", i, through), node.value:value(), want)
        end
      end
      -- A table given to an attribute node is a value, not a connection.
      local text = attribute(S, "kept")
      text:setValue(attribute(S, "other").value)
      expect("table into a string attribute", text.value:value(), "kept")
      local flag = attribute(B, false)
      flag:setValue({})
      expect("table into a boolean attribute", flag.value:value(), true)
    )lua");
  });
  EXPECT_EQ(failures(), "");
  // Empty output shows that no stored value printed a message, unlike the ports of the next test.
  EXPECT_EQ(output, "");
}

// Colour ports take no script value: storing a number or a string prints "SGPort:setValue
// unhandled type", the clear colour stays opaque black, and value() returns nil.
TEST_F(ConversionsTest, PortsOfKindsWithoutScriptValuesSayWhyAndKeepTheirValue) {
  run("scene, space = newScene(); clear = space:createNode(SG.clearNode); colour = space:createNode(SG.colorNode)");
  EXPECT_EQ(stdoutOf([&] { run("clear.color:setValue(5)"); }), "SGPort:setValue unhandled type");
  EXPECT_EQ(stdoutOf([&] { run("colour.output:setValue('red', true)"); }), "SGPort:setValue unhandled type");
  auto* clear = static_cast<SGClearNode*>(node("clear"));
  ASSERT_NE(clear, nullptr);
  EXPECT_EQ(clear->color.colorValue(), (SGColor{0.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(eval("clear.color:value()"), "nil");
  EXPECT_EQ(eval("colour.output:value()"), "nil");
  run("scene:delete()");
}

}  // namespace
}  // namespace zrtest
