-- Shows the score kept by the objects part as text at the top of the screen: a string-to-image node renders it,
-- a sprite of the text's own size shows it.
local stage = require("demo.stage")
local part = {}

local SG = scenegraph

function part.start()
  local scene = require("demo.scene").scene
  if not scene then return end
  local space = stage.newSpace(scene)
  local text = space:createNode(SG.stringToImageNode)
  text.font:setValue("DejaVu Sans")
  text.fontSize:setValue(20)
  text.wrapWidth:setValue(200)
  text.wrapHeight:setValue(32)
  local label = stage.sprite(space, 160, 28, { width = 200, height = 32, image = text.image,
                                               colour = stage.colour(space, 1, 1, 0.8) })
  label.width:setValue(text.width)
  label.height:setValue(text.height)
  require("demo.objects").watchScore(function(points) text.text:setValue("Score " .. points, true) end)
end

return part
