-- Shows the score kept by the objects part as text at the top of the screen: a string-to-image node renders it,
-- a sprite of the text's own size shows it.
local stage = require("demo.stage")
local part = {}


function part.start()
  local scene = require("demo.scene").scene
  if not scene then return end
  local space = stage.newSpace(scene)
  local text = stage.label(space, 160, 28, { size = 20, width = 200, height = 32,
                                             colour = stage.colour(space, 1, 1, 0.8) })
  require("demo.objects").watchScore(function(points) text.text:setValue("Score " .. points, true) end)
end

return part
