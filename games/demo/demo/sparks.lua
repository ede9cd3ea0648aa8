-- A fountain of sparks where the player last touched. The particles' life spans come from the engine's generator
-- and the fountain's direction from the scripts' draws on it: seeded here, so that the same touches give the same
-- frames. The particles' clock is the game time.
local stage = require("demo.stage")
local part = {}

local SG = scenegraph
local SEED = 16
local emitter
local elapsed = 0

function part.init()
  callbacks.setRandomSeed(SEED)
end

function part.start()
  local scene = require("demo.scene").scene
  if not scene then return end
  local space = stage.newSpace(scene)
  emitter = space:createNode(SG.particleSystemNode)
  emitter.numParticles:setValue(48)
  emitter.speed:setValue(90)
  emitter.gravityY:setValue(-120)
  emitter.lifetime:setValue(1.5)
  emitter.lifestart:setValue(1.5)
  emitter.size:setValue(6)
  emitter.sizeTarget:setValue(2)
  emitter.sizeTransitionTime:setValue(1.5)
  emitter.color:setValue(stage.colour(space, 1, 0.9, 0.2, 1))
  emitter.colorTarget:setValue(stage.colour(space, 1, 0.2, 0.1, 0))
  emitter.colorTransitionTime:setValue(1.5)
  emitter.spawnParticles:setValue(true)
  part.moveTo(160, 400)
end

-- Moves the fountain to (x, y) from the top-left corner.
function part.moveTo(x, y)
  emitter.x:setValue(x, true)
  emitter.y:setValue(stage.height - y, true)
end

function part.update(dt)
  if not emitter then return end
  elapsed = elapsed + dt
  emitter.direction:setValue(callbacks.getRandomNumber(60, 120), true)  -- sparks born now fly this way
  emitter.time:setValue(elapsed, true)
end

function part.touchDown(x, y)
  if emitter then part.moveTo(x, y) end
end

return part
