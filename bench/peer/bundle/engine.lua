-- The player's side of bench/peer: frames of moving, rotating sprites drawn through the scene graph, or a world of
-- falling boxes stepped through the physics module (scenes.lua says which, how many and how long). It prints the
-- wall time a frame of the frames timed, or a step of the steps timed, and then plays on blank until the player's
-- last frame.
__lightuserdata_to_userdata = {}

local scenes = require("scenes")
-- The scripts' own clocks follow the virtual frame steps headless; this one is the real time of day.
local now = require("socket.core").gettime
local SG = scenegraph
local settings = scenes.settings()
local folder = "."
local frame = 0
local run = {}

function loadProject(path)
  folder = path:match("^(.*)/") or "."
  game = {
    attributes = {
      displaySize = { width = { _value = scenes.width }, height = { _value = scenes.height } },
      playerType = { _value = 0 },
    },
    resolutionIndependence = 0,
  }
end

local function imagePath(name) return folder .. "/images/" .. name .. ".png" end
function projectGetImageLoadInfo(name) return imagePath(name), false end
project = { pathForImage = function(self, name) return imagePath(name) end }

-- A scene whose one space clears the screen and draws every sprite, one unit a pixel, (0, 0) at the bottom left.
local function buildSprites()
  sharedAssetManager = sharedAssetManager or assetManager.new()
  local scene = SG.scene.new(nil, sharedAssetManager)
  local space = scene:createSpace(SG.ortho2DSpace)
  space.width:setValue(scenes.width, true)
  space.height:setValue(scenes.height, true)
  space.near:setValue(-1, true)
  space.far:setValue(1, true)
  space:createNode(SG.clearNode)
  local images = {}
  for t = 1, scenes.textures do
    local loader = space:createNode(SG.imageLoaderNode)
    loader.name:setValue("sprite" .. t, true)
    images[t] = loader.asset
  end
  local motion = scenes.sprites(settings.count)
  local nodes = {}
  for i = 1, motion.count do
    local sprite = space:createNode(SG.spriteNode)
    sprite.width:setValue(scenes.spriteSize, true)
    sprite.height:setValue(scenes.spriteSize, true)
    sprite.image:setValue(images[motion.texture[i]])
    nodes[i] = sprite
  end
  run.scene, run.motion, run.nodes = scene, motion, nodes
end

local function drawSprites()
  local motion, nodes = run.motion, run.nodes
  if frame <= settings.stillAfter then scenes.move(motion) end
  local x, y, angle = motion.x, motion.y, motion.angle
  for i = 1, motion.count do
    local sprite = nodes[i]
    sprite.x:setValue(x[i], true)
    sprite.y:setValue(y[i], true)
    sprite.angle:setValue(angle[i], true)
  end
  run.scene:render()
end

-- The container and the boxes, each box a body of its own. Every fixture collides with every other: the boxes are
-- of category 2 and meet 1 (the container) and 2, the container is of category 1 and meets 2.
local function buildWorld()
  local w = scenes.world
  local world = physics.World.new(0, w.gravity, w.sleeping)
  local function addBox(kind, x, y, halfWidth, halfHeight, category, masks)
    local definition = physics.BodyDefinition.new()
    definition:setType(kind)
    definition:setPosition(x, y)
    definition:addCollisionCategory(category)
    local body = world:createBody(definition)
    local shape = physics.PolygonShape.new()
    shape:setAsBox(halfWidth, halfHeight)
    local fixture = physics.FixtureDefinition.new()
    fixture:setShape(shape)
    fixture:setDensity(1)
    for _, mask in ipairs(masks) do fixture:addCollisionMaskCategory(mask) end
    body:createFixture(fixture)
    return body
  end
  for _, wall in ipairs(scenes.container(settings.count)) do addBox(0, wall[1], wall[2], wall[3], wall[4], 1, { 2 }) end
  local bodies = {}
  for i, box in ipairs(scenes.boxes(settings.count)) do
    bodies[i] = addBox(2, box[1], box[2], w.boxHalfSide, w.boxHalfSide, 2, { 1, 2 })
  end
  run.world, run.bodies, run.stepSeconds = world, bodies, 0
end

local function stepWorld()
  local w = scenes.world
  local start = now()
  run.world:step(w.step, w.velocityIterations, w.positionIterations)
  run.stepSeconds = run.stepSeconds + (now() - start)
  if frame == settings.frames then
    local bodies = run.bodies
    scenes.reportSteps(settings, run.stepSeconds,
                       scenes.meanHeight(function(i) return bodies[i]:position() end, #bodies))
    run.world, run.bodies = nil, nil
  end
end

-- The calls of the player that this bench has nothing to do for.
function initEngine() end
function play() end
function systemInitiatedPause() end
function behaviorInitiatedPause() end
function touchCancel() end
function mouseUp() end
function deviceOrientationChanged() end
function shutdownEngine() end

function loadInitialScene()
  if settings.bench == "bodies" then buildWorld() else buildSprites() end
end

-- The frames timed are those from the update after the warm-up to the update after them: each with its drawing
-- and the player's end of the frame.
function update(dt)
  frame = frame + 1
  if run.world then
    stepWorld()
  elseif run.scene then
    if frame == settings.warmup + 1 then run.start = now() end
    if frame == settings.warmup + settings.frames + 1 then
      scenes.reportFrames(settings, now() - run.start)
    end
    drawSprites()
  end
end
