-- An 800 x 600 window drawn as fast as the machine goes: no vertical sync, no multisampling, no depth or stencil
-- buffer, and no sound or joystick modules, which the frames do not use.
function love.conf(t)
  t.identity = "zrpeerbench"
  t.window.title = "bench/peer"
  t.window.width = 800
  t.window.height = 600
  t.window.vsync = 0
  t.window.msaa = 0
  t.window.depth = nil
  t.window.stencil = nil
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
end
