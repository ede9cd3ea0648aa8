-- The demo's parts, in the order they are called. A part is a module returning a table with any of the hooks
-- init, load(project), start, update(dt, frame), touchDown/touchMoved/touchUp(x, y, id[, count]), touchCancel,
-- accelerated(x, y, z), externalEvent(name, values) and shutdown.
return {
  "demo.clock",
  "demo.saves",
  "demo.documents",
  "demo.objects",
  "demo.physics",
  "demo.music",
  "demo.path",
  "demo.sounds",
  "demo.scene",
}
