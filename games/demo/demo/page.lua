-- An "About" button at the top left that opens the project's page in the in-app browser: the game stays paused under
-- the browser's "Back to game" control until it is pressed.
local stage = require("demo.stage")
local part = {}

local BUTTON = { x = 38, y = 28, width = 64, height = 30 }
local PAGE = "https://example.org/zestrel"

function part.start()
  local scene = require("demo.scene").scene
  if scene then stage.button(stage.newSpace(scene), BUTTON, "About", 0.15, 0.5, 0.3) end
end

function part.touchUp(x, y)
  if stage.within(BUTTON, x, y) and callbacks and callbacks.callExternalFunction then
    callbacks.callExternalFunction("openURL", PAGE, false)
  end
end

return part
