-- A house banner along the bottom of the screen, and a "Post" button at the top right that offers the player a post
-- of the score with a picture of the game (images/screenshot.png, a frame of the demo).
local stage = require("demo.stage")
local part = {}

local SG = scenegraph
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
  if scene then
    local space = stage.newSpace(scene)
    local text = space:createNode(SG.stringToImageNode)
    text.font:setValue("DejaVu Sans")
    text.fontSize:setValue(16)
    text.wrapWidth:setValue(BUTTON.width)
    text.wrapHeight:setValue(BUTTON.height)
    text.text:setValue("Post", true)
    stage.sprite(space, BUTTON.x, BUTTON.y, { width = BUTTON.width, height = BUTTON.height,
                                              colour = stage.colour(space, 0.1, 0.35, 0.8) })
    local label = stage.sprite(space, BUTTON.x, BUTTON.y, { width = BUTTON.width, height = BUTTON.height,
                                                            image = text.image })
    label.width:setValue(text.width)
    label.height:setValue(text.height)
  end
  require("demo.objects").watchScore(function(score) points = score end)
end

function part.touchUp(x, y)
  if math.abs(x - BUTTON.x) <= BUTTON.width / 2 and math.abs(y - BUTTON.y) <= BUTTON.height / 2 then
    call("StartSendTweet", "My score in the Zestrel demo: " .. points, false, folder .. "/images/screenshot.png")
  end
end

return part
