-- A house banner along the bottom of the screen, and a "Post" button at the top right that offers the player a post
-- of the score with a picture of the game (images/screenshot.png, a frame of the demo).
local stage = require("demo.stage")
local part = {}

local BUTTON = { x = 282, y = 28, width = 64, height = 30 }
local folder = "."
local points = 0

local function call(name, ...)
  if callbacks and callbacks.callExternalFunction then return callbacks.callExternalFunction(name, ...) end
end

function part.load(project)
  folder = project.path:match("^(.*)/") or "."
end

-- The plug-ins are made once the first scene is loaded: the banner is asked for at the first frame.
function part.update(dt, frame)
  if frame == 1 then call("ShowBanner", 1) end
end

function part.start()
  local scene = require("demo.scene").scene
  if scene then stage.button(stage.newSpace(scene), BUTTON, "Post", 0.1, 0.35, 0.8) end
  require("demo.objects").watchScore(function(score) points = score end)
end

function part.touchUp(x, y)
  if stage.within(BUTTON, x, y) then
    call("StartSendTweet", "My score in the Zestrel demo: " .. points, false, folder .. "/images/screenshot.png")
  end
end

return part
