// The `scenegraph` module as the scripts see it: its table and constants, the metatables and their chains, port
// names before function names, handles, storing with and without marking, and connections made from the scripts.
#include "SGPortNameMap.h"
#include "SceneGraphTestSupport.h"

namespace zrtest {
namespace {

// Adds nothing of its own: each test runs on what SceneGraphTest gives, and most of them write
// their checks as Lua passed to check or run.
class ModuleTest : public SceneGraphTest {};

TEST_F(ModuleTest, TheGlobalTableHoldsTheConstantsAndTheTwoFunctionTables) {
  // A constant is compared only when SG has a field of that name. The count of 27 is what notices
  // one that is missing: 9 type constants plus 16 node classes, plus the two tables attributeNode
  // and scene.
  check(R"lua(
    local constants = {
      NIL = 0, STRING = 1, NUMBER = 2, INTEGER = 3, BOOLEAN = 4, COLOR = 5, SOUND = 6, IMAGE = 7, ASSETNAME = 8,
      arithmeticNode = 4, assetLoaderNode = 8, clearNode = 16, colorNode = 32, imageFlipNode = 131072,
      imageLoaderNode = 64, ortho2DSpace = 128, particleSystemNode = 256, replicatorSpace = 512, space = 1024,
      spriteNode = 2048, soundListenerNode = 4096, soundLoaderNode = 8192, soundPlayerNode = 16384,
      stringToImageNode = 32768, wrapSpace = 65536,
    }
    local count = 0
    for name, value in pairs(SG) do
      count = count + 1
      if constants[name] then expect(name, value, constants[name]) end
    end
    expect("fields", count, 27)
    local registry = debug.getregistry()
    expect("attributeNode", SG.attributeNode, registry["scenegraph.attributeNodeMT"])
    expect("scene", SG.scene, registry["scenegraph.sceneMT"])
    expect("no module table", package.loaded.scenegraph, nil)
  )lua");
}

TEST_F(ModuleTest, EachMetatableHoldsItsFunctionsAndChainsToItsBase) {
  // names() keeps only function fields and skips __index, so __gc still shows for attributeNodeMT.
  // For the cases with no parent, "c[3] and ..." yields nil, which asserts the metatable has no
  // metatable of its own. spaceMT therefore reaches compute through renderNodeMT and then nodeMT.
  // Only sceneMT and portMT are expected to index themselves.
  check(R"lua(
    local registry = debug.getregistry()
    local function names(t)
      local list = {}
      for k, v in pairs(t) do if type(v) == "function" and k ~= "__index" then list[#list + 1] = k end end
      table.sort(list)
      return table.concat(list, " ")
    end
    -- metatable, its functions, its own metatable, whether __index is the metatable itself
    local cases = {
      { "sceneMT", "createSpace defaultSpace delete new removeSpace render renderWithInitialState", nil, true },
      { "portMT", "connectToAttribute setValue value", nil, true },
      { "nodeMT", "compute", nil, false },
      { "attributeNodeMT", "__gc new setValue", nil, false },
      { "renderNodeMT", "getLayer setLayer", "nodeMT", false },
      { "spaceMT", "countRenderNodes createNode removeNode sortRenderNodes", "renderNodeMT", false },
    }
    for _, c in ipairs(cases) do
      local mt = registry["scenegraph." .. c[1]]
      expect(c[1] .. " functions", names(mt), c[2])
      expect(c[1] .. " parent", getmetatable(mt), c[3] and registry["scenegraph." .. c[3]])
      expect(c[1] .. " __index", mt.__index == mt, c[4])
    end
  )lua");
}

TEST_F(ModuleTest, PortNamesComeBeforeFunctionNamesOnEveryNode) {
  // A port table carries the node as a light userdata in field 1 and the port id in field 2, which
  // is what v[2] reads. A name is tried as a port first and only then as a function on the node's
  // metatable chain. createNode is on spaceMT, not on an arithmetic node's chain, so it reads nil
  // there. Keys that are not strings, and unknown names, also read nil. The rawequal checks show
  // port tables are kept per node and per name, not made anew on each lookup.
  check(R"lua(
    scene, space = newScene()
    arithmetic = space:createNode(SG.arithmeticNode)
    clear = space:createNode(SG.clearNode)
    local portMT = debug.getregistry()["scenegraph.portMT"]
    -- expression, kind of result ("port" with its id, or a Lua type)
    local cases = {
      { arithmetic.output, "port", 4 }, { arithmetic.value, "port", 0 }, { arithmetic.visible, "port", 72 },
      { space.x, "port", 28 }, { clear.wrap, "port", 71 }, { arithmetic.compute, "function" },
      { space.compute, "function" }, { space.getLayer, "function" }, { space.createNode, "function" },
      { clear.compute, "function" }, { arithmetic.createNode, "nil" }, { arithmetic[5], "nil" },
      { arithmetic[true], "nil" }, { arithmetic[arithmetic], "nil" }, { arithmetic.nothing, "nil" },
    }
    for i, c in ipairs(cases) do
      local v = c[1]
      if c[2] == "port" then
        expect("case " .. i, getmetatable(v) == portMT and v[2], c[3])
      else
        expect("case " .. i, type(v), c[2])
      end
    end
    expect("a handle keeps its port tables", rawequal(arithmetic.output, arithmetic.output), true)
    local other = space:createNode(SG.arithmeticNode)
    expect("another node's are its own", rawequal(arithmetic.output, other.output), false)
    expect("a light userdata for the node", type(arithmetic.output[1]), "userdata")
  )lua");
}

// Port tables are kept by node slot, and a removed node's slot goes to the next node made: the newcomer must get
// port tables of its own, and the handle of the node that is gone must not be given the newcomer's.
TEST_F(ModuleTest, ANodeInARemovedNodesSlotGetsPortTablesOfItsOwn) {
  // goneX is kept so the newcomer's port table can be compared against a table made for the node
  // that is about to be removed.
  run(R"lua(
    scene, space = newScene()
    gone = space:createNode(SG.spriteNode)
    goneX = gone.x
  )lua");
  // The slot is the serial modulo SGNodeSlotCount, and it is read while the node still exists.
  const uint64_t goneSerial = node("gone")->serial();
  run(R"lua(
    space:removeNode(gone)
    newcomer = space:createNode(SG.spriteNode)
  )lua");
  // ASSERT rather than EXPECT: if the slot was not reused, the script checks that follow would
  // prove nothing, so the test stops here.
  ASSERT_EQ(node("newcomer")->serial() % SGNodeSlotCount, goneSerial % SGNodeSlotCount) << "the slot was not reused";
  // newcomer.x is looked up after the removal. If the slot's kept port tables had survived, it
  // would be rawequal to goneX, and setting it would act through a table made for the old node.
  check(R"lua(
    expect("the newcomer's own", rawequal(newcomer.x, goneX), false)
    newcomer.x:setValue(5, true)
    expect("set", newcomer.x:value(), 5)
    expect("kept", rawequal(newcomer.x, newcomer.x), true)
    expect("the gone node's handle keeps to its node", rawequal(gone.x, newcomer.x), false)
  )lua");
  // The scene is deleted in its own run once the checks are done.
  run("scene:delete()");
}

TEST_F(ModuleTest, TheMapNamesSeventyThreePortsTheFirstInsertionWinning) {
  // There are 73 entries, and every id from 0 to 72 is marked seen. Together these mean each id
  // has exactly one name. seen.at throws on an id of 73 or more, which fails the test.
  EXPECT_EQ(SGPortNameMap.size(), 73u);
  std::vector<bool> seen(73, false);
  for (const auto& [name, id] : SGPortNameMap) seen.at(static_cast<size_t>(id)) = true;
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 73);
  // Each of these names appears more than once among the insertions into the map. The map must
  // keep the id of the first one, given here by its SGPortID enumerator.
  const std::pair<const char*, SGPortID> repeated[] = {
      {"color", SGPortID::color}, {"image", SGPortID::image}, {"angle", SGPortID::angle},
      {"blendingMode", SGPortID::blendingMode}, {"name", SGPortID::name}, {"asset", SGPortID::asset},
      {"visible", SGPortID::visible}, {"wrap", SGPortID::wrap}};
  for (const auto& [name, id] : repeated) EXPECT_EQ(SGPortNameMap.at(name), id) << name;
  // Two ids are pinned to numbers, so the enumerators the map was built from cannot shift
  // unnoticed.
  EXPECT_EQ(static_cast<int>(SGPortID::blendingMode), 38);
  EXPECT_EQ(static_cast<int>(SGPortID::image), 22);
}

TEST_F(ModuleTest, HandlesAreNewEachTimeAndReachTheSameObject) {
  // Each defaultSpace call returns a new userdata, yet both reach one space: a node made through
  // one is counted through the other.
  check(R"lua(
    scene = newScene()
    one, two = scene:defaultSpace(), scene:defaultSpace()
    expect("different handles", rawequal(one, two), false)
    one:createNode(SG.clearNode)
    expect("same space", two:countRenderNodes(), 1)
    expect("metatable", getmetatable(one), debug.getregistry()["scenegraph.spaceMT"])
    scene:delete()
  )lua");
}

TEST_F(ModuleTest, StoringWithNotifyMarksDownstreamOnlyWhenTheValueChanges) {
  // With input2 left at 0, each arithmetic node passes input1 through, so second.output shows what
  // source holds once the change has been marked. Trace of the cases: 5 stored unmarked gives 1.
  // Storing 5 again marks nothing because the value is unchanged, so still 1. Then 6 marked gives
  // 6, 7 unmarked stays 6, and 8 marked gives 8. In the middle step, first recomputes 8 + 2 = 10
  // and second follows it.
  check(R"lua(
    scene, space = newScene()
    local source = attribute(SG.NUMBER, 1)
    local first = space:createNode(SG.arithmeticNode)
    local second = space:createNode(SG.arithmeticNode)
    first.input1:setValue(source.value)
    second.input1:setValue(first.output)
    expect("first read", second.output:value(), 1)
    -- store, notify, what the end of the chain reads afterwards
    local cases = {
      { 5, false, 1 },  -- stored, nothing marked: the chain keeps its old result
      { 5, true, 1 },   -- the same value again marks nothing
      { 6, true, 6 },
      { 7, false, 6 },
      { 8, true, 8 },
    }
    for i, c in ipairs(cases) do
      source:setValue(c[1], c[2])
      expect("case " .. i, second.output:value(), c[3])
    end
    -- A port of a node in the middle, set directly.
    first.input2:setValue(2, true)
    expect("middle", second.output:value(), 10)
    scene:delete()
  )lua");
}

TEST_F(ModuleTest, PortsConnectAndDisconnectFromTheScripts) {
  // reader.input1 first stores 10, then connects to source.output and reads 2.5. source.color
  // still gives a port table even though the node has no such port, and setting from it
  // disconnects. The port then falls back to its stored 10, so the result is 10 + 1 = 11. After
  // the empty table disconnects, 7 + 1 = 8. The refused loop leaves source.input1 connected to
  // nothing and still 2.5.
  check(R"lua(
    scene, space = newScene()
    source = space:createNode(SG.arithmeticNode)
    source.input1:setValue(2.5, true)
    reader = space:createNode(SG.arithmeticNode)
    reader.input1:setValue(10)
    reader.input1:setValue(source.output)
    expect("connected", reader.output:value(), 2.5)
    reader.input1:setValue(source.color, true)  -- a port name the source lacks: disconnects
    reader.input2:setValue(1, true)             -- marks the reader
    expect("disconnected", reader.output:value(), 11)
    reader.input1:setValue(source.output)
    reader.input1:setValue({})
    reader.input1:setValue(7, true)
    expect("an empty table disconnects", reader.output:value(), 8)
    -- a loop is refused and leaves the port as it was
    source.input1:setValue(reader.output)
    expect("loop refused", source.output:value(), 2.5)
    scene:delete()
  )lua");
}

TEST_F(ModuleTest, EveryShapeOfPortTableReadsSetsAndConnects) {
  // The portMT functions are fetched and called directly, so even a table without the metatable
  // reaches them. This shows the module goes only by fields 1 and 2 and never by which table it
  // was given. Each shape gets a fresh reader, and input2 reads 0 when disconnected because
  // nothing was ever stored in it. A removed node's port reads nil in every shape, so the light
  // userdata is checked against live nodes, not trusted as it stands.
  check(R"lua(
    scene, space = newScene()
    local portMT = debug.getregistry()["scenegraph.portMT"]
    local source = space:createNode(SG.arithmeticNode)
    source.input1:setValue(2.5, true)
    local value = attribute(SG.NUMBER, 4)
    -- name, the port table of that shape for a port table the module made, and whether it has the metatable
    local shapes = {
      { "made by the module", function(p) return p end, true },
      { "two fields", function(p) return setmetatable({ p[1], p[2] }, portMT) end, true },
      { "three fields", function(p) return setmetatable({ p[1], p[2], "more" }, portMT) end, true },
      { "copied", function(p)
          local copy = {}
          for k, v in pairs(p) do copy[k] = v end
          return setmetatable(copy, portMT)
        end, true },
      { "built by hand", function(p)
          local built = setmetatable({ name = "x" }, portMT)
          built[2] = p[2]  -- the id first: both fields may sit in the table's hash part
          built[1] = p[1]
          return built
        end, true },
      { "without the metatable", function(p) return { p[1], p[2] } end, false },
    }
    local function call(port, name, ...)
      local f = portMT[name]
      return f(port, ...)
    end
    for _, shape in ipairs(shapes) do
      local name, of = shape[1], shape[2]
      local reader = space:createNode(SG.arithmeticNode)
      expect(name .. ": fields", #of(source.output), #source.output + (name == "three fields" and 1 or 0))
      expect(name .. ": value", call(of(source.output), "value"), 2.5)
      call(of(reader.input1), "setValue", 4)
      expect(name .. ": stored", reader.input1:value(), 4)
      call(of(reader.input1), "setValue", 5, true)
      expect(name .. ": stored and marked", reader.output:value(), 5)
      -- a connection marks nothing: the connected input itself reads through it
      call(of(reader.input2), "setValue", of(source.output))
      expect(name .. ": connected as source and destination", reader.input2:value(), 2.5)
      call(of(reader.input2), "setValue", of(source.color))
      expect(name .. ": disconnected by a port the source lacks", reader.input2:value(), 0)
      call(of(reader.input2), "connectToAttribute", { getNode = function() return value end })
      expect(name .. ": connected to an attribute", reader.input2:value(), 4)
      if shape[3] then
        of(reader.input1):setValue(1, true)
        expect(name .. ": through the metatable", of(reader.output):value(), 5)
      end
    end
    -- a port table of a removed node names nothing, in any shape
    local removed = space:createNode(SG.arithmeticNode)
    local port = removed.output
    space:removeNode(removed)
    for _, shape in ipairs(shapes) do expect(shape[1] .. ": removed", call(shape[2](port), "value"), nil) end
  )lua");
  // The scene outlives the check so that the removed-node loop runs against a live space.
  run("scene:delete()");
}

// node.x:setValue(v) right after the lookup takes a quicker way in than a port table kept and set later; both
// must store, convert and mark alike.
TEST_F(ModuleTest, NumberSetsActAlikeRightAfterTheLookupAndOnAKeptPortTable) {
  // stdoutOf captures what the script prints. Only the colour case prints, once for the quick set
  // and once for the kept one. The arithmetic node's "x" prints nothing and stores nothing.
  std::string output = stdoutOf([&] {
    // Conversions traced by the cases: 1e300 overflows to infinity on x, and blendingMode
    // truncates 3.9 to 3. blendingMode clamps -2^40 to the 32-bit minimum. visible takes 0 as
    // true, and the string ports take numbers as their decimal text. Each case sets a node with a
    // fresh lookup and a second node through a table looked up earlier, with another lookup in
    // between. Reassigning port[1] sends the set to other's input1, because the id in field 2 is
    // the same.
    check(R"lua(
      scene, space = newScene()
      -- node class, port, value, notify, what the port reads afterwards
      local cases = {
        { SG.spriteNode, "x", 2.75, true, 2.75 },
        { SG.spriteNode, "x", 1e300, false, math.huge },
        { SG.spriteNode, "blendingMode", 3.9, true, 3 },
        { SG.spriteNode, "blendingMode", -2^40, false, -2147483648 },
        { SG.spriteNode, "visible", 0, true, true },
        { SG.arithmeticNode, "operation", 1.5, true, "1.5" },
        { SG.imageLoaderNode, "name", 12, false, "12" },
        { SG.spriteNode, "color", 1, true, nil },
        { SG.arithmeticNode, "x", 1, true, nil },  -- a port name the node has no port for
      }
      local other = space:createNode(SG.arithmeticNode)
      for i, c in ipairs(cases) do
        local quick, kept = space:createNode(c[1]), space:createNode(c[1])
        quick[c[2]]:setValue(c[3], c[4])
        local port = kept[c[2]]
        local _ = other.output  -- another lookup between
        port:setValue(c[3], c[4])
        expect("case " .. i .. " right after the lookup", quick[c[2]]:value(), c[5])
        expect("case " .. i .. " kept", kept[c[2]]:value(), c[5])
      end
      -- marking: the arithmetic node's output follows a marked input only
      local sum = space:createNode(SG.arithmeticNode)
      sum.input2:setValue(1, true)
      expect("first", sum.output:value(), 1)
      sum.input1:setValue(5, false)
      expect("stored unmarked", sum.output:value(), 1)
      sum.input1:setValue(6, true)
      expect("marked", sum.output:value(), 7)
      -- a port table changed by the script after the lookup is set as it now reads
      local port = sum.input1
      port[1] = other.input1[1]
      port:setValue(9, true)
      expect("the node it names now", other.input1:value(), 9)
      expect("not the one it came from", sum.output:value(), 7)
      -- a node removed under its handle takes nothing, however it is set
      local removed = space:createNode(SG.spriteNode)
      space:removeNode(removed)
      removed.x:setValue(3, true)
      expect("removed", removed.x:value(), nil)
      -- the FFI the quick way uses stays out of the scripts' reach
      expect("no ffi global", ffi, nil)
      expect("not loaded", package.loaded.ffi, nil)
      expect("not required", (pcall(require, "ffi")), false)
    )lua");
  });
  // The colour case, both ways: the general message, without a line end.
  EXPECT_EQ(output, "SGPort:setValue unhandled typeSGPort:setValue unhandled type");
  // Deleted separately, after the captured output has been compared.
  run("scene:delete()");
}

// Loops compiled while a level's port tables were made are compiled again once the making is over: the render after
// the one that followed a burst flushes all compiled code, at most once every ten renders.
TEST_F(ModuleTest, CompiledCodeIsFlushedOnceTheRenderAfterABurstOfPortTablesComes) {
  // Making 600 port tables between two renders counts as a burst; 300 does not. Counting renders
  // from 1: the burst comes after render 3, render 4 follows it, and render 5 flushes. Setting x
  // and y again finds kept tables, so nothing is made. The next burst, after render 10, would
  // flush at render 12, but the flush waits for render 15, ten renders after the last one.
  check(R"lua(
    flushes = 0
    function onTrace(what) if what == "flush" then flushes = flushes + 1 end end
    jit.attach(onTrace, "trace")
    scene, space = newScene()
    local sprites = {}
    for i = 1, 300 do sprites[i] = space:createNode(SG.spriteNode) end
    local function setAll(name) for i = 1, #sprites do sprites[i][name]:setValue(i, true) end end
    local function renders(count) for _ = 1, count do scene:render() end end

    setAll("x")  -- 300 port tables: no burst
    renders(3)
    expect("after fewer than a burst", flushes, 0)
    setAll("y")
    setAll("angle")  -- 600 between two renders
    renders(1)
    expect("at the render that follows the burst", flushes, 0)
    renders(1)
    expect("at the next", flushes, 1)
    renders(3)
    expect("and no more", flushes, 1)

    setAll("x")
    setAll("y")  -- kept: nothing made
    renders(2)
    expect("port tables looked up again", flushes, 1)

    setAll("width")
    setAll("height")  -- another burst, six renders after the flush
    renders(4)
    expect("sooner than ten renders after the last", flushes, 1)
    renders(1)
    expect("on the tenth", flushes, 2)
  )lua");
  // jit.attach given only the function detaches it, so later tests see no trace handler.
  run("jit.attach(onTrace) scene:delete()");
}

// Deleting a scene that frees a thousand nodes or more (a level torn down) collects the scripts' garbage at once,
// unless the scripts stopped the collector, which then stays stopped.
TEST_F(ModuleTest, DeletingALevelsWorthOfNodesCollectsTheScriptsGarbage) {
  // A new scene makes some nodes of its own. The difference in SGLiveNodeCount measures how many,
  // and it is handed to the script as sceneNodes. The script then creates just enough sprites that
  // deleting the scene frees exactly the number in each case.
  const size_t before = SGLiveNodeCount();
  run("probe = newScene()");
  const size_t withScene = SGLiveNodeCount();
  run("probe:delete()");
  lua_pushnumber(L(), static_cast<double>(withScene - before));
  lua_setglobal(L(), "sceneNodes");
  // The weak-keyed table's only key is referenced nowhere else, so it is empty right after delete
  // only if a full collection ran inside delete. The thresholds traced: 999 freed collects
  // nothing, while 1000 and 5000 collect. With the collector stopped nothing is collected, and it
  // is still stopped afterwards. Restarting and collecting at the end of each case resets the
  // state for the next one.
  check(R"lua(
    -- Far from the collector's own next cycle throughout.
    collectgarbage("setpause", 1000)
    collectgarbage()
    local function deleteSceneFreeing(nodes, stopped)
      local scene, space = newScene()
      for _ = 1, nodes - sceneNodes do space:createNode(SG.spriteNode) end
      local garbage = setmetatable({}, { __mode = "k" })
      garbage[{}] = true
      if stopped then collectgarbage("stop") end
      scene:delete()
      local collected, running = next(garbage) == nil, collectgarbage("isrunning")
      collectgarbage("restart")
      collectgarbage()
      return collected, running
    end
    -- nodes freed, collector stopped, collected, running after
    local cases = {
      { 999, false, false, true },
      { 1000, false, true, true },
      { 5000, false, true, true },
      { 5000, true, false, false },
    }
    for _, c in ipairs(cases) do
      local collected, running = deleteSceneFreeing(c[1], c[2])
      local label = c[1] .. (c[2] and " stopped" or "")
      expect(label .. " collected", collected, c[3])
      expect(label .. " running", running, c[4])
    end
    collectgarbage("setpause", 200)
  )lua");
}

TEST_F(ModuleTest, APortConnectsToTheAttributeNodeAnObjectGives) {
  // getNode is called as a method on the object, found through its class's __index, and called
  // once per connect. Only the last argument is used, so input2 connects to other and reads 1.
  // getNode results that are not attribute nodes leave input2's own stored 1, so the output is 6 +
  // 1 = 7. Errors from indexing the object or calling getNode reach the caller's pcall, and
  // nothing is left connected.
  check(R"lua(
    scene, space = newScene()
    reader = space:createNode(SG.arithmeticNode)
    value = attribute(SG.NUMBER, 4)
    -- an attribute object of the scripts finds getNode through its class
    local class = { getNode = function(self) self.asked = (self.asked or 0) + 1 return self.node end }
    object = setmetatable({ node = value }, { __index = class })
    reader.input1:connectToAttribute(object)
    expect("asked once", object.asked, 1)
    expect("reads the attribute", reader.output:value(), 4)
    value:setValue(6, true)
    expect("follows it", reader.output:value(), 6)
    -- the object is the last argument, after any others
    local other = attribute(SG.NUMBER, 1)
    reader.input2:connectToAttribute(object, "ignored", { getNode = function() return other end })
    expect("the last argument's node", reader.input2:value(), 1)
    reader.input2:setValue({})
    -- anything but an attribute node changes nothing
    reader.input2:setValue(1, true)
    reader.input2:connectToAttribute({ getNode = function() return reader end })
    reader.input2:connectToAttribute({ getNode = function() return nil end })
    expect("still its own value", reader.output:value(), 7)
    -- an object without a callable getNode, or a getNode that fails, raises in the caller
    local failing = {
      { "no object", nil, "attempt to index" },
      { "a number", 5, "attempt to index" },
      { "no getNode", {}, "attempt to call" },
      { "getNode not a function", { getNode = 5 }, "attempt to call" },
      { "getNode raising", { getNode = function() error("no node here") end }, "no node here$" },
    }
    for _, c in ipairs(failing) do
      local ok, message = pcall(reader.input2.connectToAttribute, reader.input2, c[2])
      expect(c[1] .. " raises", ok, false)
      expect(c[1] .. " message", tostring(message):match(c[3]) ~= nil, true)
    end
    expect("nothing connected", reader.output:value(), 7)
  )lua");
  // Deleted after the check, in its own run.
  run("scene:delete()");
}

TEST_F(ModuleTest, AnAttributeNodeLivesWhileItsHandleOrAConnectionHoldsIt) {
  // Two full collections: a userdata with a __gc metamethod is finalised in one cycle and
  // reclaimed only in a later one. After both, the only thing keeping the attribute node alive is
  // reader's connection.
  check(R"lua(
    scene, space = newScene()
    reader = space:createNode(SG.arithmeticNode)
    local value = attribute(SG.NUMBER, 3)
    reader.input1:setValue(value.value)
    held = value.value  -- a port table holds no reference
    value = nil
    collectgarbage()
    collectgarbage()
  )lua");
  // eval gives the result as text. reader still reads 3, and so does held, because the node it
  // names lives on through the connection.
  EXPECT_EQ(eval("reader.output:value()"), "3");
  EXPECT_EQ(eval("held:value()"), "3");
  // Disconnecting lets go of the last hold. held then reads nil at once, with no collection in
  // between, so the node is freed as the connection goes.
  run("reader.input1:setValue({})");
  EXPECT_EQ(eval("held:value()"), "nil");
  // Calling __gc by name releases the node once, so its port reads nil. The collector's later call
  // to the same finaliser must then do nothing.
  run(R"lua(
    local node = attribute(SG.INTEGER, 1)
    node:__gc()  -- the finaliser called by name lets go once; the collector's call then does nothing
    expect("let go", node.value:value(), nil)
    node = nil
    collectgarbage()
  )lua");
  run("scene:delete()");
}

TEST_F(ModuleTest, RemovingANilNodeSaysSoAndCallsLogtraceWhoseErrorsPropagate) {
  std::string output = stdoutOf([&] {
    // removeNode(nil) prints its message and then calls the global logtrace. Whatever logtrace
    // raises, including calling nil or a number, propagates out of removeNode to the caller's
    // pcall.
    check(R"lua(
      scene, space = newScene()
      space:removeNode(nil)
      expect("logtrace", logtraceCalls, 1)
      -- what the global holds, and what the caller's pcall sees
      local cases = {
        { "raising", function() error("trace failed") end, "trace failed$" },
        { "missing", nil, "attempt to call" },
        { "not a function", 5, "attempt to call" },
      }
      for _, c in ipairs(cases) do
        logtrace = c[2]
        local ok, message = pcall(space.removeNode, space, nil)
        expect(c[1] .. " raises", ok, false)
        expect(c[1] .. " message", tostring(message):match(c[3]) ~= nil, true)
      end
      scene:delete()
    )lua");
  });
  std::string line = "Attempt to remove nil node\n";
  // Four lines, one for each removeNode(nil): the message is printed on every call, even the three
  // where logtrace then fails.
  EXPECT_EQ(output, line + line + line + line);
}

}  // namespace
}  // namespace zrtest
