-- The demo's engine script. Each feature of the demo lives in its own module under demo/ (listed in
-- demo/parts.lua); this script forwards the player's calls to every part that handles them.
__lightuserdata_to_userdata = {}

local log = require("demo.log")
local parts = {}
for _, name in ipairs(require("demo.parts")) do
  parts[#parts + 1] = require(name)
end

-- Calls `hook` on every part that has it, in order.
local function each(hook, ...)
  for _, part in ipairs(parts) do
    if part[hook] then part[hook](...) end
  end
end

local frames = 0
local project = {}

function initEngine()
  log("demo: engine ready on %s", PLATFORM)
  each("init")
end

-- The game project is stored enciphered (made from src/ with src/encipher.sh); pgf.loadFile deciphers it and
-- hands back its root element as a table: attributes by name, child elements at 1..n.
function loadProject(path)
  local root = pgf.loadFile(path)
  if not root then error("cannot read the game project " .. path) end
  project.path = path
  project.title = root.title or "untitled"
  project.width = tonumber(root.width) or 320
  project.height = tonumber(root.height) or 480
  project.scenes = {}
  for _, element in ipairs(root) do
    if element[0] == "scene" then project.scenes[#project.scenes + 1] = element.name end
  end
  game = {
    attributes = {
      displaySize = { width = { _value = project.width }, height = { _value = project.height } },
      playerType = { _value = 0 },
    },
    resolutionIndependence = 0,
  }
  devices = {}
  function devices:setRegion(v) self.region = v end
  function devices:setLanguage(v) self.language = v end
  function devices:setOSName(v) self.osName = v end
  function devices:setOSVersion(v) self.osVersion = v end
  function devices:setDeviceModel(v) self.model = v end
  function devices:setScreenSize(w, h) self.width, self.height = w, h end
  log("demo: loaded project \"%s\"", project.title)
  each("load", project)
end

function loadInitialScene()
  log("demo: screen %dx%d, language %s, region %s, running on %s",
      project.width, project.height, devices.language or "?", devices.region or "?", devices.osName or "?")
  each("start")
end

function play() log("demo: play") end
function systemInitiatedPause() log("demo: paused by the system") end
function behaviorInitiatedPause() log("demo: paused for the game") end

function update(dt)
  frames = frames + 1
  each("update", dt, frames)
  each("draw")
end

function touchDown(x, y, id, count)
  log("demo: touch %d down at %.0f,%.0f (%d held)", id, x, y, count)
  each("touchDown", x, y, id, count)
end
function touchMoved(x, y, id) each("touchMoved", x, y, id) end
function touchUp(x, y, id, count)
  log("demo: touch %d up (%d held)", id, count)
  each("touchUp", x, y, id, count)
end
function touchCancel() each("touchCancel") end
function mouseUp(x, y) end
function accelerated(x, y, z) each("accelerated", x, y, z) end
function raiseExternalEvent(name, values)
  log("demo: event %s (%d values)", name, #values)
  each("externalEvent", name, values)
end
function deviceOrientationChanged(code, flag) log("demo: orientation %d", code) end
function shutdownEngine()
  each("shutdown")
  log("demo: shut down after %d frames", frames)
end
