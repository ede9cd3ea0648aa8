-- The demo's shop: sells a consumable (100 coins) and a non-consumable (a hat) through the purchase plug-in. Its
-- own purchase table lists both; the plug-in writes their titles, prices and states into it and raises an event
-- when something happened. Tapping the line of a product buys it; bought coins are added
-- and consumed at once, the hat is worn from then on (and restored at the next launch).
local log = require("demo.log")
local stage = require("demo.stage")
local part = {}

local COINS, HAT = "org.zestrel.demo.coins", "org.zestrel.demo.hat"
local BUY, CONSUME, REQUEST, RESTORE = 10, 11, 12, 13
local table_, coins, hatWorn = nil, 0, false
local labels = {}

local function call(...)
  if callbacks and callbacks.callExternalFunction then callbacks.callExternalFunction(...) end
end

local function cell(row, column) return table_ and table_:getValue(row, column) or "" end

local function show()
  if not labels.coins then return end
  labels.coins.text:setValue(string.format("Coins %d   Hat %s", coins, hatWorn and "worn" or "none"), true)
  -- Titles only: the prices, in the player's locale, are on the store's sheet.
  labels.buy.text:setValue(string.format("Buy %s   Buy %s", cell(1, 3), cell(2, 3)), true)
end

local function label(space, y, r, g, b)
  return stage.label(space, 160, y, { size = 14, width = 300, height = 24, colour = stage.colour(space, r, g, b) })
end

function part.start()
  table_ = tableHelper.Tables.new("shop")
  table_:setName("PurchaseTable")
  table_:addColumn(-1, "int", "consumable")
  table_:addColumn(-1, "string", "title")
  table_:addColumn(-1, "string", "price")
  table_:addColumn(-1, "string", "state")
  table_:addRow(-1)
  table_:setValue(1, 1, COINS) table_:setValue(1, 2, "1")
  table_:setValue(2, 1, HAT) table_:setValue(2, 2, "0")
  local scene = require("demo.scene").scene
  if scene then
    local space = stage.newSpace(scene)
    labels.coins = label(space, 370, 1, 0.85, 0.3)
    labels.buy = label(space, 400, 0.8, 0.9, 1)
  end
  show()
end

-- Asked on the first frame, as the plug-ins are made once the first scene is loaded: the products' data, and the
-- hat again when an earlier run bought it.
local requested = false
function part.update()
  if requested or not table_ then return end
  requested = true
  call(REQUEST, 1, 0)
  call(RESTORE)
end

-- The "Buy" line, above the banner: its left half buys coins, its right half the hat.
function part.touchUp(x, y)
  if y < 388 or y > 412 or not table_ then return end
  local product = x < 160 and COINS or HAT
  log("demo: buying %s", product)
  call(BUY, product)
end

function part.externalEvent(name)
  if name == "InAppSuccess" then
    if cell(1, 5) == "purchased" then
      coins = coins + 100
      call(CONSUME, COINS)
    end
    hatWorn = hatWorn or cell(2, 5) == "purchased"
    log("demo: bought; %d coins, hat %s", coins, hatWorn and "worn" or "none")
  end
  show()
end

return part
