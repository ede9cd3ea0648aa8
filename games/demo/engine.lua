-- The demo's engine script: a tiny game loop over the player's host entry points.
__lightuserdata_to_userdata = {}

local frames, elapsed, touches = 0, 0, 0
local project = {}

local function log(fmt, ...)
  print(string.format(fmt, ...))
end

function initEngine()
  log("demo: engine ready on %s", PLATFORM)
end

function loadProject(path)
  local file = assert(io.open(path, "rb"))
  local text = file:read("*a")
  file:close()
  project.title = text:match('title="([^"]*)"') or "untitled"
  local width = tonumber(text:match('width="(%d+)"')) or 320
  local height = tonumber(text:match('height="(%d+)"')) or 480
  game = {
    attributes = {
      displaySize = { width = { _value = width }, height = { _value = height } },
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
end

function loadInitialScene()
  log("demo: screen %s, language %s, region %s, running on %s",
      project.title, devices.language or "?", devices.region or "?", devices.osName or "?")
end

function play() log("demo: play") end
function systemInitiatedPause() log("demo: paused by the system") end
function behaviorInitiatedPause() log("demo: paused for the game") end

function update(dt)
  frames = frames + 1
  elapsed = elapsed + dt
  if frames % 60 == 0 then
    log("demo: frame %d, %.2f s, %d touches so far", frames, elapsed, touches)
  end
end

function touchDown(x, y, id, count)
  touches = touches + 1
  log("demo: touch %d down at %.0f,%.0f (%d held)", id, x, y, count)
end
function touchMoved(x, y, id) end
function touchUp(x, y, id, count) log("demo: touch %d up (%d held)", id, count) end
function touchCancel() end
function mouseUp(x, y) end
function accelerated(x, y, z) end
function raiseExternalEvent(name, values) log("demo: event %s (%d values)", name, #values) end
function deviceOrientationChanged(code, flag) log("demo: orientation %d", code) end
function shutdownEngine() log("demo: shut down after %d frames", frames) end
