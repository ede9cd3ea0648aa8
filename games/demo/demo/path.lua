-- Finds an A* path across a grid kept in an enciphered table of the bundle (path.table, made from
-- src/path.table.xml) and moves a sprite-to-be along it, one square every few frames. Until sprites exist, each
-- step is logged.
local log = require("demo.log")
local part = {}

local FRAMES_PER_STEP = 8
local FOUR_NEIGHBOURS = 1

local path, step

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

function part.update(dt, frame)
  if not path or frame % FRAMES_PER_STEP ~= 0 or step >= path:getNumRows() then return end
  step = step + 1
  log("demo: sprite-to-be at row %d, column %d", path:getValue(step, 1), path:getValue(step, 2))
  if step == path:getNumRows() then log("demo: sprite-to-be reached the goal") end
end

return part
