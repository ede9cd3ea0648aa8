-- The demo's sound and asset managers, kept where the shell looks for them (the globals sharedSoundManager and
-- sharedAssetManager), and a sound played for each touch: the demo's three sounds take turns. The asset manager
-- loads each once by name, asking project:pathForSound for its file; a scene of its own holds the listener, a
-- sound loader and the player that the loader feeds.
local log = require("demo.log")
local sounds = {
  names = { "beep", "click", "clack" },
  files = { beep = "beep.ogg", click = "click.caf", clack = "clack.wav" },
  touches = 0,
}

function sounds.init()
  sharedSoundManager = soundManager.new()
  sharedAssetManager = assetManager.new()
  project = project or {}
  function project:pathForSound(name)
    local file = sounds.files[name]
    return file and sounds.folder and sounds.folder .. "/sounds/" .. file
  end
end

function sounds.load(game)
  sounds.folder = game.path:match("^(.*)/") or "."
end

function sounds.start()
  sharedAssetManager:loadSounds(sounds.names)
  log("demo: sound assets %s", table.concat(sharedAssetManager:soundNames(), ", "))
  local SG = scenegraph
  sounds.scene = SG.scene.new(sharedSoundManager, sharedAssetManager)
  sounds.space = sounds.scene:defaultSpace()
  sounds.space:createNode(SG.soundListenerNode)
  sounds.loader = sounds.space:createNode(SG.soundLoaderNode)
  sounds.player = sounds.space:createNode(SG.soundPlayerNode)
  sounds.player.sound:setValue(sounds.loader.asset)
  sounds.player.sourceRelative:setValue(false) -- placed on the screen, heard from the listener
end

function sounds.update()
  if sounds.space then sounds.space:compute() end -- places the listener
  sharedSoundManager:update()
end

-- The sound of this touch, by name (the asset manager answers from its cache), played by the player node on a voice
-- it reserves. The trigger is a level: it is set for the one computation that reading `playing` runs.
function sounds.touchDown(x, y, id)
  sounds.touches = sounds.touches + 1
  local name = sounds.names[(sounds.touches - 1) % #sounds.names + 1]
  sounds.last = name
  if not sounds.player then return end
  sounds.loader.name:setValue(name, true)
  sounds.player.x:setValue(x, true)
  sounds.player.y:setValue(y, true)
  sounds.player.trigger:setValue(true, true)
  local playing = sounds.player.playing:value()
  sounds.player.trigger:setValue(false, true)
  log("demo: touch %d plays the sound %s%s", id, name, playing and "" or " (no voice)")
end

function sounds.shutdown()
  if sounds.scene then sounds.scene:delete() end
  sounds.scene, sounds.space, sounds.loader, sounds.player = nil, nil, nil, nil
  sharedSoundManager:delete()
  sharedAssetManager:delete()
end

return sounds
