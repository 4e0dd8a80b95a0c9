/*
 * Checks the batching renderer by driving whole frames through it over a device that only records
 * what it is told, then comparing the recorded draws and calls with the expected ones. Render data
 * handed to the renderer collects in a batch, which goes to the device when a state changes, the
 * buffer fills or a flush is asked for, so most counts are read after a flush. The fixture owns
 * the device, managers and quads, and builds them anew for each of its tests. Tests read the
 * device's records before the frame ends when they want only their own draws, because ending a
 * frame adds the pass that copies the scene into the window.
 */
#include "config_manager.h"
#include "file_system.h"
#include "notification_dispatcher.h"
#include "support/recording_render_device.h"
#include "render_data.h"
#include "support/fatal_answer.h"
#include "support/media_root.h"
#include "support/render_quads.h"
#include "render_system.h"
#include "sprite_manager.h"
#include "texture_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

using ZK::RenderData;
using ZK::RenderSystem;
using ZK::Texture;

// Keeps the notification codes in the order they arrive, so a test can check both how often the
// renderer announced a reset and with which code.
class CountingListener : public ZK::NotificationListener
{
public:
    void onNotification(const ZK::Notification& n) override { codes.push_back(n.code); }
    std::vector<int> codes;
};

// A render system over the recording device, a 64x48 design in an 80x48 window.
class RenderBatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings.designWidth = 64;
        settings.designHeight = 48;
        // The renderer is given the address of the fixture's settings, so a test can change a
        // field and have it apply at the next reset.
        RenderSystem::setScreenFitOverride(&settings);
        dispatcher = std::make_unique<ZK::EngineNotificationDispatcher>();
        // The listener has to be registered before the renderer is initialised: initialising
        // already sends code 1, and the reset test counts it.
        dispatcher->addListener(&listener);
        textures = std::make_unique<ZK::TextureManager>();
        sprites = std::make_unique<ZK::SpriteManager<ZK::Sprite>>();
        renderer = std::make_unique<RenderSystem>(nullptr);
        renderer->initialize(&device);
    }
    void TearDown() override
    {
        // The quads were released from their smart pointers when made, so this is the one place
        // that frees them. Render data must therefore stay alive until the test body is over.
        for (auto* d : owned)
            delete d;
        renderer->clearRenderData();
        // The managers go while the renderer still exists, and the dispatcher goes last of the
        // four.
        sprites.reset();
        textures.reset();
        renderer.reset();
        dispatcher.reset();
        // The override points into this fixture object, so it must be taken back before the object
        // dies, or the next user of the static setting would read freed memory.
        RenderSystem::setScreenFitOverride(nullptr);
    }

    // Returns a texture that is ready before any frame begins. Creating it only queues its single
    // white pixel; processing the uploads right away gives it its content, so drawing it later
    // causes no upload and no extra flush.
    Texture* uploadedTexture(const std::string& name)
    {
        Texture* t = textures->createTexture(ZK::Platform::PixelFormat::RGBA8, 1, 1, {255, 255, 255, 255}, name, "default");
        textures->processUploads();
        return t;
    }

    // `count` quads of 10x10 pixels, opaque white unless told.
    RenderData* quads(unsigned count, Texture* texture, int blend = 0, int address = 0, std::uint32_t argb = 0xFFFFFFFF)
    {
        // Ownership moves from the helper's smart pointer to the fixture's list, which lets tests
        // pass the raw pointer around, or build it inside a call, without deleting it.
        owned.push_back(ZKTest::makeQuads(count, 0, 0, 10, 10, argb, texture, blend, address).release());
        return owned.back();
    }

    ZK::ScreenFitSettings settings;
    RecordingRenderDevice device;
    CountingListener listener;
    std::unique_ptr<ZK::EngineNotificationDispatcher> dispatcher;
    std::unique_ptr<ZK::TextureManager> textures;
    std::unique_ptr<ZK::SpriteManager<ZK::Sprite>> sprites;
    std::unique_ptr<RenderSystem> renderer;
    std::vector<RenderData*> owned;
};

// An element's offset is the sum of the sizes of the elements before it. Format 21 has 12 bytes of
// position, 4 of colour and 8 of texture coordinates: colour at 12, coordinates at 16, stride 24.
// The normal in format 23 puts 12 more bytes ahead of the colour, moving it to 24 and the
// coordinates to 28. The second texture set comes last, so it lengthens the stride to 32 and moves
// no offset.
TEST(VertexLayoutTest, OffsetsFollowTheSetBitsBelow)
{
    struct Case
    {
        int format;
        unsigned stride, color, texCoord;
    } cases[] = {
        {21, 24, 12, 16}, // position, diffuse, texture set 0
        {23, 36, 24, 28}, // with the normal
        {0x115, 32, 12, 16}, // two texture sets: the second adds 8
    };
    for (const Case& c : cases) {
        const ZK::VertexLayout l = ZK::VertexLayout::compute(c.format);
        EXPECT_EQ(l.stride, c.stride) << c.format;
        EXPECT_EQ(l.colorOffset(), c.color) << c.format;
        EXPECT_EQ(l.texCoordOffset(), c.texCoord) << c.format;
        EXPECT_EQ(l.positionOffset(), 0u);
    }
}

// Each case lists render data drawn in one frame and the number of batches it must break into.
// Going from texture a to b and back to a gives 3, since batches keep the drawing order and a
// later quad never joins an earlier batch. The 1001 quads give 2 because a batch holds 1000 quads,
// or 4000 vertices.
TEST_F(RenderBatchTest, FlushesOnEachKindOfChangeAndCountsCallsAndTriangles)
{
    Texture* a = uploadedTexture("a");
    Texture* b = uploadedTexture("b");
    struct Case
    {
        const char* name;
        std::vector<RenderData*> sequence;
        int drawCalls;
    } cases[] = {
        {"same texture and states", {quads(1, a), quads(1, a)}, 1},
        {"texture change", {quads(1, a), quads(1, b), quads(1, a)}, 3},
        {"blend change", {quads(1, a, 0), quads(1, a, 2)}, 2},
        {"address change", {quads(1, a, 0, 0), quads(1, a, 0, 2)}, 2},
        {"no textures always flush", {quads(1, nullptr), quads(1, nullptr)}, 2},
        {"1001 quads of one texture", {quads(1001, a)}, 2},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(renderer->beginFrame());
        // The device's list keeps growing across frames, so the draws of the previous case, its
        // window pass included, have to be dropped first.
        device.draws.clear();
        int quadCount = 0;
        for (RenderData* d : c.sequence) {
            renderer->draw(d);
            // Four vertices make one quad and each quad is drawn as two triangles, so 1001 quads
            // hold 4004 vertices and must count as 2002 triangles.
            quadCount += static_cast<int>(d->vertexBuffer->getCount() / 4);
        }
        // The last batch of a sequence is still queued at this point, and without the flush it
        // would be missing from all three counts.
        renderer->flush();
        EXPECT_EQ(renderer->getDrawCallCount(), c.drawCalls) << c.name;
        EXPECT_EQ(renderer->getTriangleCount(), 2 * quadCount) << c.name;
        EXPECT_EQ(static_cast<int>(device.draws.size()), c.drawCalls) << c.name;
        renderer->endFrame();
    }
}

TEST_F(RenderBatchTest, PrimitiveKindChangeFlushesAndLinesDrawAsLines)
{
    Texture* a = uploadedTexture("a");
    ASSERT_TRUE(renderer->beginFrame());
    device.draws.clear();
    // Only the kind differs from the quad drawn before it: texture, blend and address are the
    // same, so a second draw can only come from the change of kind.
    RenderData* line = quads(1, a);
    line->primitiveKind = RenderData::PK_LINES;
    renderer->draw(quads(1, a));
    renderer->draw(line);
    renderer->flush();
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_FALSE(device.draws[0].lines);
    EXPECT_TRUE(device.draws[1].lines);
    renderer->endFrame();
}

// Invisible data and a texture whose content has not come yet (an empty
// texture made while the frame draws) are not drawn. A texture made with its
// pixels while the frame draws (a font's size drawn for the first time) is
// uploaded as it is first drawn, once the batch queued before it has been
// drawn with its own texture; drawn in place too.
TEST_F(RenderBatchTest, SkipsInvisibleDataAndUploadsATextureMadeWhileTheFrameDraws)
{
    Texture* a = uploadedTexture("a");
    ASSERT_TRUE(renderer->beginFrame());
    // Made while the frame draws: a texture made before it is uploaded as it begins.
    Texture* empty = textures->createEmptyTexture(1, 1, 1);
    Texture* made = textures->createTexture(ZK::Platform::PixelFormat::RGBA8, 1, 1, {1, 2, 3, 4}, "p", "default");
    device.draws.clear();
    renderer->draw(quads(1, a));
    // Data without a texture normally forces a flush, so this quad would push out the one before
    // it if it were looked at any further than its alpha.
    renderer->draw(quads(1, nullptr, 0, 0, 0x00FFFFFF)); // every alpha 0: no flush either
    renderer->draw(quads(1, empty));
    renderer->draw(nullptr);
    // The quad with texture a is only queued so far, and none of the three skipped draws may have
    // pushed it to the device.
    EXPECT_EQ(device.draws.size(), 0u);
    EXPECT_FALSE(empty->isReady());

    // Uploading binds the new texture on the device, so the waiting quad has to be drawn with its
    // own texture before the upload takes place. That is why one draw appears here without a flush
    // being called.
    renderer->draw(quads(1, made));
    EXPECT_TRUE(made->isReady());
    ASSERT_EQ(device.draws.size(), 1u) << "the batch queued before the upload";
    EXPECT_EQ(device.draws[0].texture, a->getHandle());
    renderer->flush();
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[1].texture, made->getHandle());
    EXPECT_EQ(renderer->getDrawCallCount(), 2);

    Texture* inPlace = textures->createTexture(ZK::Platform::PixelFormat::RGBA8, 1, 1, {5, 6, 7, 8}, "q", "default");
    // A place to write is returned even though the texture had no content when the call was made:
    // the upload happens inside the call, as it does for an ordinary draw.
    EXPECT_NE(renderer->drawInPlace(quads(1, inPlace)), nullptr);
    EXPECT_TRUE(inPlace->isReady());
    renderer->endFrame();
    // Uploaded once, as first drawn: the frame's end leaves them alone.
    EXPECT_EQ(device.updates[made->getHandle()], 1);
    EXPECT_EQ(device.updates[inPlace->getHandle()], 1);
    EXPECT_TRUE(empty->isReady()) << "the empty texture is made as the frame ends";
}

// A draw whose texture is uploaded as it is met but which is then not drawn
// (every alpha 0, or another vertex format) leaves the upload's texture bound:
// the next draw of the batch's earlier texture binds that texture again.
TEST_F(RenderBatchTest, ADrawLeftOutAfterItsUploadLeavesTheNextDrawItsOwnTexture)
{
    Texture* a = uploadedTexture("a");
    struct Case
    {
        const char* name;
        std::function<RenderData*(Texture*)> leftOut;
    } cases[] = {
        {"every alpha 0", [&](Texture* t) { return quads(1, t, 0, 0, 0x00FFFFFF); }},
        {"another vertex format",
         [&](Texture* t) {
             // This data has no texture coordinates, so its vertices are laid out differently from
             // those in the batch and cannot be copied into it.
             auto* d = new RenderData();
             d->vertexBuffer = new ZK::VertexBuffer(4, ZK::VC_POSITION | ZK::VC_DIFFUSE);
             // One opaque vertex is enough to keep the data from counting as invisible, so it is
             // the format alone that gets it left out.
             d->vertexBuffer->setVertex(0, 1, 1, 0xFFFFFFFFu, 0, 0);
             d->addTexture(t);
             owned.push_back(d);
             return d;
         }},
    };
    // Gives each case a texture name of its own, so that the second case gets a texture that still
    // has to be uploaded.
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(renderer->beginFrame());
        Texture* fresh = textures->createTexture(ZK::Platform::PixelFormat::RGBA8, 1, 1, {1, 2, 3, 4},
                                                 "fresh" + std::to_string(made++), "default");
        device.draws.clear();
        // This batch has one quad and the later one has two, so the recorded vertex counts, 4 and
        // 8, tell the two draws apart.
        renderer->draw(quads(1, a));
        renderer->draw(c.leftOut(fresh));
        EXPECT_TRUE(fresh->isReady());
        EXPECT_EQ(device.boundTexture, fresh->getHandle()) << "the upload binds its texture";
        // The renderer used texture a last, but the device now has the fresh one bound. If the
        // renderer went by its own memory and skipped the bind, these two quads would come out
        // with the wrong texture.
        renderer->draw(quads(2, a));
        renderer->flush();
        ASSERT_EQ(device.draws.size(), 2u);
        EXPECT_EQ(device.draws[0].vertexCount, 4u);
        EXPECT_EQ(device.draws[0].texture, a->getHandle());
        EXPECT_EQ(device.draws[1].vertexCount, 8u);
        EXPECT_EQ(device.draws[1].texture, a->getHandle()) << "drawn with the upload's texture";
        renderer->endFrame();
    }
}

// Data larger than the vertex buffer is cut at batch size: 2500 quads are 10000 vertices, which go
// out as 4000, 4000 and 2000. Each piece is a multiple of four, so no quad is split between two
// draws.
TEST_F(RenderBatchTest, OversizeRenderDataIsDrawnInWholePiecesWithinTheBuffer)
{
    Texture* a = uploadedTexture("a");
    ASSERT_TRUE(renderer->beginFrame());
    device.draws.clear();
    RenderData* big = quads(2500, a);
    // Mark the last quad so its arrival can be checked.
    big->vertexBuffer->setVertex(9999, 1, 2, 0xFF123456, 0, 0);
    renderer->draw(big);
    renderer->flush();
    ASSERT_EQ(device.draws.size(), 3u);
    EXPECT_EQ(device.draws[0].vertexCount, 4000u);
    EXPECT_EQ(device.draws[1].vertexCount, 4000u);
    EXPECT_EQ(device.draws[2].vertexCount, 2000u);
    EXPECT_EQ(renderer->getTriangleCount(), 5000);
    const auto& last = device.draws[2].vertices;
    std::uint32_t colour = 0;
    // Vertex 9999 of the whole is vertex 1999 of the third piece, after the 8000 already sent.
    // With a stride of 24 and the colour at offset 12, its colour starts at byte 1999 * 24 + 12 =
    // 47988. The bytes are copied out because the recorded vertices are raw bytes, not typed
    // values.
    std::memcpy(&colour, &last[1999 * 24 + 12], 4);
    EXPECT_EQ(colour, 0xFF123456u);
    renderer->endFrame();
}

// Every call here comes without a begun frame, including the ones that end and present it, and
// each must return without reaching the device.
TEST_F(RenderBatchTest, NothingIsDrawnOutsideAFrame)
{
    Texture* a = uploadedTexture("a");
    device.draws.clear();
    renderer->draw(quads(1, a));
    renderer->flush();
    renderer->drawLine(ZK::Vector2(0, 0), ZK::Vector2(5, 5), ZK::Color::fromValue(0xFFFFFFFF));
    renderer->endFrame();
    renderer->present();
    EXPECT_TRUE(device.draws.empty());
    EXPECT_EQ(device.presents, 0);
}

TEST_F(RenderBatchTest, FirstDrawOfEveryFrameSetsItsBlendMode)
{
    Texture* a = uploadedTexture("a");
    // The second round is the one that matters. The window pass has left the device on blend 0, so
    // if the renderer still believed mode 1 was set from the first frame, it would not set it
    // again.
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(renderer->beginFrame());
        renderer->draw(quads(1, a, 1));
        renderer->flush();
        EXPECT_EQ(device.draws.back().blendMode, 1) << frame;
        renderer->endFrame(); // the window pass draws with blend 0
    }
}

TEST_F(RenderBatchTest, BlendModeThreeKeepsThePreviousBlend)
{
    Texture* a = uploadedTexture("a");
    ASSERT_TRUE(renderer->beginFrame());
    renderer->draw(quads(1, a, 2));
    // Mode 3 differs from mode 2, so the batch is still broken and two draws result, but the
    // device is left on the blend it had.
    renderer->draw(quads(1, a, 3));
    renderer->flush();
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[1].blendMode, 2);
    renderer->endFrame();
}

// Setting a transform equal to the current one must not break the batch, whereas one that uses a
// matrix breaks it each time, even when the same matrix transform is set twice in a row.
TEST_F(RenderBatchTest, SameTransformKeepsTheBatchAndMatrixTransformAlwaysFlushes)
{
    Texture* a = uploadedTexture("a");
    ASSERT_TRUE(renderer->beginFrame());
    renderer->draw(quads(1, a));
    // Equal to the transform already in force, so the quads before and after it share one draw
    // call.
    renderer->setTransform(Transform2D());
    renderer->draw(quads(1, a));
    renderer->flush();
    EXPECT_EQ(renderer->getDrawCallCount(), 1);

    Transform2D withMatrix;
    withMatrix.useMatrix = true;
    // Traced from the one call counted so far: this quad is pushed out by the first matrix
    // transform, which makes two, and the next quad by the second, which makes three. No flush is
    // called before the count is read.
    renderer->draw(quads(1, a));
    renderer->setTransform(withMatrix);
    renderer->draw(quads(1, a));
    renderer->setTransform(withMatrix);
    EXPECT_EQ(renderer->getDrawCallCount(), 3);
    renderer->setTransform(Transform2D());
    renderer->endFrame();
}

TEST_F(RenderBatchTest, StencilAndColourWriteSwitchesRestoreTheMask)
{
    ASSERT_TRUE(renderer->beginFrame());
    // An uneven mask shows that the caller's own mask comes back after the stencil write; if all
    // channels were simply switched on again, the record would not read r-ba.
    renderer->setColorWriteMask(true, false, true, true);
    // Dropped after the mask is set, so that the expected list holds only what the stencil calls
    // themselves send.
    device.calls.clear();
    renderer->beginStencilWrite();
    renderer->endStencilWrite();
    renderer->beginStencilTest();
    renderer->endStencilTest();
    // Writing the stencil turns all colour channels off and ending it puts the mask back. Testing
    // against the stencil leaves the mask alone, so its two calls record no mask change.
    const std::vector<std::string> expected = {"stencil:write", "mask:----", "stencil:off", "mask:r-ba",
                                               "stencil:test", "stencil:off"};
    EXPECT_EQ(device.calls, expected);
    renderer->endFrame();
}

TEST_F(RenderBatchTest, OverdrawAddsTheQuadAreaTimesTheViewScale)
{
    Texture* a = uploadedTexture("a");
    renderer->setOverdrawStatistics(true);
    ASSERT_TRUE(renderer->beginFrame());
    renderer->draw(quads(1, a));
    // The area is added as the data is queued, so it can be read before any flush. One quad of 10
    // by 10 gives 100.
    EXPECT_NEAR(renderer->getRasterizedArea(), 100.0f, 0.01f);
    Transform2D zoomed;
    // Scaled by 2 across and 3 down, the same quad covers 10 * 10 * 6 = 600, for a total of 700.
    // Overdraw divides this by the 64 by 48 design area of 3072, which gives about 0.228.
    zoomed.scale = ZK::Vector2(2, 3);
    renderer->setTransform(zoomed);
    renderer->draw(quads(1, a));
    EXPECT_NEAR(renderer->getRasterizedArea(), 700.0f, 0.05f);
    EXPECT_NEAR(renderer->getOverdraw(), 700.0f / (64 * 48), 0.001f);
    renderer->setTransform(Transform2D());
    renderer->endFrame();
    // Ending the frame sets the sum back to zero, so the statistics have to be read while the
    // frame is still open.
    EXPECT_EQ(renderer->getRasterizedArea(), 0.0f);
}

TEST_F(RenderBatchTest, ResetRecreatesTheSceneTargetAndNotifiesOnce)
{
    EXPECT_EQ(listener.codes, std::vector<int>{1});
    ZK::Texture* before = renderer->getSceneTexture();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->getWidth(), 64); // min(80x48 window, 64x48 design)
    EXPECT_EQ(before->getHeight(), 48);

    // This window is smaller than the design in both directions, so the scene texture takes the
    // window's size instead of 64 by 48. The new size has no effect until the reset.
    device.windowWidth = 40;
    device.windowHeight = 24;
    renderer->reset();
    EXPECT_EQ(listener.codes, (std::vector<int>{1, 1}));
    EXPECT_EQ(renderer->getSceneTexture()->getWidth(), 40);
    EXPECT_EQ(renderer->getSceneTexture()->getHeight(), 24);
    // The old scene and distortion textures are gone from the device.
    EXPECT_EQ(device.textureSizes.size(), 2u);
}

// The loss shows once the first frame has been presented. The next two attempts to begin a frame
// then fail, and the third resets the device, sends the notification a second time and begins
// normally.
TEST_F(RenderBatchTest, LostDeviceSkipsFramesThenResets)
{
    Texture* a = uploadedTexture("a");
    renderer->simulateDeviceLoss(2);
    ASSERT_TRUE(renderer->beginFrame());
    renderer->endFrame();
    renderer->present();
    EXPECT_TRUE(renderer->isDeviceLost());
    // A game loop may go on making its usual calls while the device is lost. Each of them must do
    // nothing, and the count of presents stays at the one made before the loss.
    for (int skipped = 0; skipped < 2; ++skipped) {
        device.draws.clear();
        EXPECT_FALSE(renderer->beginFrame());
        renderer->draw(quads(1, a));
        renderer->flush();
        renderer->endFrame();
        renderer->present();
        EXPECT_TRUE(device.draws.empty());
    }
    EXPECT_EQ(device.presents, 1);
    EXPECT_EQ(listener.codes.size(), 1u);
    ASSERT_TRUE(renderer->beginFrame());
    EXPECT_FALSE(renderer->isDeviceLost());
    EXPECT_EQ(listener.codes.size(), 2u);
    // Texture a was uploaded before the loss and is drawn again without being created anew.
    renderer->draw(quads(1, a));
    renderer->flush();
    EXPECT_EQ(renderer->getDrawCallCount(), 1);
    renderer->endFrame();
    renderer->present();
    EXPECT_EQ(device.presents, 2);
}

TEST_F(RenderBatchTest, FrameDrawsIntoTheSceneThenFitsItIntoTheWindow)
{
    ASSERT_TRUE(renderer->beginFrame());
    // Target 0 is the window, so anything else means the frame is being drawn into a texture.
    EXPECT_NE(device.target, 0u);
    renderer->setFade(0.0f);
    device.draws.clear();
    renderer->endFrame();
    EXPECT_EQ(device.target, 0u);
    // The fade veil, then the scene quad: 64x48 centred in 80x48.
    ASSERT_EQ(device.draws.size(), 2u);
    // The position comes first in a vertex, so its first 8 bytes are x and y. The 80 pixel window
    // leaves 16 beside the 64 pixel scene, hence a left edge at 8 and no offset from the top.
    float pos[2];
    std::memcpy(pos, &device.draws[1].vertices[0], 8);
    EXPECT_FLOAT_EQ(pos[0], 8.0f);
    EXPECT_FLOAT_EQ(pos[1], 0.0f);
    EXPECT_EQ(device.draws[1].texture, renderer->getSceneTexture()->getHandle());
}

// Drawing straight into the window saves the copy, but it is only done when scene and window match
// pixel for pixel and the device allows it. The cases break one condition at a time. Bars appear
// at 80 by 48 (8 pixels on either side) and at 64 by 96 (24 above and below), and only there is
// the window cleared before the copy. At 32 by 24 the scene is halved and still fills the window.
TEST_F(RenderBatchTest, WorkspaceShownOneToOneIsDrawnStraightIntoTheWindow)
{
    struct Case
    {
        const char* name;
        int windowW, windowH;
        int fitType;
        float zoom;
        bool deviceCan;
        bool inWindow;
        bool cleared; // the window, before the scene is copied into it
    } cases[] = {
        {"1:1", 64, 48, 0, 1.0f, true, true, false},
        {"1:1, the height fitted", 64, 48, 1, 1.0f, true, true, false},
        {"device cannot", 64, 48, 0, 1.0f, false, false, false},
        {"pillarboxed", 80, 48, 0, 1.0f, true, false, true},
        {"letterboxed", 64, 96, 0, 1.0f, true, false, true},
        {"scaled down", 32, 24, 0, 1.0f, true, false, false},
        {"zoomed, the sides cut", 64, 48, 2, 1.1f, true, false, false},
    };
    for (const Case& c : cases) {
        device.windowWidth = c.windowW;
        device.windowHeight = c.windowH;
        device.windowCanStandIn = c.deviceCan;
        settings.fitType = c.fitType;
        settings.zoom = c.zoom;
        // The new window size and fit settings take effect with the reset, which also makes a new
        // scene texture. The handle therefore has to be read after it.
        renderer->reset();
        const std::string scene = std::to_string(renderer->getSceneTexture()->getHandle());
        device.calls.clear();
        device.draws.clear();
        ASSERT_TRUE(renderer->beginFrame());
        ASSERT_FALSE(device.calls.empty());
        EXPECT_EQ(device.calls[0], (c.inWindow ? "target:window for " : "target:") + scene) << c.name;
        renderer->draw(quads(1, nullptr));
        renderer->endFrame();
        // Only the drawn quad reaches the window when it was drawn there;
        // else the scene texture follows it, on a cleared window where it
        // leaves bars.
        ASSERT_EQ(device.draws.size(), c.inWindow ? 1u : 2u) << c.name;
        // Matches the plain switch to the window made as the frame ends, not the entry recorded at
        // the start of a frame drawn in place, which goes on with the scene's handle.
        const auto window = std::find(device.calls.begin(), device.calls.end(), "target:window");
        ASSERT_NE(window, device.calls.end()) << c.name;
        // The end of the list is tested first, since the switch to the window may be the last call
        // recorded and there would be no entry after it to read.
        EXPECT_EQ(window + 1 != device.calls.end() && window[1] == "clear:colour", c.cleared) << c.name;
        if (!c.inWindow) {
            EXPECT_EQ(device.draws[1].texture, renderer->getSceneTexture()->getHandle()) << c.name;
        }
    }
    settings.fitType = 0;
    settings.zoom = 1.0f;
}

// A frame's target is chosen as it begins, before it is known whether the frame will need the
// stencil or distortion, so the choice goes by what the frame before it used. One frame without
// them is enough to return to the window.
TEST_F(RenderBatchTest, FrameAfterOneUsingStencilOrDistortionStartsInTheSceneTexture)
{
    device.windowWidth = 64;
    device.windowHeight = 48;
    device.windowCanStandIn = true;
    renderer->reset();
    struct Case
    {
        const char* name;
        std::function<void()> use;
    } cases[] = {
        {"stencil write", [&] { renderer->beginStencilWrite(); renderer->endStencilWrite(); }},
        {"stencil test", [&] { renderer->beginStencilTest(); renderer->endStencilTest(); }},
        {"distortion", [&] { renderer->beginDistortion(); renderer->endDistortion(); }},
    };
    for (const Case& c : cases) {
        // Runs one frame and tells whether it was drawn straight into the window. The flag is read
        // before the frame ends, because ending it switches to the window in either case.
        const auto frameInWindow = [&](const std::function<void()>& draws) {
            EXPECT_TRUE(renderer->beginFrame());
            const bool inWindow = device.inWindow;
            if (draws)
                draws();
            renderer->endFrame();
            return inWindow;
        };
        // The frame that first uses the feature has already begun in the window and stays there;
        // the effect shows one frame later. Each case ends back in the window, which is where the
        // next one has to start.
        EXPECT_TRUE(frameInWindow(c.use)) << c.name;
        EXPECT_FALSE(frameInWindow(nullptr)) << c.name << ": the next frame";
        EXPECT_TRUE(frameInWindow(nullptr)) << c.name << ": once a frame went without";
    }
}

// The conversion takes off the bar and divides by the scale. A 160 by 96 window shows the 64 by 48
// design at scale 2, 128 pixels wide with bars of 16, so x 144 becomes (144 - 16) / 2 = 64 and y
// 95 becomes 47, the half dropped. Points in a bar give coordinates outside the workspace, such as
// 7 - 8 = -1, and it is up to the caller to check for them.
TEST_F(RenderBatchTest, ScreenToWorkspaceUndoesTheFit)
{
    struct Case
    {
        int windowW, windowH;
        Point in, out;
    } cases[] = {
        {80, 48, {8, 0}, {0, 0}},      // the fitted offset is the workspace origin
        {80, 48, {7, 10}, {-1, 10}},   // in the bar: outside, not clamped
        {160, 96, {16, 0}, {0, 0}},    // scale 2
        {160, 96, {144, 95}, {64, 47}},
        {64, 96, {0, 24}, {0, 0}},     // bars above and below
    };
    for (const Case& c : cases) {
        // No reset follows the change of size, so the conversion has to use the window's present
        // size at each call.
        device.windowWidth = c.windowW;
        device.windowHeight = c.windowH;
        Point out;
        RenderSystem::screenToWorkspace(out, c.in);
        EXPECT_EQ(out, c.out) << c.windowW << "x" << c.windowH << " (" << c.in.x << "," << c.in.y << ")";
    }
}

// Shader programs and the distortion protocol, as the device sees them.

TEST_F(RenderBatchTest, DistortionProgramLivesFromInitialiseToDestruction)
{
    // The program has a pixel stage only, which is why a single live shader is expected beside the
    // single live program.
    ZK::ShaderProgram* distortion = renderer->getDistortionProgram();
    ASSERT_NE(distortion, nullptr);
    EXPECT_TRUE(distortion->valid);
    EXPECT_TRUE(distortion->pixelShader.created);
    EXPECT_FALSE(distortion->vertexShader.created);
    EXPECT_EQ(device.liveShaders.size(), 1u);
    EXPECT_EQ(device.livePrograms.size(), 1u);
    renderer->reset();
    EXPECT_EQ(renderer->getDistortionProgram(), distortion) << "kept across a reset";
    EXPECT_EQ(device.liveShaders.size(), 1u);
    renderer->clearRenderData();
    renderer.reset();
    EXPECT_TRUE(device.liveShaders.empty());
    EXPECT_TRUE(device.livePrograms.empty());
    // The teardown still calls into the renderer, so a new one has to stand in its place by the
    // end of the test.
    renderer = std::make_unique<RenderSystem>(nullptr);
    renderer->initialize(&device);
}

// The first block of a frame clears the distortion texture and later blocks add to it, so a second
// clear would wipe out what the first block drew. The whole is run for two frames to show that the
// clear comes back with each new frame.
TEST_F(RenderBatchTest, DistortionBlocksTargetTheDistortionTextureAndClearOncePerFrame)
{
    const std::string distortionTarget = "target:" + std::to_string(renderer->getDistortionTexture()->getHandle());
    const std::string sceneTarget = "target:" + std::to_string(renderer->getSceneTexture()->getHandle());
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(renderer->beginFrame());
        device.calls.clear();
        for (int block = 0; block < 2; ++block) {
            renderer->beginDistortion();
            renderer->draw(quads(1, nullptr));
            renderer->endDistortion();
        }
        const std::vector<std::string> expected = {distortionTarget, "clear:colour", "drawQuads", sceneTarget,
                                                   distortionTarget, "drawQuads", sceneTarget};
        // Keeps only the target switches, clears and quad draws, in their order. The quads must be
        // recorded before the switch back to the scene, which shows that ending a block flushes
        // its batch while the distortion texture is still the target.
        std::vector<std::string> got;
        for (const std::string& call : device.calls)
            if (call.rfind("target:", 0) == 0 || call.rfind("clear", 0) == 0 || call == "drawQuads")
                got.push_back(call);
        EXPECT_EQ(got, expected) << "frame " << frame;
        EXPECT_EQ(device.lastClear, 0x007F7FFFu);

        // The scene reaches the window through the distortion program with
        // the distortion texture on stage 1, and both are put back after.
        device.calls.clear();
        device.draws.clear();
        renderer->endFrame();
        renderer->present();
        ASSERT_EQ(device.draws.size(), 1u);
        EXPECT_NE(device.draws[0].program, 0u);
        EXPECT_EQ(device.stageTextures[1], 0u);
        EXPECT_EQ(device.currentProgram, 0u);
    }
}

// Distortion needs three things at once: a block in the frame, the switch on and shader support.
// Each case takes one away, and then neither a program nor the distortion texture may be touched.
TEST_F(RenderBatchTest, WithoutDistortionTheSceneIsCopiedPlainly)
{
    struct Case
    {
        const char* name;
        bool block;
        bool switchOn;
        bool shaders;
    } cases[] = {
        {"no block", false, true, true},
        {"switch off", true, false, true},
        {"shaders unsupported", true, true, false},
    };
    for (const Case& c : cases) {
        // Both switches are set for each case, because the renderer is shared and would otherwise
        // carry over the values of the case before.
        renderer->setDistortionEnabled(c.switchOn);
        renderer->setShadersSupported(c.shaders);
        ASSERT_TRUE(renderer->beginFrame());
        device.calls.clear();
        device.draws.clear();
        if (c.block) {
            renderer->beginDistortion();
            renderer->draw(quads(1, nullptr));
            renderer->endDistortion();
        }
        renderer->endFrame();
        for (const std::string& call : device.calls) {
            EXPECT_NE(call.rfind("program:", 0), 0u) << c.name << ": " << call;
            EXPECT_NE(call, "target:" + std::to_string(renderer->getDistortionTexture()->getHandle())) << c.name;
        }
        for (const auto& d : device.draws)
            EXPECT_EQ(d.program, 0u) << c.name;
        // With a block, its quad and the copy of the scene into the window make two draws; without
        // one, only the copy is left.
        EXPECT_EQ(device.draws.size(), c.block ? 2u : 1u) << c.name << ": a block without distortion draws into the scene";
    }
}

// Location 0 is a valid place for a constant, so success is told by the return value of 0 and not
// by the handle. Code that took a zero handle for a missing one would never set the first
// constant.
TEST_F(RenderBatchTest, ShaderConstantsAcceptLocationZeroAndRefuseMissingNames)
{
    device.uniforms = {{"projMat", 0}, {"tint", 3}};
    ZK::ShaderProgram program;
    ASSERT_EQ(renderer->createShaderProgram(&program, "fragment", "vertex"), 0);
    EXPECT_TRUE(program.valid);
    int handle = -1;
    ASSERT_EQ(renderer->getShaderConstantHandle(&program, &handle, "projMat", 0), 0);
    EXPECT_EQ(handle, 0);
    const float* matrix = renderer->getShaderMatrix();
    // The count is in groups of four floats, so 4 sends the 16 floats of the matrix, all of which
    // the device must have received.
    EXPECT_EQ(renderer->setShaderConstant(handle, matrix, 4), 0);
    EXPECT_EQ(device.uniformValues[0], std::vector<float>(matrix, matrix + 16));

    int none = 42;
    EXPECT_NE(renderer->getShaderConstantHandle(&program, &none, "absent", 0), 0);
    // A failed lookup leaves the caller's variable as it was, so the return value has to be
    // checked before the handle is used.
    EXPECT_EQ(none, 42);
    EXPECT_NE(renderer->getShaderConstantHandle(nullptr, &none, "tint", 0), 0);
    // Refused in turn: a negative handle, a null value pointer and a count of zero.
    EXPECT_NE(renderer->setShaderConstant(-1, matrix, 4), 0);
    EXPECT_NE(renderer->setShaderConstant(3, nullptr, 4), 0);
    EXPECT_NE(renderer->setShaderConstant(3, matrix, 0), 0);
    EXPECT_EQ(renderer->releaseShaderProgram(&program), 0);
    EXPECT_FALSE(program.valid);
}

// All cases pass the same two sources, and the device is told which step is to fail: the fragment
// stage, the vertex stage or the link. Binding and releasing a program that failed must still be
// possible, since callers may do so without asking whether it is valid.
TEST_F(RenderBatchTest, FailedStagesLeaveTheProgramInvalidAndBindTheBase)
{
    struct Case
    {
        const char* name;
        const char* failing;
        bool failLink;
    } cases[] = {{"fragment", "broken fragment", false}, {"vertex", "broken vertex", false}, {"link", "", true}};
    for (const Case& c : cases) {
        device.failingSource = c.failing;
        device.failLink = c.failLink;
        ZK::ShaderProgram program;
        EXPECT_NE(renderer->createShaderProgram(&program, "broken fragment", "broken vertex"), 0) << c.name;
        EXPECT_FALSE(program.valid) << c.name;
        device.calls.clear();
        renderer->bindShaderProgram(&program);
        // With neither stage created there is nothing to bind, so the device must be on program 0.
        // When one stage did succeed, only the state after unbinding is checked.
        if (!program.pixelShader.created && !program.vertexShader.created) {
            EXPECT_EQ(device.currentProgram, 0u) << c.name;
        }
        renderer->unbindShaderProgram(&program);
        EXPECT_EQ(device.currentProgram, 0u) << c.name;
        renderer->releaseShaderProgram(&program);
    }
    device.failLink = false;
    device.failingSource.clear();
    EXPECT_NE(renderer->createShaderProgram(nullptr, "a", "b"), 0);
    EXPECT_NE(renderer->loadShaderProgram(nullptr, "a", "b"), 0);
}

// The fatal error ends the process, so the body runs in a child process and builds everything it
// needs there instead of using the fixture. The vertex format with two texture sets is configured
// before the renderer is initialised. The test passes only if the child exits with 255 and its
// error output contains the message.
TEST(RenderShaderDeathTest, VertexShaderForAnotherVertexFormatIsFatal)
{
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            RecordingRenderDevice device;
            ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
            ZK::FileSystem files;
            ZK::ConfigManager config;
            config.setVertexFormat(0x115);
            ZK::ScreenFitSettings settings;
            RenderSystem::setScreenFitOverride(&settings);
            ZK::TextureManager textures;
            ZK::SpriteManager<ZK::Sprite> sprites;
            RenderSystem renderer(nullptr);
            renderer.initialize(&device);
            ZK::VertexShader shader;
            renderer.createVertexShader(&shader, "void main() {}");
        },
        testing::ExitedWithCode(255), "Unknown vertex shader declaration!");
}

} // namespace

namespace {

// Queueing render data in place, then writing its own vertices where the
// batch says, must give the device exactly what draw gives it, skips
// included.
TEST_F(RenderBatchTest, DrawingInPlaceQueuesWhatDrawQueues)
{
    Texture* a = uploadedTexture("a");
    Texture* b = uploadedTexture("b");
    int marks = 0;
    // Gives the first vertex a position and colour that depend on a running number, so render data
    // that is lost, swapped or copied to the wrong place shows up when the vertex bytes are
    // compared.
    auto marked = [&](RenderData* d) {
        const float m = static_cast<float>(++marks);
        d->vertexBuffer->setVertex(0, m, m + 0.5f, 0xFF102030u + static_cast<std::uint32_t>(marks), 0.25f, 0.75f);
        return d;
    };
    // Made while the frame draws, its content still to come.
    auto pending = [&] { return textures->createEmptyTexture(1, 1, 1); };
    auto lines = [&] {
        RenderData* d = quads(1, a);
        d->primitiveKind = RenderData::PK_LINES;
        return d;
    };
    auto otherFormat = [&] {
        auto* d = new RenderData();
        d->vertexBuffer = new ZK::VertexBuffer(4, ZK::VC_POSITION | ZK::VC_DIFFUSE);
        d->vertexBuffer->setVertex(0, 1, 1, 0xFFFFFFFFu, 0, 0);
        d->addTexture(a);
        owned.push_back(d);
        return d;
    };
    using Sequence = std::vector<RenderData*>;
    struct Case
    {
        const char* name;
        // A function and not a ready list, because both runs need fresh data: a texture still
        // waiting in the first run has its content once that frame ends, and would no longer be
        // skipped in the second.
        std::function<Sequence()> sequence;
        bool inFrame = true;
        bool overdraw = false;
    } cases[] = {
        {"one texture", [&] { return Sequence{marked(quads(1, a)), marked(quads(1, a))}; }},
        {"texture, blend and address changes",
         [&] {
             return Sequence{marked(quads(1, a)), marked(quads(1, b)), marked(quads(1, b, 2)),
                             marked(quads(1, b, 2, 1))};
         }},
        {"no textures", [&] { return Sequence{marked(quads(1, nullptr)), marked(quads(2, nullptr))}; }},
        {"transparent between",
         [&] { return Sequence{marked(quads(1, a)), quads(1, b, 0, 0, 0x00FFFFFF), marked(quads(1, a))}; }},
        {"texture waiting for its content",
         [&] { return Sequence{marked(quads(1, a)), marked(quads(1, pending())), marked(quads(1, b))}; }},
        {"null", [&] { return Sequence{marked(quads(1, a)), nullptr, marked(quads(1, b))}; }},
        {"larger than one batch",
         [&] { return Sequence{marked(quads(1, a)), marked(quads(1001, a)), marked(quads(1, a))}; }},
        {"lines", [&] { return Sequence{marked(quads(1, a)), marked(lines()), marked(quads(1, a))}; }},
        {"another vertex format", [&] { return Sequence{marked(quads(1, a)), otherFormat(), marked(quads(1, b))}; }},
        {"outside a frame", [&] { return Sequence{marked(quads(1, a))}; }, false},
        {"with overdraw statistics", [&] { return Sequence{marked(quads(1, a)), marked(quads(3, b))}; }, true, true},
    };
    struct Outcome
    {
        std::vector<RecordingRenderDevice::Draw> draws;
        std::vector<std::string> calls;
        int triangles = 0;
        int drawCalls = 0;
        float area = 0.0f;
    };
    // Plays a case through one of the two ways of drawing and returns what the device and the
    // counters saw.
    auto run = [&](const Case& c, bool inPlace) {
        // Numbering starts again in each run, so both runs write the same marks and their vertex
        // bytes can be compared directly.
        marks = 0;
        renderer->setOverdrawStatistics(c.overdraw);
        if (c.inFrame) {
            EXPECT_TRUE(renderer->beginFrame());
        }
        // Made once the frame has begun: a texture made before is uploaded then.
        const Sequence sequence = c.sequence();
        device.draws.clear();
        device.calls.clear();
        for (RenderData* d : sequence) {
            if (!inPlace) {
                renderer->draw(d);
                continue;
            }
            // A null place means that the caller has nothing to write, as for skipped data.
            // Otherwise the vertices have to be written before the next call to the renderer,
            // which may flush the batch with whatever is in it. One quad is 4 * 24 = 96 bytes.
            if (unsigned char* place = renderer->drawInPlace(d))
                std::memcpy(place, d->vertexBuffer->getData(),
                            static_cast<std::size_t>(d->vertexBuffer->getCount()) * d->vertexBuffer->getLayout().stride);
        }
        renderer->flush();
        // Taken before the frame ends, because ending it adds the window pass to the device's
        // records and sets the area back to zero.
        Outcome o{device.draws, device.calls, renderer->getTriangleCount(), renderer->getDrawCallCount(),
                  renderer->getRasterizedArea()};
        if (c.inFrame)
            renderer->endFrame();
        renderer->setOverdrawStatistics(false);
        return o;
    };
    for (const Case& c : cases) {
        const Outcome drawn = run(c, false);
        const Outcome inPlace = run(c, true);
        // Every case queues something in a frame: an empty device on both sides would prove nothing.
        EXPECT_EQ(drawn.draws.empty(), !c.inFrame) << c.name;
        // Stops the test on a mismatch, since the loop below reads both lists with the same index.
        ASSERT_EQ(inPlace.draws.size(), drawn.draws.size()) << c.name;
        for (size_t i = 0; i < drawn.draws.size(); ++i) {
            const auto& x = inPlace.draws[i];
            const auto& y = drawn.draws[i];
            EXPECT_EQ(x.lines, y.lines) << c.name << " draw " << i;
            EXPECT_EQ(x.vertexCount, y.vertexCount) << c.name << " draw " << i;
            EXPECT_EQ(x.texture, y.texture) << c.name << " draw " << i;
            EXPECT_EQ(x.blendMode, y.blendMode) << c.name << " draw " << i;
            EXPECT_EQ(x.addressMode, y.addressMode) << c.name << " draw " << i;
            EXPECT_TRUE(x.vertices == y.vertices) << c.name << " draw " << i;
        }
        // The full call lists must match too, so drawing in place may not add or leave out a state
        // change even where the draws come out the same.
        EXPECT_EQ(inPlace.calls, drawn.calls) << c.name;
        EXPECT_EQ(inPlace.triangles, drawn.triangles) << c.name;
        EXPECT_EQ(inPlace.drawCalls, drawn.drawCalls) << c.name;
        // Compared exactly and not within a tolerance: both ways have to add up the same areas.
        EXPECT_EQ(inPlace.area, drawn.area) << c.name;
    }
}

} // namespace
