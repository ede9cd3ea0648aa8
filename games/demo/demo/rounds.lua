-- Rounds of play on the game services: the player signs in once the first frame has been shown; every round (four seconds of game
-- time) ends by posting the round's score to the "demo.rounds" leaderboard, the first round completes the
-- "firstRound" achievement, and after the second round the leaderboard of the week is shown.
local log = require("demo.log")
local part = {}

local ROUND_SECONDS = 4
local SIGN_IN, REPORT_SCORE, SHOW_LEADERBOARD, UPDATE_ACHIEVEMENT = 0, 2, 3, 4
local WEEK = 1

local function call(...) return callbacks.callExternalFunction(...) end
local clock, round, signedIn = 0, 0, false

function part.update(dt, frame)
  -- The first update comes while the first frame is being drawn, before it has been shown: too early to sign in.
  if frame == 2 then call(SIGN_IN) end
  clock = clock + dt
  if clock < ROUND_SECONDS then return end
  clock = clock - ROUND_SECONDS
  round = round + 1
  local points = 100 * round + frame % 7
  log("demo: round %d ends with %d points", round, points)
  call(REPORT_SCORE, points, "demo.rounds")
  if round == 1 then call(UPDATE_ACHIEVEMENT, "firstRound", 100) end
  if round == 2 then call(SHOW_LEADERBOARD, "demo.rounds", WEEK) end
end

function part.externalEvent(name, values)
  if name ~= "PlatformConnected" then return end
  signedIn = values[1] == "1"
  log("demo: game services %s", signedIn and "connected" or "disconnected")
end

return part
