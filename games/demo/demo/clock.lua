-- Reports the game time once a second of play.
local log = require("demo.log")
local clock = { elapsed = 0 }

function clock.update(dt, frame)
  clock.elapsed = clock.elapsed + dt
  if frame % 60 == 0 then log("demo: frame %d, %.2f s of game time", frame, clock.elapsed) end
end

return clock
