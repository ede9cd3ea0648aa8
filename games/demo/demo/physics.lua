-- Drops a crate, a ball and a wedge onto a floor and logs when bodies begin and end touching. At frame 100 the
-- crate is removed, which ends its contacts. Each body drives a sprite of its size: the bodies' pixels are the
-- screen's, counted down from the top.
local log = require("demo.log")
local stage = require("demo.stage")
local part = {}

local FLOOR, FALLING = 1, 2  -- collision categories
local REPORTED = 2           -- fixtures with this ID report their contacts

local world, crate, space
local names = {}  -- actor ID -> name
local shown = {}  -- { body, sprite } of each body that moves

local function nameOf(body)
  if body == nil then return "a removed body" end
  return names[body:actorID()] or "?"
end

-- The physics module reads these when a world is made.
function fixtureCollisionBegan(a, b) log("demo: %s touches %s", nameOf(a), nameOf(b)) end
function fixtureCollisionEnded(a, b) log("demo: %s no longer touches %s", nameOf(a), nameOf(b)) end

-- A body of one fixture and its sprite. spec: name, type (0 static, 2 dynamic), x, y, shape, category, masks,
-- restitution, look (see stage.sprite).
local function addBody(spec)
  local id = #names + 1
  names[id] = spec.name
  local definition = physics.BodyDefinition.new()
  definition:setType(spec.type)
  definition:setPosition(spec.x, spec.y)
  definition:setActorID(id)
  definition:addCollisionCategory(spec.category)
  local body = world:createBody(definition)

  local fixture = physics.FixtureDefinition.new()
  fixture:setShape(spec.shape)
  fixture:setDensity(1)
  fixture:setRestitution(spec.restitution or 0)
  fixture:setFixtureID(REPORTED)
  for _, mask in ipairs(spec.masks) do fixture:addCollisionMaskCategory(mask) end
  body:createFixture(fixture)

  local sprite = stage.sprite(space, spec.x, spec.y, spec.look)
  if spec.type ~= 0 then shown[#shown + 1] = { body = body, sprite = sprite } end
  return body
end

local function box(halfWidth, halfHeight)
  local shape = physics.PolygonShape.new()
  shape:setAsBox(halfWidth, halfHeight)
  return shape
end

local function wedge()
  local vertices = physics.VertexArray.new(3)
  vertices:addVertex(0, -20, 12)
  vertices:addVertex(1, 20, 12)
  vertices:addVertex(2, 0, -12)
  local shape = physics.PolygonShape.new()
  shape:setVertexes(3, vertices)
  return shape
end

function part.start()
  local scene = require("demo.scene").scene
  if not scene then return end
  space = stage.newSpace(scene)
  world = physics.World.new(0, 500, true)
  addBody({ name = "the floor", type = 0, x = 160, y = 440, shape = box(160, 10), category = FLOOR,
            masks = { FALLING }, look = { width = 320, height = 20, colour = stage.colour(space, 0.35, 0.25, 0.15) } })
  crate = addBody({ name = "the crate", type = 2, x = 100, y = 300, shape = box(16, 16), category = FALLING,
                    masks = { FLOOR, FALLING }, look = { width = 32, height = 32, image = stage.image(space, "badge") } })
  addBody({ name = "the ball", type = 2, x = 200, y = 250, shape = physics.CircleShape.new(12), category = FALLING,
            masks = { FLOOR, FALLING }, restitution = 0.3,
            look = { width = 24, height = 24, image = stage.image(space, "hero") } })
  -- The wedge's sprite is the box around its triangle.
  addBody({ name = "the wedge", type = 2, x = 110, y = 200, shape = wedge(), category = FALLING,
            masks = { FLOOR, FALLING }, look = { width = 40, height = 24, image = stage.image(space, "backdrop") } })
  log("demo: dropped %d bodies", #names - 1)
end

-- Sprites follow their bodies; a removed body's sprite is hidden.
local function showBodies()
  for _, item in ipairs(shown) do
    if item.body then
      local x, y = item.body:position()
      stage.place(item.sprite, x, y, item.body:angle())
    else
      item.sprite.visible:setValue(false, true)
    end
  end
end

function part.update(dt, frame)
  if not world then return end
  world:step(dt, 8, 3)
  if frame == 100 then
    log("demo: removing the crate")
    world:destroyBody(crate)
    for _, item in ipairs(shown) do
      if item.body == crate then item.body = nil end
    end
    crate = nil
  end
  showBodies()
end

return part
