// 10,000 textured quads a frame: through the engine's batch (render data,
// draw, flush) and through the simplest direct OpenGL loop. Run with
// SDL_VIDEODRIVER=offscreen on a machine without a display.
#include "null_render_device.h"
#include "platform/gl_device.h"
#include "quad_frame.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace ZKBench;

// Sprite-like render data: one quad each, built once; the frame queues them.
void engineFrames(benchmark::State& state, ZK::Platform::RenderDevice* device, bool finish)
{
    // Building the scene here keeps the texture and vertex setup out of the timed loop. It is
    // destroyed on return, so the caller's device must outlive this call.
    QuadFrame scene(device);
    int drawCalls = 0;
    for (auto _ : state) {
        scene.renderer().beginFrame();
        drawCalls = scene.drawQuads();
        scene.renderer().endFrame();
        scene.renderer().present();
        // Waiting for the GPU makes the frame's time include the drawing itself. The null device
        // comes with no OpenGL context, so its caller passes false.
        if (finish)
            glFinish();
    }
    // This is the count of the last frame, not a sum or an average over the iterations.
    state.counters["draw_calls"] = drawCalls;
}

void BM_EngineBatchOpenGL(benchmark::State& state)
{
    SDL_Window* window = makeWindow();
    if (window == nullptr) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    {
        // The inner block ends the device's life before the window it was built on is destroyed.
        ZK::Platform::GLDevice device(window);
        engineFrames(state, &device, true);
    }
    SDL_DestroyWindow(window);
}
BENCHMARK(BM_EngineBatchOpenGL)->Unit(benchmark::kMillisecond);

void BM_EngineBatchCpuOnly(benchmark::State& state)
{
    // The same frames as above on a device without a window, so what remains is the engine's own
    // work on the CPU.
    NullRenderDevice device(kWidth, kHeight);
    engineFrames(state, &device, false);
}
BENCHMARK(BM_EngineBatchCpuOnly)->Unit(benchmark::kMillisecond);

// The simplest direct loop: one program, one texture per run, the quads'
// vertices written into one array and drawn with one call per texture.
void BM_DirectOpenGL(benchmark::State& state)
{
    SDL_Window* window = makeWindow();
    if (window == nullptr) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    // The vertex shader turns pixels into clip space: x 0 becomes -1 and 1024 becomes 1, while y 0
    // becomes 1 (the top) and 768 becomes -1. The divisors are half of kWidth and kHeight and must
    // change with them.
    const char* vs = "#version 330 core\nlayout(location=0) in vec2 p; layout(location=1) in vec2 t; out vec2 v;"
                     "void main(){ v = t; gl_Position = vec4(p.x / 512.0 - 1.0, 1.0 - p.y / 384.0, 0.0, 1.0); }";
    const char* fs = "#version 330 core\nin vec2 v; uniform sampler2D s; out vec4 c; void main(){ c = texture(s, v); }";
    GLuint program = glCreateProgram();
    for (auto [kind, src] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
        GLuint sh = glCreateShader(kind);
        glShaderSource(sh, 1, &src, nullptr);
        glCompileShader(sh);
        glAttachShader(program, sh);
    }
    glLinkProgram(program);
    glUseProgram(program);
    GLuint vao = 0, vbo = 0, ibo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    std::vector<unsigned> indices;
    // Corners run clockwise from the top left, so each quad is the triangles 0-1-2 and 2-3-0. Quad
    // 1 uses vertices 4 to 7.
    for (unsigned q = 0; q < kQuads; ++q)
        indices.insert(indices.end(), {q * 4, q * 4 + 1, q * 4 + 2, q * 4 + 2, q * 4 + 3, q * 4});
    // The vertex array records this binding, so it has to be bound already.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * 4, indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    // A vertex is four floats, x, y, u, v, hence the stride of 16 bytes and the texture
    // coordinates at byte 8. The call captures the buffer bound to GL_ARRAY_BUFFER at this moment.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
    std::vector<GLuint> tex(kTextures);
    glGenTextures(kTextures, tex.data());
    const auto pixels = checker();
    for (GLuint t : tex) {
        glBindTexture(GL_TEXTURE_2D, t);
        // The default minifying filter needs mipmaps. Only level 0 is uploaded, so without this
        // line the texture would be incomplete and not sample properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const auto p = quadPlaces();
    // Four corners of four floats make 16 per quad. Sizing the array once avoids allocations in
    // the loop.
    std::vector<float> vertices(static_cast<std::size_t>(kQuads) * 16);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT);
        float* v = vertices.data();
        for (int i = 0; i < kQuads; ++i) {
            const float x = p[i].x, y = p[i].y;
            const float q[16] = {x, y, 0, 0, x + 16, y, 1, 0, x + 16, y + 16, 1, 1, x, y + 16, 0, 1};
            std::copy(q, q + 16, v);
            v += 16;
        }
        // Replaces the whole store each frame, so the driver may hand out new memory instead of
        // waiting for the last frame's draws.
        glBufferData(GL_ARRAY_BUFFER, vertices.size() * 4, vertices.data(), GL_STREAM_DRAW);
        const int run = kQuads / kTextures;
        for (int t = 0; t < kTextures; ++t) {
            glBindTexture(GL_TEXTURE_2D, tex[t]);
            // The last argument is a byte offset into the index buffer: run is 2,000, so texture 1
            // starts at 1 * 2000 * 6 * 4 = 48,000. This relies on kTextures dividing kQuads
            // evenly.
            glDrawElements(GL_TRIANGLES, run * 6, GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(t) * run * 6 * 4));
        }
        SDL_GL_SwapWindow(window);
        glFinish();
    }
    state.counters["draw_calls"] = kTextures;
    // The GL objects go while their context is still current, then the context, then the window.
    glDeleteTextures(kTextures, tex.data());
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ibo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
}
BENCHMARK(BM_DirectOpenGL)->Unit(benchmark::kMillisecond);

} // namespace
