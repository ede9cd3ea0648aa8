-- The demo's parts, in the order they are called. A part is a module returning a table with any of the hooks
-- init, load(project), start, update(dt, frame), touchDown/touchMoved/touchUp(x, y, id[, count]), touchCancel,
-- accelerated(x, y, z), externalEvent(name, values), draw (after every part's update) and shutdown. The parts
-- that draw come after demo.scene, whose scene they draw into.
return {
  "demo.clock",
  "demo.saves",
  "demo.documents",
  "demo.objects",
  "demo.music",
  "demo.sounds",
  "demo.scene",
  "demo.physics",
  "demo.path",
  "demo.score",
  "demo.name",
  "demo.sparks",
  "demo.shop",
  "demo.sharing",
  "demo.page",
  "demo.rounds",
}
