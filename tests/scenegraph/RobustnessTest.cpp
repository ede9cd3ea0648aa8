// Bad input from the scripts: every function with missing, wrong or stale arguments, handles of removed nodes,
// removed spaces and deleted scenes, and port tables made up by hand. Nothing may crash (the suite also runs
// under the sanitizers), raise a script error of the module's own, or act on an object that is gone.
#include "SceneGraphTestSupport.h"

namespace zrtest {
namespace {

class RobustnessTest : public SceneGraphTest {};

// Calls every function of every scene-graph metatable, except scene new and delete and __index,
// once with no arguments and then eight times for each sample: one to four copies of it, and again
// with the first replaced by a live object of that metatable's kind. Any error pcall catches is
// appended to `failures` with the function's name.
TEST_F(RobustnessTest, EveryFunctionToleratesAnyArguments) {
  // Standard output during the chunk is captured so it stays out of the test log; the captured
  // text is not checked.
  std::string output = stdoutOf([&] {
    check(R"lua(
      scene, space = newScene()
      ortho = scene:createSpace(SG.ortho2DSpace)
      arithmetic = space:createNode(SG.arithmeticNode)
      clear = space:createNode(SG.clearNode)
      value = attribute(SG.NUMBER, 1)
      -- stale handles of each kind
      dead = newScene()
      deadSpace = dead:createSpace(SG.space)
      deadNode = deadSpace:createNode(SG.arithmeticNode)
      deadClear = dead:defaultSpace():createNode(SG.clearNode)
      deadDefault = dead:defaultSpace()
      deadPort = deadNode.output
      dead:delete()
      removed = space:createNode(SG.colorNode)
      removedPort = removed.output
      space:removeNode(removed)
      gone = scene:createSpace(SG.space)
      scene:removeSpace(gone)
      local forged = {
        { arithmetic.output[1], 4 }, { arithmetic.output[1], 999, arithmetic.output[3] },
        { arithmetic.output[1], -1, arithmetic.output[3] }, { arithmetic.output[1], 4, 12345 },
        { arithmetic.output[1], 4, -1 }, { arithmetic.output[1], 0 / 0, 0 / 0 }, { "x", 4, 1 }, { 1, 2, 3 },
        setmetatable({}, debug.getregistry()["scenegraph.portMT"]),
      }
      samples = { nil, 0, -1, 0 / 0, 1 / 0, 1e300, 2^40, "text", {}, true, print, coroutine.create(print),
                  io.stdout, dead, deadSpace, deadNode, deadClear, deadDefault, deadPort, removed, removedPort,
                  gone, scene, space, ortho, arithmetic, clear, value, arithmetic.output, clear.color,
                  { getNode = function() return value end }, { getNode = function() return deadNode end },
                  { getNode = 5 } }
      for _, f in ipairs(forged) do samples[#samples + 1] = f end
      samples.n = #samples + 1  -- the first sample is nil
      for i = samples.n, 2, -1 do samples[i] = samples[i - 1] end
      samples[1] = nil

      local registry = debug.getregistry()
      local live = { sceneMT = scene, portMT = arithmetic.input1, nodeMT = arithmetic, attributeNodeMT = value,
                     renderNodeMT = clear, spaceMT = ortho }
      for mtName, first in pairs(live) do
        for name, fn in pairs(registry["scenegraph." .. mtName]) do
          local sceneLife = mtName == "sceneMT" and (name == "new" or name == "delete")
          if type(fn) == "function" and name ~= "__index" and not sceneLife then
            -- connectToAttribute calls its last argument's getNode unprotected (ModuleTest checks what that
            -- raises): here it is always given one, after the samples.
            local attributeObject = name == "connectToAttribute" and { getNode = function() return value end }
            local function try(...)
              local args = { n = select("#", ...), ... }
              if attributeObject then
                args.n = args.n + 1
                args[args.n] = attributeObject
              end
              local ok, err = pcall(fn, unpack(args, 1, args.n))
              if not ok then failures[#failures + 1] = mtName .. "." .. name .. ": " .. tostring(err) end
            end
            try()
            for i = 1, samples.n do
              local s = samples[i]
              for count = 1, 4 do
                local args = {}
                for k = 1, count do args[k] = s end
                try(unpack(args, 1, count))
                args[1] = first
                try(unpack(args, 1, count))
              end
            end
          end
        end
        local index = registry["scenegraph." .. mtName].__index
        if type(index) == "function" then
          for i = 1, samples.n do
            local ok, err = pcall(index, samples[i], "output")
            if not ok then failures[#failures + 1] = mtName .. ".__index: " .. tostring(err) end
            ok, err = pcall(index, first, samples[i])
            if not ok then failures[#failures + 1] = mtName .. ".__index key: " .. tostring(err) end
          end
        end
      end
      -- Any full userdata is taken as a manager; anything else as none.
      for i = 1, samples.n do
        local ok, made = pcall(SG.scene.new, samples[i], samples[i])
        if ok then made:render() made:delete() else failures[#failures + 1] = "new: " .. tostring(made) end
      end
      scene:render()
      scene:renderWithInitialState(scene)
    )lua");
  });
  // One comparison covers both expect misses and the errors the pcall loops added.
  EXPECT_EQ(failures(), "");
  // The live objects kept working through it all.
  EXPECT_EQ(eval("space:countRenderNodes() >= 1"), "true");
  run("scene:delete()");
}

// Handles of a removed node, a removed space and a deleted scene read nil and write nothing, and a
// second scene:delete and a render after it are tolerated. The two hundred node pairs made after
// removing the clear node give a new node the chance to sit at a freed address, so stale handles
// are checked against reused memory.
TEST_F(RobustnessTest, HandlesToObjectsThatAreGoneAnswerNilAndChangeNothing) {
  check(R"lua(
    scene, space = newScene()
    arithmetic = space:createNode(SG.arithmeticNode)
    port = arithmetic.output
    space:removeNode(arithmetic)
    expect("stale port value", port:value(), nil)
    expect("stale port", arithmetic.output:value(), nil)
    port:setValue(4, true)
    -- a new node may take the freed address: the old handle's functions must not reach it, and a port table,
    -- which holds the address alone, reaches that live node or nothing
    clear = space:createNode(SG.clearNode)
    clear:setLayer(3)
    space:removeNode(clear)
    for i = 1, 200 do
      space:createNode(SG.clearNode):setLayer(7)
      space:createNode(SG.arithmeticNode)
    end
    expect("stale node compute", pcall(arithmetic.compute, arithmetic), true)
    expect("stale layer", clear:getLayer(), nil)
    clear:setLayer(9)
    -- (a node there without that port gives no value at all, which the parentheses read as nil)
    local kinds = { ["nil"] = true, number = true }
    expect("a port table reads a live node or nothing", kinds[type((port:value()))], true)
    created = scene:createSpace(SG.space)
    scene:removeSpace(created)
    expect("stale space", created:createNode(SG.clearNode), nil)
    expect("stale count", created:countRenderNodes(), nil)
    default = scene:defaultSpace()
    scene:delete()
    expect("space of a deleted scene", default:createNode(SG.clearNode), nil)
    expect("deleted scene", scene:defaultSpace(), nil)
    scene:delete()
    scene:render()
  )lua");
  // The global `space` still holds the handle of the deleted scene's default space, which now
  // answers nil.
  EXPECT_EQ(eval("space:countRenderNodes()"), "nil");
}

// The getNode callback deletes the scene before returning the attribute, so connectToAttribute
// finishes after the reader it was called on is gone; the reader's output must then read nil.
TEST_F(RobustnessTest, AScriptCanDeleteTheSceneItIsDrawingFromInsideAGetNodeCall) {
  // Nothing in this set of nodes calls the scripts while a scene computes; this checks the other way in: a
  // connection made while the scene and its nodes go away under it.
  check(R"lua(
    scene, space = newScene()
    reader = space:createNode(SG.arithmeticNode)
    value = attribute(SG.NUMBER, 2)
    reader.input1:connectToAttribute({ getNode = function() scene:delete() return value end })
    expect("the reader went with the scene", reader.output:value(), nil)
  )lua");
}

}  // namespace
}  // namespace zrtest
