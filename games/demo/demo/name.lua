-- The player's name: asked with the text-entry screen on the first launch, kept in the saved values and shown under
-- the score. A launch that finds a saved name does not ask; a question cancelled (or answered with nothing) is asked
-- again at the next launch.
local log = require("demo.log")
local stage = require("demo.stage")
local part = {}

local KEY = "playerName"
local name, text

local function call(...)
  if callbacks and callbacks.callExternalFunction then callbacks.callExternalFunction(...) end
end

local function show()
  if text and name then text.text:setValue("Player: " .. name, true) end
end

function part.init()
  name = database and database.loadValueForKey(KEY)
  if name then log("demo: welcome back, %s", name) end
end

function part.start()
  local scene = require("demo.scene").scene
  if not scene then return end
  local space = stage.newSpace(scene)
  text = stage.label(space, 160, 54, { size = 14, width = 200, height = 20,
                                       colour = stage.colour(space, 0.85, 0.95, 1) })
  show()
end

-- The text-entry screen cannot come up before the first frame has been shown: the question comes with the second.
function part.update(dt, frame)
  if frame == 2 and not name and database then call("KeyboardInput", "Your name?", "", 0) end
end

function part.externalEvent(event, values)
  if event ~= "keyboardInputEntered" or values[1] == "" then return end
  name = values[1]
  database.storeValueForKey(name, KEY)
  log("demo: hello, %s", name)
  show()
end

return part
