-- What both sides of bench/peer draw and simulate. The bundle's engine script requires it and the peer's game loads
-- it from here, so the two build the same frames and the same world and run the same Lua to move them.
local scenes = { width = 800, height = 600, spriteSize = 32, textures = 4 }

-- The run's settings, from the environment: PEER_BENCH ("sprites" or "bodies"), PEER_COUNT (sprites or boxes),
-- PEER_WARMUP and PEER_FRAMES (frames played before the timing and frames timed; a world is stepped PEER_FRAMES
-- times from its drop, every step timed), PEER_STILL_AFTER (sprites stop moving after that many frames, so that
-- screenshots of both sides show the same frame whenever they are taken).
function scenes.settings()
  local function number(name, default) return tonumber(os.getenv(name) or "") or default end
  return {
    bench = os.getenv("PEER_BENCH") or "sprites",
    count = number("PEER_COUNT", 1000),
    warmup = number("PEER_WARMUP", 120),
    frames = number("PEER_FRAMES", 300),
    stillAfter = number("PEER_STILL_AFTER", math.huge),
  }
end

-- Sprite i (from 0) starts at ((37 i) mod 800, (53 i) mod 600), counted from the bottom-left corner, turned by
-- (11 i) mod 360 degrees counter-clockwise, and each frame moves by (1 + i mod 5, 1 + i mod 3) and turns by
-- 1 + i mod 7 degrees, wrapping around the screen and the circle. Sprites are grouped by texture in drawing order,
-- as a game's layers group them: `texture[i]` is 1 to 4.
function scenes.sprites(count)
  local s = { count = count, x = {}, y = {}, angle = {}, dx = {}, dy = {}, turn = {}, texture = {} }
  for i = 0, count - 1 do
    s.x[i + 1], s.y[i + 1], s.angle[i + 1] = i * 37 % scenes.width, i * 53 % scenes.height, i * 11 % 360
    s.dx[i + 1], s.dy[i + 1], s.turn[i + 1] = 1 + i % 5, 1 + i % 3, 1 + i % 7
    s.texture[i + 1] = math.floor(i * scenes.textures / count) + 1
  end
  return s
end

function scenes.move(s)
  local x, y, angle, dx, dy, turn = s.x, s.y, s.angle, s.dx, s.dy, s.turn
  local width, height = scenes.width, scenes.height
  for i = 1, s.count do
    local nx, ny, na = x[i] + dx[i], y[i] + dy[i], angle[i] + turn[i]
    if nx >= width then nx = nx - width end
    if ny >= height then ny = ny - height end
    if na >= 360 then na = na - 360 end
    x[i], y[i], angle[i] = nx, ny, na
  end
end

-- The world of falling boxes, in pixels counted down from the top, 50 pixels a metre, gravity 500 pixels/s²
-- downwards: `count` boxes of 20 pixels in 10 rows, 4 pixels apart, dropped from above the floor of a container as
-- wide as the rows (a floor and two walls, static boxes given by centre and half extents), where they land and stand
-- in columns. Bodies never sleep, so that every step solves the whole pile. Stepped at 1/60 s with 8 velocity and
-- 3 position iterations.
scenes.world = {
  pixelsPerMetre = 50,
  gravity = 500,
  sleeping = false,
  boxHalfSide = 10,
  step = 1 / 60,
  velocityIterations = 8,
  positionIterations = 3,
}
local kRows, kSpacing, kLeft = 10, 24, 100

function scenes.container(count)
  local right = kLeft + math.ceil(count / kRows) * kSpacing
  local middle, half = (kLeft + right) / 2, (right - kLeft) / 2
  return { { middle, 590, half + 20, 10 }, { kLeft - 10, 300, 10, 300 }, { right + 10, 300, 10, 300 } }
end

function scenes.boxes(count)
  local boxes, columns = {}, math.ceil(count / kRows)
  for i = 0, count - 1 do
    local row, column = math.floor(i / columns), i % columns
    boxes[i + 1] = { kLeft + kSpacing / 2 + column * kSpacing, 400 - row * kSpacing }
  end
  return boxes
end

-- The boxes' mean height once stepped, in pixels from the top: close on both sides when they fell alike.
function scenes.meanHeight(positionOf, count)
  local sum = 0
  for i = 1, count do
    local _, y = positionOf(i)
    sum = sum + y
  end
  return sum / count
end

-- The lines both sides print, which bench/peer/run-pairs.sh reads.
function scenes.reportFrames(settings, seconds)
  print(string.format("sprites %d: %.3f ms a frame (%d frames after %d)", settings.count,
                      seconds * 1000 / settings.frames, settings.frames, settings.warmup))
  io.stdout:flush()
end

function scenes.reportSteps(settings, seconds, meanHeight)
  print(string.format("bodies %d: %.3f ms a step (%d steps from the drop; the boxes' mean height %.1f pixels)",
                      settings.count, seconds * 1000 / settings.frames, settings.frames, meanHeight))
  io.stdout:flush()
end

return scenes
