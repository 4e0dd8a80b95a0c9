-- LÖVE 11's side of the frame comparison (see compare.py):
--   love bench/love empty   clear the window, draw nothing, present
--   love bench/love quads   the same with 10,000 textured 16x16 quads, five
--                           16x16 checkerboards in runs of 2,000, at the
--                           places the engine's frame benchmark uses
-- After 30 frames to warm up, 300 counted frames, each flushed after its
-- present as the engine's benchmark does (the offscreen driver's swap hands
-- nothing to the renderer); the last one is finished, then one line is
-- printed:
--   love <scene> frames=300 main_cpu_ms=<per frame> process_cpu_ms=<per frame> wall_ms=<per frame>
-- Process CPU is os.clock (every thread of the process, Mesa's included),
-- main thread CPU is CLOCK_THREAD_CPUTIME_ID.
local ffi = require("ffi")

ffi.cdef [[
typedef long time_t;
struct timespec { time_t tv_sec; long tv_nsec; };
int clock_gettime(int clock, struct timespec* t);
void glFinish(void);
void glFlush(void);
]]

local CLOCK_THREAD_CPUTIME_ID = 3
local WARM_UP = 30
local COUNTED = 300
local QUADS = 10000
local TEXTURES = 5
local WIDTH, HEIGHT = 1024, 768

local function threadSeconds()
    local t = ffi.new("struct timespec")
    ffi.C.clock_gettime(CLOCK_THREAD_CPUTIME_ID, t)
    return tonumber(t.tv_sec) + tonumber(t.tv_nsec) * 1e-9
end

-- The process's OpenGL dispatch, for glFlush and glFinish.
local function openGL()
    for _, name in ipairs({"libOpenGL.so.0", "libGL.so.1"}) do
        local ok, gl = pcall(ffi.load, name)
        if ok then
            return gl
        end
    end
    error("no OpenGL library to call glFinish through")
end

-- The same pseudo-random spread as bench/quad_frame.h.
local function quadPlaces()
    local places = {}
    local seed = ffi.new("uint64_t", 12345)
    for i = 1, QUADS do
        seed = (seed * 1103515245ULL + 12345ULL) % 4294967296ULL
        local x = tonumber((seed / 256ULL) % ffi.new("uint64_t", WIDTH - 16))
        seed = (seed * 1103515245ULL + 12345ULL) % 4294967296ULL
        local y = tonumber((seed / 256ULL) % ffi.new("uint64_t", HEIGHT - 16))
        places[i] = {x, y}
    end
    return places
end

local function checker()
    local data = love.image.newImageData(16, 16)
    for i = 0, 16 * 16 - 1 do
        local x, y = i % 16, math.floor(i / 16)
        local v = ((y + x) % 2 == 1) and 1 or 64 / 255
        data:setPixel(x, y, v, v, v, 1)
    end
    return love.graphics.newImage(data)
end

function love.run()
    local scene = arg[2] or "empty"
    local draw = function() end
    if scene == "quads" then
        local images = {}
        for t = 1, TEXTURES do
            images[t] = checker()
        end
        local places = quadPlaces()
        local perTexture = QUADS / TEXTURES
        draw = function()
            for i = 1, QUADS do
                local p = places[i]
                love.graphics.draw(images[math.floor((i - 1) / perTexture) + 1], p[1], p[2])
            end
        end
    elseif scene ~= "empty" then
        print("unknown scene " .. scene)
        return function() return 1 end
    end

    local gl = openGL()
    local function frame()
        love.event.pump()
        love.graphics.origin()
        love.graphics.clear(0, 0, 0, 1)
        draw()
        love.graphics.present()
        gl.glFlush()
    end

    return function()
        for _ = 1, WARM_UP do
            frame()
        end
        gl.glFinish()
        local wall0, process0, thread0 = love.timer.getTime(), os.clock(), threadSeconds()
        for _ = 1, COUNTED do
            frame()
        end
        gl.glFinish()
        local wall = love.timer.getTime() - wall0
        local process = os.clock() - process0
        local thread = threadSeconds() - thread0
        print(string.format("love %s frames=%d main_cpu_ms=%.4f process_cpu_ms=%.4f wall_ms=%.4f", scene, COUNTED,
                            thread * 1000 / COUNTED, process * 1000 / COUNTED, wall * 1000 / COUNTED))
        return 0
    end
end
