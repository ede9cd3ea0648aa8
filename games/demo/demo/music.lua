-- Plays the demo's music and, when the environment names a document in ZR_DEMO_URL, fetches it over HTTP.
-- The music pauses while the game is away (AppHibernateStart) and resumes when it is back.
local log = require("demo.log")
local music = { playing = 0, fetched = nil }

local url = os.getenv("ZR_DEMO_URL")
local request = { purpose = "demo document" }  -- handed back with the response

function music.load(project)
  local folder = project.path:match("^(.*)/") or "."
  music.track = system.core.pathForFile("music/theme.ogg", folder)
end

function music.start()
  platformWrappers.setMusicVolume(0.8)
  platformWrappers.playMusic(music.track, 1)
  music.playing = platformWrappers.isMusicPlaying()
  log("demo: music %s", music.playing == 1 and "playing" or "unavailable")
  if url then
    system.core.sendHttpRequest(url, "GET", "", request)
    log("demo: fetching the document named by ZR_DEMO_URL")
  end
end

function music.update(dt, frame)
  local ok, status, body, callback = system.core.getHttpResponse()
  if ok and callback == request then
    music.fetched = { status = status, body = body }
    log("demo: fetched %d bytes (status %d)", #body, status)
  end
end

function music.externalEvent(name)
  if name == "AppHibernateStart" then
    platformWrappers.pauseMusic()
  elseif name == "AppHibernateResume" then
    platformWrappers.playMusic(nil, 0)  -- no name: the paused track goes on
  end
end

function music.shutdown()
  platformWrappers.stopMusic()
end

return music
