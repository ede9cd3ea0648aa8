-- Finds an A* path across a grid kept in an enciphered table of the bundle (path.table, made from
-- src/path.table.xml), marks its squares with dots and walks the hero along it, one square every few frames.
local log = require("demo.log")
local stage = require("demo.stage")
local part = {}

local FRAMES_PER_STEP = 8
local FOUR_NEIGHBOURS = 1
local SQUARE = 32                -- pixels a grid square takes on the screen
local LEFT, TOP = 48, 80         -- centre of the grid's first square

local path, step, hero

-- The screen centre of a grid square.
local function centreOf(row, column)
  return LEFT + (column - 1) * SQUARE, TOP + (row - 1) * SQUARE
end

function part.load(project)
  local folder = project.path:match("^(.*)/[^/]*$") or "."
  local grid = tableHelper.Tables.new(nil)
  grid:loadFromFile(folder .. "/path.table")
  -- The path comes back as rows of (row, column) numbers: two Integer columns.
  path = tableHelper.Tables.new(nil)
  path:setColumnType(1, 2)
  path:addColumn(-1, "int", "column")
  aiFunctions.pathFind(grid, path, "top", 1, "bottom", grid:getNumCols(), FOUR_NEIGHBOURS)
  step = 0
  log("demo: %dx%d grid loaded, a path of %d squares from %s to %s", grid:getNumCols(), grid:getNumRows(),
      path:getNumRows(), grid:getRowName(1), grid:getRowName(grid:getNumRows()))
end

function part.start()
  local scene = require("demo.scene").scene
  if not scene or not path or path:getNumRows() == 0 then return end
  local space = stage.newSpace(scene)
  local dot = { width = 8, height = 8, colour = stage.colour(space, 1, 0.85, 0.3, 0.8) }
  for row = 1, path:getNumRows() do
    local x, y = centreOf(path:getValue(row, 1), path:getValue(row, 2))
    stage.sprite(space, x, y, dot)
  end
  local x, y = centreOf(path:getValue(1, 1), path:getValue(1, 2))
  hero = stage.sprite(space, x, y, { width = 28, height = 28, image = stage.image(space, "hero") })
end

function part.update(dt, frame)
  if not path or frame % FRAMES_PER_STEP ~= 0 or step >= path:getNumRows() then return end
  step = step + 1
  local row, column = path:getValue(step, 1), path:getValue(step, 2)
  log("demo: the hero at row %d, column %d", row, column)
  if hero then
    local x, y = centreOf(row, column)
    stage.place(hero, x, y, 0)
  end
  if step == path:getNumRows() then log("demo: the hero reached the goal") end
end

return part
