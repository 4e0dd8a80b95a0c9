/*
 * Drives SpriteSceneNode through drawing, stencil masking, hit testing, key frames, saving,
 * cloning and the loading of frame lists. One set of sprite tables is written out both as a Lua
 * script and as its XML twin; cache mode 0 makes a node read the script and mode 1 the twin.
 * Setters change a node, and an update from the root of its tree brings rectangles and positions
 * up to date before the tests draw, hit or measure. The XML cache, its mode and the stencil owner
 * are shared by all nodes, so the fixture resets them before each test.
 */
#include "animationeditor/frame_data.h"
#include "animationeditor/scene_node_animation.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/sprite_xml_cache.h"
#include "animationeditor/sprite_xml_cache_mode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/vector_stream.h"
#include "lua_script_2.h"
#include "xml_data_reader.h"

#include "engine/sprite_fixture.h"
#include "support/scene_writer.h"

#include <algorithm>
#include <memory>

namespace {

using AE::ISceneNode;
using AE::SpriteSceneNode;
using ZK::Rect;
using ZK::Vector2;

// Each row holds a table name, a texture, the source rectangle as left, top, right, bottom, and
// the animation frames. Frame i of "five" is the 8 by 8 square starting at x = 8 * i, so tests can
// work out a rectangle from an id: id 3 is (24, 0, 32, 8). Its source rectangle is 16 by 16, which
// tells it apart from every frame.
const std::vector<ZKTest::SpriteTable> kTables = {
    {"still", "tex64", {0, 0, 64, 32}, {}},
    {"five", "tex128", {0, 0, 16, 16}, {{0, 0, 8, 8}, {8, 0, 16, 8}, {16, 0, 24, 8}, {24, 0, 32, 8}, {32, 0, 40, 8}}},
    {"three", "tex128", {0, 0, 64, 64}, {{0, 0, 64, 64}, {64, 0, 128, 64}, {0, 0, 32, 32}}},
    {"emptyFrames", "tex128", {0, 0, 16, 16}, {}},
};

class SpriteSceneNodeTest : public SpriteFixture
{
protected:
    void SetUp() override
    {
        // The base goes first, since it provides the textures, scripts, media root and file system
        // used below.
        SpriteFixture::SetUp();
        AE::SpriteXmlCache::purge();
        AE::setSpriteXmlCacheMode(0);
        // The owner is a static pointer, so one left by an earlier test would name a node that is
        // gone.
        AE::SpriteSceneNode::resetStencilOwner();
        // Kept loaded while sprites come and go.
        texture("tex64", 64, 32)->addRef();
        texture("tex128", 128, 64)->addRef();
        // The added line gives "emptyFrames" an animation whose frame list is there but empty,
        // unlike "still". It has to follow the generated text, because Lua can only set a field on
        // a table that already exists.
        addScript("things_sprites", ZKTest::spriteDescriptionLua(kTables) +
                                        "emptyFrames.Animation = { Frames = {} }\n");
        // Written from the same tables as the script, which is what lets tests demand equal
        // results from both sources. The id is the script name with "_sprites" replaced by
        // "_sxml".
        root.write("things.xml", ZKTest::spriteDescriptionXml(kTables));
        fileSystem->setFileLocation("things_sxml", "/things.xml", "default");
    }
    void TearDown() override
    {
        // The nodes and their sprites go before the base takes down what they were made from.
        scene.reset();
        AE::SpriteXmlCache::purge();
        AE::setSpriteXmlCacheMode(0);
        SpriteFixture::TearDown();
    }
    // A sprite node over `texture` under the scene root.
    SpriteSceneNode* textured(const char* name, ISceneNode* parent, const char* tex = "tex64")
    {
        // Setting a texture is enough to give the node a sprite. Callers use the returned pointer
        // for access and do not delete it.
        auto* node = new SpriteSceneNode;
        node->setName(name);
        node->setTexture(tex);
        (parent != nullptr ? parent : scene.get())->addChild(node, true);
        return node;
    }
    // The stencil calls and draws of one tree drawing.
    std::vector<std::string> stencilCalls(ISceneNode* tree = nullptr)
    {
        // Draws the whole scene if no tree is given. The result names the calls in the order they
        // were made.
        return stencilAndDrawCalls([&] { (tree != nullptr ? tree : scene.get())->renderTree(); });
    }

    std::unique_ptr<ISceneNode> scene = std::make_unique<ISceneNode>();
};

// Drawing starts at an alpha byte of 2: both 0 and 1 queue nothing, while 2 and 255 queue the four
// vertices of one quad.
TEST_F(SpriteSceneNodeTest, AlphaOneDrawsNothingAndAlphaTwoDraws)
{
    // A root of its own, so that its own colour is its effective colour.
    auto node = std::make_unique<SpriteSceneNode>();
    node->setTexture("tex64");
    node->update(0.0f);
    for (const auto& [alpha, quads] : {std::pair<int, size_t>{0, 0}, {1, 0}, {2, 4}, {255, 4}}) {
        // The effective colour at once, as the next update would leave it.
        node->setColor(ZK::Color(static_cast<unsigned char>(255), 255, 255, static_cast<unsigned char>(alpha)));
        // Makes sure the byte arrived unchanged, so that the vertex count really belongs to this
        // alpha.
        ASSERT_EQ(node->getEffectiveColor().getAlphaByte(), alpha);
        const auto v = queued([&] { node->renderTree(); });
        EXPECT_EQ(v.size(), quads) << "alpha " << alpha;
    }
}

TEST_F(SpriteSceneNodeTest, AMaskIsDrawnOnceBeforeTheFirstMaskedNodeOfEachTree)
{
    SpriteSceneNode* mask = textured("mask", nullptr);
    // Mode 1 makes the node a mask and mode 2 makes a node be drawn through one. The plain node in
    // between shows that the mask is looked for among all ancestors and not just the parent.
    mask->setStencilMode(1);
    auto* plain = new ISceneNode;
    mask->addChild(plain, true);
    SpriteSceneNode* a = textured("a", plain);
    SpriteSceneNode* b = textured("b", plain);
    a->setStencilMode(2);
    b->setStencilMode(2);
    a->setPosZ(1);
    b->setPosZ(2);
    scene->update(0.0f);
    // The first four calls clear the stencil and draw the mask into it. Then a and b each switch
    // the test on, draw and switch it off; b finds the mask already in place, so there is no
    // second clear.
    const std::vector<std::string> once = {"clear:stencil", "stencil:write", "drawQuads", "stencil:off",
                                           "stencil:test",  "drawQuads",     "stencil:off", "stencil:test",
                                           "drawQuads",     "stencil:off"};
    // The mask is still the owner when the second drawing starts, yet the calls are the same: an
    // owner from the drawing before does not let the mask be skipped.
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_EQ(stencilCalls(), once) << "frame " << frame;
        EXPECT_EQ(SpriteSceneNode::getStencilOwner(), mask);
    }

    // A masked node under a second mask clears the stencil and draws that mask.
    SpriteSceneNode* second = textured("second", nullptr);
    second->setStencilMode(1);
    // The higher z values put this mask and its child after a and b, so the expected calls are the
    // earlier ten followed by seven more.
    second->setPosZ(3);
    SpriteSceneNode* c = textured("c", second);
    c->setStencilMode(2);
    c->setPosZ(4);
    scene->update(0.0f);
    std::vector<std::string> expected = once;
    for (const char* call : {"clear:stencil", "stencil:write", "drawQuads", "stencil:off", "stencil:test",
                             "drawQuads", "stencil:off"})
        expected.push_back(call);
    EXPECT_EQ(stencilCalls(), expected);
    EXPECT_EQ(SpriteSceneNode::getStencilOwner(), second);

    // Without a masking ancestor a masked node draws unmasked.
    auto lone = std::make_unique<ISceneNode>();
    SpriteSceneNode* free = textured("free", lone.get());
    free->setStencilMode(2);
    lone->update(0.0f);
    // Nothing is cleared and no test is switched on, but the stencil is still switched off after
    // the draw.
    EXPECT_EQ(stencilCalls(lone.get()), (std::vector<std::string>{"drawQuads", "stencil:off"}));
}

TEST_F(SpriteSceneNodeTest, FramesAndTextureOffsetPickTheDrawnTexels)
{
    SpriteSceneNode* node = textured("n", nullptr, "tex128");
    node->loadSprite("things_sprites", "three");
    // A default range takes the whole list, here three frames.
    node->loadFrames("three", 0, AE::FrameRange{});
    scene->addChild(node, true);
    ASSERT_EQ(node->getFramesCount(), 3);
    node->setFrameIndex(1);
    scene->update(0.0f);
    EXPECT_EQ(node->getCurrentRect(), Rect(64, 0, 128, 64));
    // Past the last frame the rectangle stays.
    node->setFrameIndex(3);
    // Valid indexes are 0 to 2. Index 3 picks nothing, so the rectangle of frame 1 remains.
    scene->update(0.0f);
    EXPECT_EQ(node->getCurrentRect(), Rect(64, 0, 128, 64));
    node->setFrameIndex(2);
    scene->update(0.0f);
    EXPECT_EQ(node->getCurrentRect(), Rect(0, 0, 32, 32));

    node->setFrameIndex(0);
    node->setTexPos(Vector2(10, 0));
    scene->update(0.0f);
    const auto v = queued([&] { scene->renderTree(); });
    ASSERT_EQ(v.size(), 4u);
    // Frame 0 is 64 by 64 texels on a texture of 128 by 64. Moved right by 10 it spans 10 to 74 of
    // 128 across, while its height still covers the whole texture, so v runs from 0 to 1.
    EXPECT_NEAR(v[0].u, 10.0f / 128.0f, 1e-5f);
    EXPECT_NEAR(v[1].u, 74.0f / 128.0f, 1e-5f);
    EXPECT_NEAR(v[0].v, 0.0f, 1e-5f);
    EXPECT_NEAR(v[2].v, 1.0f, 1e-5f);
}

TEST_F(SpriteSceneNodeTest, HitTestFollowsTheTurnedQuad)
{
    SpriteSceneNode* node = textured("n", nullptr); // 64 x 32
    node->setPosition(Vector2(100, 100));
    node->setRotation(90);
    scene->update(0.0f);
    // Turned by 90 degrees the quad runs down from the origin along its
    // 64-texel side and to the left along the 32-texel one (or the mirror of
    // that): exactly one of these two points lies on it.
    const bool down = node->hitTest(90, 150, false);
    // Without the rotation the quad would span 100 to 164 across and 100 to 132 down, and this
    // point would be inside. A hit here would mean that the rotation was ignored.
    const bool right = node->hitTest(150, 110, false);
    EXPECT_TRUE(down || node->hitTest(110, 150, false));
    EXPECT_FALSE(right);
    EXPECT_FALSE(node->hitTest(100 + 60, 100 + 5, false)) << "the unturned quad is not hit";

    node->setColor(ZK::Color(static_cast<unsigned char>(255), 255, 255, 0));
    scene->update(0.0f);
    // Takes whichever of the two points was hit above, so that only the colour can change the
    // outcome.
    const int x = down ? 90 : 110;
    // With the last argument true a fully transparent sprite is not hit; with false its colour
    // does not matter.
    EXPECT_FALSE(node->hitTest(x, 150, true));
    EXPECT_TRUE(node->hitTest(x, 150, false));

    // A tiny scale is never hit, nor are its children.
    auto tiny = std::make_unique<ISceneNode>();
    SpriteSceneNode* small = textured("small", tiny.get());
    SpriteSceneNode* child = textured("child", small);
    // The child's factor makes up for the parent's: 0.00009 * 20000 is 1.8, so the child alone
    // would be big enough to hit. It is missed because its parent rules it out.
    small->setScaleX(0.00009f);
    child->setScaleX(20000.0f);
    tiny->update(0.0f);
    EXPECT_FALSE(small->hitTest(0, 0, false));
    EXPECT_FALSE(tiny->hitTest(0, 0, false));

    // Squeezed flat by an ancestor's zero scale (a layout hiding a panel),
    // a sprite of its own scale covers no point, near or far.
    auto panel = std::make_unique<ISceneNode>();
    ISceneNode* hidden = new ISceneNode();
    panel->addChild(hidden, true);
    SpriteSceneNode* row = textured("row", hidden);
    row->setPosition(Vector2(100, 100));
    // The row keeps its own scale of 1, so looking at that alone would not reveal that it is flat.
    hidden->setScaleX(0.0f);
    hidden->setScaleY(0.0f);
    panel->update(0.0f);
    // Under a zero scale all corners of the row fall on the origin, which makes (0, 0) the point
    // most likely to be hit by mistake.
    for (const Vector2& at : {Vector2(0, 0), Vector2(100, 100), Vector2(120, 110), Vector2(500, 400)})
        EXPECT_FALSE(row->hitTest(static_cast<int>(at.x), static_cast<int>(at.y), false)) << at.x << "," << at.y;
    EXPECT_FALSE(panel->hitTest(120, 110, false));
    hidden->setScaleX(1.0f);
    hidden->setScaleY(1.0f);
    panel->update(0.0f);
    // At full scale the row spans 100 to 164 by 100 to 132, which contains the point, so the
    // misses above came from the scale.
    EXPECT_TRUE(row->hitTest(120, 110, false)) << "shown again, it is hit";
}

TEST_F(SpriteSceneNodeTest, SetSpriteReleasesTheOldSpriteAtOnce)
{
    SpriteSceneNode* node = textured("n", nullptr);
    const size_t before = sprites->getCount();
    ZK::Sprite* current = node->getSprite();
    // Setting the sprite the node already has must not release it, or the node would be left
    // holding a sprite that is gone.
    node->setSprite(current);
    EXPECT_EQ(sprites->getCount(), before);
    EXPECT_EQ(node->getSprite(), current);
    ZK::Sprite* other = sprites->create("things_sprites", "three");
    EXPECT_EQ(sprites->getCount(), before + 1);
    node->setSprite(other);
    // The node takes over the new sprite and lets go of the old one within the call, so the count
    // drops from before + 1 back to before.
    EXPECT_EQ(sprites->getCount(), before);
    EXPECT_EQ(node->getSrcRect(), Rect(0, 0, 64, 64));
    // Null is allowed and leaves a node of size zero that no point hits.
    node->setSprite(nullptr);
    EXPECT_FALSE(node->hasSprite());
    EXPECT_EQ(node->getSize(), Vector2(0, 0));
    EXPECT_FALSE(node->hitTest(0, 0, false));
}

TEST_F(SpriteSceneNodeTest, BaseRecordTakesTheSpriteValuesOfTheKeyBefore)
{
    SpriteSceneNode* node = textured("n", nullptr);
    const Rect clip(1, 2, 3, 4);
    const Rect clip2(5, 6, 7, 8);
    // The last argument is the frame number of the key. The two keys at frames 1 and 2 differ in
    // blend mode, frame index, texture position and clip rectangle, so a value taken from the
    // wrong one shows.
    node->addKeyFrame(0, 0, 0, 0, 1, 1, ZK::Color(1.0f), 1, Vector2(), 0, Vector2(1, 1), nullptr, true, true, &clip, 1);
    node->addKeyFrame(0, 0, 0, 0, 1, 1, ZK::Color(1.0f), 2, Vector2(), 4, Vector2(7, 9), nullptr, false, true,
                      &clip2, 2);
    // A base record holds no sprite values, so those of the new key have to come from somewhere
    // else.
    AE::IFrameData record;
    record.mPosition.set(3, 4);
    record.mScaleX = record.mScaleY = 1;
    // Keys are set by frame number but read back by index: frames 1, 2 and 3 are at indexes 0, 1
    // and 2.
    node->setKeyFrameData(3, &record);
    ASSERT_EQ(node->getKeyFramesCount(), 3);
    EXPECT_EQ(node->getKeyValue<int>(2, "blendMode"), 2);
    EXPECT_EQ(node->getKeyValue<int>(2, "frameIndex"), 4);
    EXPECT_EQ(node->getKeyValue<Vector2>(2, "texPos"), Vector2(7, 9));
    EXPECT_TRUE(node->getKeyValue<bool>(2, "clipEnabled"));
    // The clip rectangle is kept as four separate values, here the edges 5, 6, 7, 8 of the key at
    // frame 2.
    EXPECT_EQ(node->getFloatKey(2, "clipRectL"), 5);
    EXPECT_EQ(node->getFloatKey(2, "clipRectR"), 7);
    EXPECT_EQ(node->getFloatKey(2, "clipRectT"), 6);
    EXPECT_EQ(node->getFloatKey(2, "clipRectB"), 8);
    EXPECT_EQ(node->getFloatKey(2, "posX"), 3);

    // A sprite record brings its own values; the first key takes the node's.
    AE::SpriteFrameData sprite;
    sprite.mBlendMode = 3;
    sprite.mTexPos.set(2, 2);
    node->setKeyFrameData(2, &sprite);
    EXPECT_EQ(node->getKeyValue<int>(1, "blendMode"), 3);
    EXPECT_EQ(node->getKeyValue<Vector2>(1, "texPos"), Vector2(2, 2));
    node->setBlendMode(1);
    node->setFrameIndex(2);
    // No key comes before frame 0, so the new one takes the blend mode and frame index set on the
    // node just above. It becomes index 0 and moves the others up by one.
    node->setKeyFrameData(0, &record);
    EXPECT_EQ(node->getKeyValue<int>(0, "blendMode"), 1);
    EXPECT_EQ(node->getKeyValue<int>(0, "frameIndex"), 2);

    // Copying and inserting keys carry all values along.
    node->copyKeyFrame(1, 10);
    // Frame 10 lies behind all other keys, so the copy is the last one. Its source is the key at
    // frame 1, with blend mode 1, texture position (1, 1) and the first clip rectangle.
    EXPECT_EQ(node->getKeyValue<int>(node->getKeyFramesCount() - 1, "blendMode"), 1);
    EXPECT_EQ(node->getKeyValue<Vector2>(node->getKeyFramesCount() - 1, "texPos"), Vector2(1, 1));
    EXPECT_TRUE(node->getKeyValue<bool>(node->getKeyFramesCount() - 1, "animFrameIndex"));
    std::unique_ptr<AE::IFrameData> read(node->createFrameData(10, false));
    // The record is returned through the base type, but a sprite node has to make one that carries
    // the sprite values as well.
    auto* spriteRead = dynamic_cast<AE::SpriteFrameData*>(read.get());
    ASSERT_NE(spriteRead, nullptr);
    EXPECT_EQ(spriteRead->mBlendMode, 1);
    EXPECT_TRUE(spriteRead->mAnimFrameIndex);
    EXPECT_EQ(spriteRead->mClipRect, clip);
}

TEST_F(SpriteSceneNodeTest, SaveAndLoadRoundTrip)
{
    SpriteSceneNode* node = textured("n", nullptr);
    node->loadSprite("things_sprites", "five");
    node->loadFrames("five", 0, AE::FrameRange{});
    node->setBlendMode(2);
    node->setStencilMode(1);
    node->setDistortion(true);
    node->setClipEnabled(true);
    node->setClipRect(Rect(1, 2, 3, 4));
    node->setTexPos(Vector2(5, 6));
    node->setFrameIndex(3);
    // Taken after the setters, so the key holds the same values as the node.
    node->captureKeyFrame(0);
    scene->update(0.0f);
    std::vector<char> bytes;
    AE::VectorStream out(bytes);
    node->save(out, false);
    SpriteSceneNode copy;
    AE::VectorStream in(bytes);
    copy.load(in);
    EXPECT_FALSE(in.isFailed());
    // Nothing may be left over: load has to read exactly as many bytes as save wrote.
    EXPECT_EQ(in.getRemaining(), 0);
    EXPECT_TRUE(copy.hasSprite());
    EXPECT_EQ(copy.getBlendMode(), 2);
    EXPECT_EQ(copy.getStencilMode(), 1);
    EXPECT_TRUE(copy.isDistortion());
    EXPECT_TRUE(copy.isClipEnabled());
    EXPECT_EQ(copy.getClipRect(), Rect(1, 2, 3, 4));
    EXPECT_EQ(copy.getTexPos(), Vector2(5, 6));
    EXPECT_EQ(copy.getFrameIndex(), 3);
    EXPECT_EQ(copy.getFrameIds(), node->getFrameIds());
    ASSERT_EQ(copy.getFramesCount(), 5);
    EXPECT_EQ(copy.getFrameRect(3), Rect(24, 0, 32, 8));
    EXPECT_EQ(copy.getCurrentRect(), node->getCurrentRect());
    std::vector<char> again;
    AE::VectorStream out2(again);
    copy.save(out2, false);
    // Saving the copy again and comparing bytes also covers saved values that have no check of
    // their own above.
    EXPECT_EQ(again, bytes);

    // A cut stream loads what it has and leaves the node without a sprite
    // when its names are lost.
    for (size_t cut : {size_t(0), bytes.size() / 2, bytes.size() - 3}) {
        // The three cuts leave nothing, the first half, and all but the last three bytes. In each
        // case load still returns, and the failure is read from the stream.
        std::vector<char> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        AE::VectorStream partial(part);
        SpriteSceneNode broken;
        broken.load(partial);
        EXPECT_TRUE(partial.isFailed()) << cut;
    }

    // Snapshots carry the frame table too.
    std::unique_ptr<AE::ISceneNodeData> data(node->createData(false));
    SpriteSceneNode fromData;
    fromData.setData(data.get());
    EXPECT_EQ(fromData.getFramesCount(), 5);
    EXPECT_EQ(fromData.getFrameIds(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(fromData.getClipRect(), Rect(1, 2, 3, 4));
}

TEST_F(SpriteSceneNodeTest, FrameListsFromLuaAndXmlAgree)
{
    struct Case
    {
        const char* table;
        // The first and last frame and, as the fourth value, the step between them.
        AE::FrameRange range;
        std::vector<int> ids;
        Rect current;
    };
    // Equal to none of the frames, so it shows whether reading a list changed the source
    // rectangle. It stays if no frame was taken; otherwise the first frame taken replaces it.
    const Rect keep(9, 9, 9, 9);
    // A last frame of 0 means up to the end, and one beyond the end is cut back: 2 to 99 gives 2,
    // 3, 4. A step of 0 counts as 1, and a step of 2 from 1 to 3 gives 1 and 3. Starting at 5,
    // past the last id, gives an empty list, just as a missing or empty table does.
    const std::vector<Case> cases = {
        {"five", {0, 0, 0.0f, 1}, {0, 1, 2, 3, 4}, Rect(0, 0, 8, 8)},
        {"five", {1, 3, 0.0f, 2}, {1, 3}, Rect(8, 0, 16, 8)},
        {"five", {5, 0, 0.0f, 1}, {}, keep},
        {"five", {2, 99, 0.0f, 0}, {2, 3, 4}, Rect(16, 0, 24, 8)},
        {"emptyFrames", {0, 0, 0.0f, 1}, {}, keep},
        {"still", {0, 0, 0.0f, 1}, {}, keep},
        {"absent", {0, 0, 0.0f, 1}, {}, keep},
    };
    ZK::XmlDataReader reader;
    ASSERT_TRUE(reader.load("things_sxml", "default"));
    for (const Case& c : cases) {
        for (int fromXml = 0; fromXml < 2; ++fromXml) {
            SpriteSceneNode node;
            node.setSrcRect(keep);
            if (fromXml != 0) {
                // One reader serves all cases, so each starts again from the root.
                reader.openRoot();
                node.readFrameList(reader, c.table, 0, c.range);
            } else {
                ZK::LuaScript script;
                ASSERT_TRUE(script.load("things_sprites", "default"));
                node.readFrameList(script, c.table, 0, c.range);
                // The script has to be back at its starting level even if the table or its frames
                // were not found.
                EXPECT_EQ(script.getDepth(), 0);
            }
            const std::string what = std::string(c.table) + (fromXml ? " xml " : " lua ") +
                                     std::to_string(c.range.first) + ".." + std::to_string(c.range.last);
            EXPECT_EQ(node.getFrameIds(), c.ids) << what;
            EXPECT_EQ(node.getFramesCount(), static_cast<int>(c.ids.size())) << what;
            EXPECT_EQ(node.getSrcRect(), c.current) << what;
            // Rectangles follow the id and not the position: with ids 1 and 3, the frame at
            // position 1 starts at 8 * 3 = 24.
            for (size_t i = 0; i < c.ids.size(); ++i)
                EXPECT_EQ(node.getFrameRect(static_cast<int>(i)), Rect(8.0f * c.ids[i], 0, 8.0f * c.ids[i] + 8, 8))
                    << what;
        }
    }
}

TEST_F(SpriteSceneNodeTest, FrameListsKeptByTheCacheGiveWhatLuaGives)
{
    // Each table's list is read from the twin once and kept with the cache
    // entry; later nodes, with other ranges, must still get their own frames.
    struct Case
    {
        const char* table;
        AE::FrameRange range;
    };
    // The whole of "five" is asked for again at the end, after narrower ranges, which would fail
    // if the kept list had been cut to one of them.
    const Case cases[] = {
        {"five", {0, 0, 0.0f, 1}},  {"five", {1, 3, 0.0f, 2}},        {"five", {5, 0, 0.0f, 1}},
        {"five", {2, 99, 0.0f, 0}}, {"three", {0, 0, 0.0f, 1}},       {"emptyFrames", {0, 0, 0.0f, 1}},
        {"still", {0, 0, 0.0f, 1}}, {"three", {1, 2, 0.0f, 1}},       {"five", {0, 0, 0.0f, 1}},
    };
    const Rect keep(9, 9, 9, 9);
    // In the second pass every list has already been kept, so even the first use of each table is
    // served from the cache.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            SpriteSceneNode fromLua;
            // The mode is global, so it is switched before each of the two nodes loads anything.
            AE::setSpriteXmlCacheMode(0);
            fromLua.loadSprite("things_sprites", c.table);
            ASSERT_TRUE(fromLua.hasSprite()) << c.table;
            // Set after loadSprite, which brings its own source rectangle, so that the value seen
            // later depends on loadFrames alone.
            fromLua.setSrcRect(keep);
            fromLua.loadFrames(c.table, 0, c.range);

            SpriteSceneNode cached;
            AE::setSpriteXmlCacheMode(1);
            cached.loadSprite("things_sprites", c.table);
            ASSERT_TRUE(cached.hasSprite()) << c.table;
            cached.setSrcRect(keep);
            cached.loadFrames(c.table, 0, c.range);

            const std::string what = std::string(c.table) + " pass " + std::to_string(pass) + " " +
                                     std::to_string(c.range.first) + ".." + std::to_string(c.range.last);
            EXPECT_EQ(cached.getFrameIds(), fromLua.getFrameIds()) << what;
            ASSERT_EQ(cached.getFramesCount(), fromLua.getFramesCount()) << what;
            EXPECT_EQ(cached.getSrcRect(), fromLua.getSrcRect()) << what;
            for (int i = 0; i < cached.getFramesCount(); ++i)
                EXPECT_EQ(cached.getFrameRect(i), fromLua.getFrameRect(i)) << what << " frame " << i;
        }
    }
    // Nine cases in two passes load from the twin 18 times and still need just one entry, so each
    // load gives its reader back before the next one.
    EXPECT_EQ(AE::SpriteXmlCache::getEntryCount(), 1);
    // A reader the cache does not hold has no kept lists.
    ZK::XmlDataReader own;
    EXPECT_EQ(AE::SpriteXmlCache::frameList(&own, "five"), nullptr);
}

TEST_F(SpriteSceneNodeTest, ClonesCopyTheFramesAndFollowTheirKeys)
{
    SpriteSceneNode* node = textured("n", nullptr);
    node->loadSprite("things_sprites", "five");
    node->loadFrames("five", 0, AE::FrameRange{});
    node->setStencilMode(2);
    node->setTexPos(Vector2(3, 3));
    const Rect clip;
    // The two keys, at frames 0 and 24, move the texture position from x = 0 to x = 20.
    node->addKeyFrame(0, 0, 0, 0, 1, 1, ZK::Color(1.0f), 0, Vector2(), 1, Vector2(0, 0), nullptr, false, false, &clip,
                      0);
    node->addKeyFrame(0, 0, 0, 0, 1, 1, ZK::Color(1.0f), 0, Vector2(), 1, Vector2(20, 0), nullptr, false, false,
                      &clip, 24);
    const size_t before = sprites->getCount();
    auto* copy = static_cast<SpriteSceneNode*>(node->clone(scene.get()));
    // The clone gets a sprite of its own and does not share the one of its source.
    EXPECT_EQ(sprites->getCount(), before + 1);
    EXPECT_EQ(copy->getStencilMode(), 2);
    // The source was set to (3, 3), but the clone shows the value of its first key.
    EXPECT_EQ(copy->getTexPos(), Vector2(0, 0));
    EXPECT_EQ(copy->getFrameIds(), node->getFrameIds());
    EXPECT_EQ(copy->getFrameRect(4), node->getFrameRect(4));
    for (SpriteSceneNode* n : {node, copy}) {
        // Half a second is frame 12 of 24, so x is 20 * 12 / 24 = 10.
        n->setTime(0.5f, false);
        EXPECT_NEAR(n->getTexPos().x, 10.0f, 1e-3f) << n;
    }
    // Changing the clone leaves the source alone.
    copy->setTime(1.0f, false);
    // The clone has moved on to its last key at x = 20, while the source stays where it was.
    EXPECT_NEAR(node->getTexPos().x, 10.0f, 1e-3f);

    // A node without a sprite clones into one without a sprite.
    node->setSprite(nullptr);
    auto* bare = static_cast<SpriteSceneNode*>(node->clone(scene.get()));
    EXPECT_FALSE(bare->hasSprite());
    // The frames belong to the node and not to its sprite, so they are copied even when there is
    // no sprite.
    EXPECT_EQ(bare->getFramesCount(), 5);
}

TEST_F(SpriteSceneNodeTest, BoundingSizeCoversTheSprites)
{
    SpriteSceneNode* a = textured("a", nullptr);             // 64 x 32
    SpriteSceneNode* b = textured("b", nullptr, "tex128");   // resized below
    b->setSize(Vector2(20, 20));
    a->setPosition(Vector2(0, 0));
    b->setPosition(Vector2(100, 50));
    scene->update(0.0f);
    // One sprite spans 0 to 64 by 0 to 32 and the other 100 to 120 by 50 to 70, so together they
    // reach 120 by 70.
    EXPECT_EQ(scene->getBoundingSize(), Vector2(120, 70));
    EXPECT_EQ(a->getWorldOrigin(), Vector2(0, 0));
    EXPECT_EQ(b->getWorldOrigin(), Vector2(100, 50));
}

TEST_F(SpriteSceneNodeTest, DescriptionsComeFromTheTwinOrFromLua)
{
    for (int mode : {0, 1}) {
        AE::setSpriteXmlCacheMode(mode);
        SpriteSceneNode node;
        node.loadSprite("things_sprites", "five");
        ASSERT_TRUE(node.hasSprite()) << mode;
        EXPECT_EQ(node.getFileName(), "things_sprites");
        EXPECT_EQ(node.getTableName(), "five");
        EXPECT_EQ(node.getSrcRect(), Rect(0, 0, 16, 16));
        node.loadFrames("five", 0, AE::FrameRange{});
        EXPECT_EQ(node.getFramesCount(), 5) << mode;
        // A table that is not found takes away the sprite the node already had, whichever source
        // is read.
        node.loadSprite("things_sprites", "absent");
        EXPECT_FALSE(node.hasSprite()) << mode;
    }
    // Reading the script adds no entry. The single one comes from the round in mode 1, whose loads
    // all reuse it.
    EXPECT_EQ(AE::SpriteXmlCache::getEntryCount(), 1);
}

} // namespace
