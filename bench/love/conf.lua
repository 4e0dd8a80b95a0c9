-- The window of the frame comparison: 1024x768, no vsync, and only the
-- modules the frames need.
function love.conf(t)
    t.identity = "ombrastel-frame-bench"
    t.window.title = "frame bench"
    t.window.width = 1024
    t.window.height = 768
    t.window.vsync = 0
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
    t.modules.touch = false
    t.modules.video = false
    t.modules.mouse = false
    t.modules.keyboard = false
end
