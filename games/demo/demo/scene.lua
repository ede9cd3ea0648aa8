-- The demo's scene, and in its first space a small graph of value nodes: a time attribute drives a swinging
-- position through arithmetic nodes, a colour node follows it and clears the screen, and a touch moves the swing's
-- centre. The parts after this one add spaces of their own to `part.scene`; the scene is drawn once a frame, after
-- every part has updated.
local log = require("demo.log")
local stage = require("demo.stage")
local part = {}

local SG = scenegraph
local scene, space, time, centre, swing, position, tint
local elapsed = 0

-- An attribute object as the game's scripts keep them: the node comes from getNode.
local function attributeObject(node)
  return { node = node, getNode = function(self) return self.node end }
end

local function arithmetic(operation)
  local node = space:createNode(SG.arithmeticNode)
  node.operation:setValue(operation)
  return node
end

function part.load(project)
  stage.findImagesIn(project.path:match("^(.*)/") or ".")
end

function part.start()
  scene = SG.scene.new(sharedSoundManager, sharedAssetManager)
  part.scene = scene
  space = scene:createSpace(SG.ortho2DSpace)
  space.width:setValue(320, true)
  space.height:setValue(480, true)
  space.far:setValue(1, true)

  time = SG.attributeNode.new(SG.NUMBER)
  centre = SG.attributeNode.new(SG.NUMBER)
  centre:setValue(120)

  -- swing = 100 × sin(time); position = centre + swing
  swing = arithmetic("s")
  swing.input1:setValue(100)
  swing.input2:connectToAttribute(attributeObject(time))
  position = arithmetic("+")
  position.input1:setValue(centre.value)
  position.input2:setValue(swing.output)

  -- The clear colour's red follows the position across the screen.
  tint = space:createNode(SG.colorNode)
  local red = arithmetic("/")
  red.input1:setValue(position.output)
  red.input2:setValue(320)
  tint.r:setValue(red.output)
  tint.g:setValue(0.2)
  tint.b:setValue(0.3)
  local clear = space:createNode(SG.clearNode)
  clear.color:setValue(tint.output)

  log("demo: scene built, %d node to draw, the swing starts at %.1f", space:countRenderNodes(),
      position.output:value())
end

function part.update(dt, frame)
  if not scene then return end
  elapsed = elapsed + dt
  time:setValue(elapsed, true)
  if frame % 30 == 0 then
    log("demo: at %.2f s the swing is at %.1f, red %.2f", elapsed, position.output:value(), tint.r:value())
  end
end

function part.draw()
  if scene then scene:render() end
end

function part.touchDown(x, y, id, count)
  if not scene then return end
  centre:setValue(x, true)
  log("demo: the swing now centres on %.0f and is at %.1f", x, position.output:value())
end

function part.shutdown()
  if scene then scene:delete() end
  scene, part.scene = nil, nil
end

return part
