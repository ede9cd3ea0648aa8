-- The peer's side of bench/peer: the same frames of moving, rotating sprites, or the same world of falling boxes,
-- as the player's bundle beside this folder, built from the bundle's scenes.lua and images. It prints the wall
-- time a frame of the frames timed, or a step of the steps timed, and quits.
local source = love.filesystem.getSource()
local scenes = assert(loadfile(source .. "/../bundle/scenes.lua"))()
local settings = scenes.settings()
local frame = 0
local run = {}

local function loadImage(name)
  local file = assert(io.open(source .. "/../bundle/images/" .. name .. ".png", "rb"))
  local bytes = file:read("*a")
  file:close()
  return love.graphics.newImage(love.image.newImageData(love.filesystem.newFileData(bytes, name .. ".png")))
end

local function buildSprites()
  run.images = {}
  for t = 1, scenes.textures do run.images[t] = loadImage("sprite" .. t) end
  run.motion = scenes.sprites(settings.count)
end

-- The bundle counts y and angles up from the bottom-left corner, the screen down from the top-left; the player's
-- render manager offsets a space by half a pixel right and up, so the same pixels are covered here.
local function drawSprites()
  local motion, images = run.motion, run.images
  if frame <= settings.stillAfter then scenes.move(motion) end
  local x, y, angle, texture = motion.x, motion.y, motion.angle, motion.texture
  local height, half, draw, rad = scenes.height, scenes.spriteSize / 2, love.graphics.draw, math.rad
  for i = 1, motion.count do
    draw(images[texture[i]], x[i] + 0.5, height - y[i] - 0.5, -rad(angle[i]), 1, 1, half, half)
  end
end

local function buildWorld()
  local w = scenes.world
  love.physics.setMeter(w.pixelsPerMetre)
  local world = love.physics.newWorld(0, w.gravity, w.sleeping)
  local function addBox(kind, x, y, halfWidth, halfHeight)
    local body = love.physics.newBody(world, x, y, kind)
    love.physics.newFixture(body, love.physics.newRectangleShape(2 * halfWidth, 2 * halfHeight), 1)
    return body
  end
  for _, wall in ipairs(scenes.container(settings.count)) do addBox("static", wall[1], wall[2], wall[3], wall[4]) end
  local bodies = {}
  for i, box in ipairs(scenes.boxes(settings.count)) do
    bodies[i] = addBox("dynamic", box[1], box[2], w.boxHalfSide, w.boxHalfSide)
  end
  run.world, run.bodies, run.stepSeconds = world, bodies, 0
end

local function stepWorld()
  local w = scenes.world
  local start = love.timer.getTime()
  run.world:update(w.step, w.velocityIterations, w.positionIterations)
  run.stepSeconds = run.stepSeconds + (love.timer.getTime() - start)
  if frame < settings.frames then return false end
  local bodies = run.bodies
  scenes.reportSteps(settings, run.stepSeconds,
                     scenes.meanHeight(function(i) return bodies[i]:getPosition() end, #bodies))
  return true
end

-- Timed as the bundle times its frames: from the update after the warm-up to the update after the frames timed,
-- each frame with its drawing and its present. Unlike the default loop, no pause between frames. With
-- PEER_SCREENSHOT set, the last frame drawn is also written there as a PNG.
local function screenshot()
  local path = os.getenv("PEER_SCREENSHOT")
  if not path then return end
  love.graphics.captureScreenshot(function(image)
    local file = assert(io.open(path, "wb"))
    file:write(image:encode("png"):getString())
    file:close()
  end)
end

function love.run()
  if settings.bench == "bodies" then buildWorld() else buildSprites() end
  local graphics = love.graphics
  return function()
    love.event.pump()
    for name in love.event.poll() do
      if name == "quit" then return 0 end
    end
    frame = frame + 1
    if run.world then
      if stepWorld() then return 0 end
    else
      if frame == settings.warmup + 1 then run.start = love.timer.getTime() end
      if frame == settings.warmup + settings.frames + 1 then
        scenes.reportFrames(settings, love.timer.getTime() - run.start)
        return 0
      end
    end
    graphics.origin()
    graphics.clear(0, 0, 0, 1)
    if run.motion then drawSprites() end
    if run.motion and frame == settings.warmup + settings.frames then screenshot() end
    graphics.present()
  end
end
