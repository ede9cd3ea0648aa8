-- Counts the player's launches in the saved values, so the count survives a restart.
local log = require("demo.log")
local saves = {}

function saves.init()
  if not database then
    log("demo: no save folder, launches are not counted")
    return
  end
  local launches = (tonumber(database.loadValueForKey("launchCount")) or 0) + 1
  database.storeValueForKey(launches, "launchCount")
  log("demo: launch %d", launches)
end

return saves
