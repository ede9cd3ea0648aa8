-- The demo's sound and asset managers, kept where the shell looks for them (the globals sharedSoundManager and
-- sharedAssetManager), and a sound for each touch: the demo's three sounds take turns. The asset manager loads
-- each once by name, asking project:pathForSound for its file.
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
end

function sounds.update()
  sharedSoundManager:update()
end

-- The sound of this touch, asked of the asset manager by name (answered from its cache). Playing it takes a sound
-- player node of the scene graph, which reserves one of the sound manager's voices.
function sounds.touchDown(x, y, id)
  sounds.touches = sounds.touches + 1
  local name = sounds.names[(sounds.touches - 1) % #sounds.names + 1]
  sharedAssetManager:loadSoundForName(name)
  sounds.last = name
  log("demo: touch %d takes the sound %s", id, name)
end

function sounds.shutdown()
  sharedSoundManager:delete()
  sharedAssetManager:delete()
end

return sounds
