-- A small scene built on the engine's object system: classes named in a class set, actors held in order under
-- keys, and a score whose observers hear each change.
local log = require("demo.log")
local objects = {}

local Actor = {__classSet = {}}
Actor.__classSet[Actor] = true
Actor.__tostring = function(actor) return actor.name end

local Scene = {removeObjectForKey = NativeHierarchicalObject.removeObjectForKey}

local Score = {_value = 0}
function Score:add(points)
  self._value = self._value + points
  NativeNotifyObserversOfChange(self, "_value")
end

local scene, score

local function addActor(name, key)
  local actor = NativeObject.create(Actor)
  actor.name = name
  NativePrototypicalArray.addObjectAtIndex(scene, actor, 0, key)
  return actor
end

function objects.init()
  scene = NativeHierarchicalObject.create(Scene)
  local ship = addActor("ship", "ship")
  addActor("rock")
  addActor("rock")
  score = NativeObject.create(Score)
  score._observers = {{observeValueChange = function(_, attribute, key)
    log("demo: score %d", attribute[key])
  end}}
  log("demo: scene holds %d actors; the ship is an actor: %s, at %d", #scene, tostring(NativeInstanceOf(ship, Actor)),
      NativePrototypicalArray.indexOfObject(scene, scene.ship))
end

-- Calls fn(points) with the score now and after every change.
function objects.watchScore(fn)
  score._observers[#score._observers + 1] = {observeValueChange = function(_, attribute, key) fn(attribute[key]) end}
  fn(score._value)
end

function objects.touchUp() score:add(1) end

function objects.update(dt, frame)
  if frame == 120 and #scene > 1 then
    local rock = scene[#scene]
    NativePrototypicalArray.removeObjectAtIndex(scene, #scene)
    log("demo: a %s drifted away, %d actors left", tostring(rock), #scene)
    score:add(5)
  end
end

return objects
