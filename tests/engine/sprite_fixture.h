/*
 * Sets up the engine services that sprites draw through, with a recording device in place of a
 * real one, and turns what a test draws into data it can compare. A test makes textures and
 * scripts, then passes its drawing code to queued() or stencilAndDrawCalls(), which run it inside
 * a frame, flush, and read the device's records. The free functions after the fixture check such
 * vertices, within a tolerance or bit for bit, or print them as C++ source for new expectations.
 */
#pragma once
#include "engine_allocators.h"
#include "file_system.h"
#include "support/recording_render_device.h"
#include "render_system.h"
#include "sprite_manager.h"
#include "support/media_root.h"
#include "texture_manager.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// One queued vertex as the recording device received it.
struct QueuedVertex
{
    // queued() fills this struct by copying raw bytes, so the order and widths of the fields must
    // match the start of a device vertex.
    float x, y, z;
    std::uint32_t argb;
    float u, v;
};

// The services sprites need, over the recording device: textures made in
// memory under a name, Lua descriptions written as loose files.
class SpriteFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        settings.designWidth = 64;
        settings.designHeight = 48;
        // Takes the address of a fixture member, so TearDown passes nullptr before that member is
        // gone.
        ZK::RenderSystem::setScreenFitOverride(&settings);
        allocators = std::make_unique<ZK::EngineAllocators>();
        allocators->initialize();
        fileSystem = std::make_unique<ZK::FileSystem>();
        textures = std::make_unique<ZK::TextureManager>();
        sprites = std::make_unique<ZK::SpriteManager<ZK::Sprite>>();
        fastSprites = std::make_unique<ZK::SpriteManager<ZK::FastSprite>>();
        renderer = std::make_unique<ZK::RenderSystem>(nullptr);
        renderer->initialize(&device);
    }
    // The order is spelled out because plain member destruction would differ: the renderer,
    // declared last, would go first. Here its render data is cleared, then sprites and textures
    // go, then the renderer, and the allocators last.
    void TearDown() override
    {
        renderer->clearRenderData();
        sprites.reset();
        fastSprites.reset();
        // Swallows whatever the texture manager prints while it is destroyed. The capture must be
        // ended by the matching call, since GoogleTest allows only one at a time.
        testing::internal::CaptureStdout();
        textures.reset();
        testing::internal::GetCapturedStdout();
        renderer.reset();
        fileSystem.reset();
        allocators.reset();
        ZK::RenderSystem::setScreenFitOverride(nullptr);
    }

    // An uploaded RGBA texture of the given size, found by loadTexture under `name`.
    ZK::Texture* texture(const std::string& name, int w, int h)
    {
        // Every byte is 255, which is opaque white; an 8 by 4 texture takes 128 bytes.
        ZK::Texture* t = textures->createTexture(ZK::Platform::PixelFormat::RGBA8, w, h,
                                                 std::vector<unsigned char>(static_cast<size_t>(w * h * 4), 255),
                                                 name, "default");
        textures->processUploads();
        return t;
    }

    // For the id "hero" this writes hero.lua and registers it under "hero", without the extension.
    void addScript(const std::string& id, const std::string& text)
    {
        root.write(id + ".lua", text);
        fileSystem->setFileLocation(id, "/" + id + ".lua", "default");
    }

    // Runs `draws` inside a frame and returns every vertex sent to the device
    // before the frame's own end.
    template <class F>
    std::vector<QueuedVertex> queued(F&& draws)
    {
        EXPECT_TRUE(renderer->beginFrame());
        // Cleared after beginFrame, so that draws from earlier frames or from the frame's start
        // are left out.
        device.draws.clear();
        draws();
        // Sends quads still batched in the renderer to the device; without it they would be
        // missing from the copy below.
        renderer->flush();
        std::vector<QueuedVertex> out;
        for (const auto& d : device.draws) {
            for (unsigned i = 0; i < d.vertexCount; ++i) {
                QueuedVertex v;
                // Steps by the device's stride, which may exceed the struct but must not be
                // smaller, or the last copy would read past the data. At a stride of 24, vertex 2
                // starts at byte 48.
                std::memcpy(&v, d.vertices.data() + static_cast<size_t>(i) * device.stride, sizeof v);
                out.push_back(v);
            }
        }
        renderer->endFrame();
        return out;
    }

    // The stencil calls and draws that `draws` makes inside a frame.
    template <class F>
    std::vector<std::string> stencilAndDrawCalls(F&& draws)
    {
        std::vector<std::string> calls;
        // Borrows the frame from queued() and drops its vertices. The calls are cleared and copied
        // inside the lambda, which keeps those of beginFrame and endFrame out.
        queued([&] {
            device.calls.clear();
            draws();
            renderer->flush();
            calls = device.calls;
        });
        std::vector<std::string> out;
        // rfind with position 0 tests for a prefix, so anything starting with "stencil:" passes,
        // while the other two names must match in full.
        for (const std::string& c : calls)
            if (c == "clear:stencil" || c.rfind("stencil:", 0) == 0 || c == "drawQuads")
                out.push_back(c);
        return out;
    }

    ZK::ScreenFitSettings settings;
    // Declared ahead of the renderer, which is given its address, so it outlives it.
    RecordingRenderDevice device;
    ZKTest::TempMediaRoot root;
    std::unique_ptr<ZK::EngineAllocators> allocators;
    std::unique_ptr<ZK::FileSystem> fileSystem;
    std::unique_ptr<ZK::TextureManager> textures;
    std::unique_ptr<ZK::SpriteManager<ZK::Sprite>> sprites;
    std::unique_ptr<ZK::SpriteManager<ZK::FastSprite>> fastSprites;
    std::unique_ptr<ZK::RenderSystem> renderer;
};

// Depth and colour are not compared. The texture coordinate is called tv because v is the vertex.
inline void expectVertex(const QueuedVertex& v, float x, float y, float u, float tv, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-4f) << what;
    EXPECT_NEAR(v.y, y, 1e-4f) << what;
    EXPECT_NEAR(v.u, u, 1e-5f) << what;
    EXPECT_NEAR(v.v, tv, 1e-5f) << what;
}

// The vertices a drawing sequence queued, kept as they were before the
// sprites' drawing was made cheaper: every field must match bit for bit.
struct RecordedQuads
{
    const char* name;
    std::vector<QueuedVertex> vertices;
};

// Stricter than ==: 0.0f and -0.0f differ here, while a NaN matches one with the same bits.
inline bool sameBits(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

inline void expectSameVertices(const RecordedQuads& expected, const std::vector<QueuedVertex>& actual)
{
    // Leaves this function on a size mismatch, so the loop cannot index past the shorter list; the
    // calling test carries on.
    ASSERT_EQ(actual.size(), expected.vertices.size()) << expected.name;
    for (size_t i = 0; i < actual.size(); ++i) {
        const QueuedVertex& a = actual[i];
        const QueuedVertex& e = expected.vertices[i];
        const bool same = sameBits(a.x, e.x) && sameBits(a.y, e.y) && sameBits(a.z, e.z) && a.argb == e.argb &&
                          sameBits(a.u, e.u) && sameBits(a.v, e.v);
        EXPECT_TRUE(same) << expected.name << " vertex " << i << ": got (" << a.x << ", " << a.y << ", " << a.z
                          << ", " << std::hex << a.argb << std::dec << ", " << a.u << ", " << a.v << "), recorded ("
                          << e.x << ", " << e.y << ", " << e.z << ", " << std::hex << e.argb << std::dec << ", "
                          << e.u << ", " << e.v << ")";
    }
}

// A float as a C++ literal that reads back to the same bits.
inline std::string floatLiteral(float f)
{
    char text[32];
    // Nine significant digits are enough to restore any finite float exactly.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(f));
    std::string out = text;
    // A whole number prints as "1", and "1f" is not valid C++, so it becomes "1.0f"; "0.5" and
    // "1e+10" only need the suffix.
    if (out.find_first_of(".en") == std::string::npos)
        out += ".0";
    return out + "f";
}

// Prints one RecordedQuads initialiser, ready to paste into a list of them.
inline void printRecorded(const char* name, const std::vector<QueuedVertex>& vertices)
{
    std::printf("        {\"%s\",\n         {", name);
    for (size_t i = 0; i < vertices.size(); ++i) {
        const QueuedVertex& v = vertices[i];
        // The strings behind the c_str() calls are temporaries that live until the whole printf
        // statement ends. Colours are padded to eight hex digits.
        std::printf("%s{%s, %s, %s, 0x%08Xu, %s, %s}", i == 0 ? "" : ",\n          ", floatLiteral(v.x).c_str(),
                    floatLiteral(v.y).c_str(), floatLiteral(v.z).c_str(), v.argb, floatLiteral(v.u).c_str(),
                    floatLiteral(v.v).c_str());
    }
    std::printf("}},\n");
}
