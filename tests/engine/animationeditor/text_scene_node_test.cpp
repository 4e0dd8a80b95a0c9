/*
 * Exercises text nodes from construction to drawing, against a device that records its calls and
 * fonts with known glyph sizes. Nodes hang under one scene root; a test changes them, runs
 * update() where world matrices, colours or keys must take effect, and then reads getters,
 * recorded quads or device calls. Fonts are shared through the font manager, so its font count
 * shows whether a node gave its font back. Presets and keys compete for the same layout values,
 * and several tests set the two to different numbers to tell which one won. The last test runs
 * without the fixture.
 */
#include "animationeditor/frame_data.h"
#include "animationeditor/moviecamera.h"
#include "animationeditor/scene_node_animation.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "animationeditor/vector_stream.h"
#include "engine_allocators.h"
#include "ui/text_manager.h"

#include "engine/ui/ui_font_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using AE::ISceneNode;
using AE::TextSceneNode;
using ZK::Vector2;

// Text nodes over the recording device with the fixture's fonts: "test_fnt"
// (10 x 20 glyphs for space, a, b, A) and "mip_fnt", presets in
// "font_presets_lua" and a text manager.
class TextSceneNodeTest : public ZKTest::UIFontTest
{
protected:
    // The allocators come first and the text manager follows the fixture's own set-up; TearDown
    // undoes this in the opposite order.
    void SetUp() override
    {
        allocators = std::make_unique<ZK::EngineAllocators>();
        allocators->initialize();
        UIFontTest::SetUp();
        texts = std::make_unique<ZK::TextManager>();
        file("font_presets_lua", "Red = { color = { 255, 0, 0, 255 }, halign = 2, valign = 1, xcoeff = 0.5,"
                                 " wordWrap = 1, font = \"mip_fnt\" }\n"
                                 "Centred = { halign = 1 }\n");
        // The call is static, so the state it resets belongs to the class and would otherwise pass
        // from one test to the next.
        AE::SpriteSceneNode::resetStencilOwner();
    }
    void TearDown() override
    {
        // The nodes go while the fonts, textures and allocators they use still exist.
        scene.reset();
        texts.reset();
        UIFontTest::TearDown();
        allocators.reset();
    }

    // Adds a new node under `parent`, or under the scene root when that is null. The tree deletes
    // the node, so callers keep a plain pointer. With a font that is not found the node has no
    // font, and the upload step is skipped.
    TextSceneNode* text(const std::u16string& value, ISceneNode* parent = nullptr, const char* font = "test_fnt")
    {
        auto* node = new TextSceneNode(font, value);
        (parent != nullptr ? parent : scene.get())->addChild(node, true);
        // The glyph images uploaded, as the main loop does before drawing.
        if (node->getFont() != nullptr) {
            node->getFont()->selectMipLevel();
            textures->processUploads();
        }
        return node;
    }
    // The draws, stencil and distortion calls of one drawing of `node` alone.
    std::vector<std::string> calls(ISceneNode* node)
    {
        std::vector<std::string> out;
        quads([&] {
            // Whatever quads() sent to the device before this point is dropped, so the list holds
            // this node's calls alone.
            device.calls.clear();
            node->render();
            // Drawing is batched, so without the flush the last quads might not be in the list
            // when it is copied.
            renderer->flush();
            for (const std::string& c : device.calls)
                if (c == "clear:stencil" || c.rfind("stencil:", 0) == 0 || c == "drawQuads" ||
                    c.rfind("target:", 0) == 0)
                    out.push_back(c);
        });
        return out;
    }

    std::unique_ptr<ZK::EngineAllocators> allocators;
    std::unique_ptr<ZK::TextManager> texts;
    // Built with the fixture object, thus before SetUp runs; only the nodes added later are made
    // after the allocators.
    std::unique_ptr<ISceneNode> scene = std::make_unique<ISceneNode>();
};

TEST_F(TextSceneNodeTest, NoTextOrNoFontDrawsNothingAndLeavesCameraAndStencilAlone)
{
    // A sprite in stencil mode 1 serves as the mask, and the three text nodes are its children.
    // They differ only in what they lack: the text, the font or nothing.
    auto* mask = new AE::SpriteSceneNode;
    mask->setStencilMode(1);
    scene->addChild(mask, true);
    auto* camera = new AE::MovieCamera;
    scene->addChild(camera, true);
    camera->setPosition(Vector2(100, 0));
    camera->play(false);
    TextSceneNode* empty = text(u"", mask);
    TextSceneNode* fontless = text(u"ab", mask, "missing_fnt");
    TextSceneNode* drawn = text(u"ab", mask);
    // All three ask for the stencil, so an empty call list shows that a node returned before it
    // touched the mask.
    for (TextSceneNode* node : {empty, fontless, drawn})
        node->setStencil(true);
    scene->update(0.0f);
    ASSERT_EQ(scene->getActiveCamera(), camera);
    EXPECT_EQ(fontless->getFont(), nullptr);
    EXPECT_EQ(fontless->getFileName(), "");

    for (TextSceneNode* node : {empty, fontless}) {
        Transform2D before;
        // An offset that is neither zero nor the camera's, so it survives only if render() never
        // sets the transform.
        before.offset = Vector2(3, 4);
        renderer->setTransform(before);
        EXPECT_TRUE(calls(node).empty());
        EXPECT_EQ(renderer->getTransform().offset.x, 3.0f);
        EXPECT_EQ(renderer->getTransform().offset.y, 4.0f);
    }
    // The same node with a text sets the camera and draws inside the mask.
    drawn->setColor(ZK::Color(255, 255, 255, 255));
    scene->update(0.0f);
    // The first four calls clear the stencil and draw the mask into it; the last three draw the
    // text where the mask was written.
    EXPECT_EQ(calls(drawn), (std::vector<std::string>{"clear:stencil", "stencil:write", "drawQuads", "stencil:off",
                                                      "stencil:test", "drawQuads", "stencil:off"}));
    // The camera stands at x = 100, so the view moves by -100. This replaces the 3 left by the
    // loop above.
    EXPECT_EQ(renderer->getTransform().offset.x, -100.0f);
}

TEST_F(TextSceneNodeTest, GlyphsFollowTheWorldMatrixAndTheClipRectangleItsTranslation)
{
    TextSceneNode* node = text(u"ab");
    node->setColor(ZK::Color(255, 255, 255, 255));
    // Glyphs are 10 wide, so "a" starts at x = 30 and "b" at 30 + 10 = 40, both at y = 40.
    node->setWorldPosition(Vector2(30, 40));
    scene->update(0.0f);
    auto q = quads([&] { node->render(); });
    ASSERT_EQ(q.size(), 2u);
    EXPECT_NEAR(q[0].x, 30.0f, 1e-3f);
    EXPECT_NEAR(q[0].y, 40.0f, 1e-3f);
    EXPECT_NEAR(q[1].x, 40.0f, 1e-3f) << "the second glyph follows to the right";
    EXPECT_NEAR(q[1].y, 40.0f, 1e-3f);

    // A quarter turn: the second glyph now follows downwards.
    node->setRotation(90.0f);
    scene->update(0.0f);
    q = quads([&] { node->render(); });
    ASSERT_EQ(q.size(), 2u);
    EXPECT_NEAR(q[0].x, 30.0f, 1e-3f);
    EXPECT_NEAR(q[0].y, 40.0f, 1e-3f);
    EXPECT_NEAR(q[1].x, 30.0f, 1e-3f);
    // The step between the glyphs turns from (10, 0) to (0, 10), so "b" lands at y = 40 + 10 = 50.
    EXPECT_NEAR(q[1].y, 50.0f, 1e-3f) << "and now downwards";

    // Clipping keeps the glyphs inside translation + corners: only "a" here.
    node->setRotation(0.0f);
    node->setClipping(true);
    // The corners are relative to the node: with its translation (30, 40) the rectangle spans x 30
    // to 40 and y 40 to 60. "b" would start at x = 40, right on the edge.
    node->setClipLT(Vector2(0, 0));
    node->setClipRB(Vector2(10, 20));
    scene->update(0.0f);
    q = quads([&] { node->render(); });
    for (const auto& g : q)
        EXPECT_LE(g.right, 40.0f + 1e-3f);
}

TEST_F(TextSceneNodeTest, SizeIsTheTextAreaOrSixtyFourSquare)
{
    TextSceneNode* node = text(u"a");
    // The fallback applies only when both sides are zero. With (100, 0) one side is set, so the
    // area comes back as it is, zero included.
    for (const auto& [area, size] : std::vector<std::pair<Vector2, Vector2>>{
             {{0, 0}, {64, 64}}, {{100, 0}, {100, 0}}, {{0, 5}, {0, 5}}, {{30, 40}, {30, 40}}}) {
        node->setSize(area);
        EXPECT_EQ(node->getSize().x, size.x);
        EXPECT_EQ(node->getSize().y, size.y);
    }
}

TEST_F(TextSceneNodeTest, LocalisedTextIsLookedUpOnceAfterEachChange)
{
    texts->setText("K", u"ab");
    texts->setText("K2", u"ba");
    TextSceneNode* node = text(u"");
    node->setColor(ZK::Color(255, 255, 255, 255));
    // With the locale on, the text is an id for the text manager and no longer the words to draw.
    node->setLocaleEnabled(true);
    node->setText("K");
    scene->update(0.0f);
    EXPECT_EQ(quads([&] { node->render(); }).size(), 2u);
    EXPECT_EQ(node->getLocalizedText(), u"ab");

    // The manager's text changes: the node keeps what it looked up.
    texts->setText("K", u"bbb");
    // No setText() came before this draw, so the node has no reason to look the id up again.
    node->render();
    EXPECT_EQ(node->getLocalizedText(), u"ab");
    node->setText("K2");
    EXPECT_EQ(node->getLocalizedText(), u"ab") << "looked up at the next draw, not at once";
    node->render();
    EXPECT_EQ(node->getLocalizedText(), u"ba");
    node->setText("K3");
    node->render();
    // "K3" was never given to the manager, and this is the text an unknown id yields.
    EXPECT_EQ(node->getLocalizedText(), u"!ERROR!");

    // Off again: the id itself is drawn.
    node->setLocaleEnabled(false);
    node->setText("aAb");
    EXPECT_EQ(quads([&] { node->render(); }).size(), 3u);
}

TEST_F(TextSceneNodeTest, NarrowTextIsReadAsUtf8)
{
    TextSceneNode* node = text(u"");
    // C3 A9 is the two-byte form of U+00E9. A lone E9 opens a three-byte sequence that never
    // follows, so it reads as the replacement character U+FFFD.
    const std::vector<std::pair<std::string, std::u16string>> cases = {
        {"ab", u"ab"}, {"\xC3\xA9", u"\u00E9"}, {"\xE9", u"\uFFFD"}, {"Caf\xC3\xA9", u"Caf\u00E9"}, {"", u""}};
    for (const auto& [narrow, wide] : cases) {
        node->setText(narrow);
        EXPECT_EQ(node->getText(), wide) << narrow;
    }
}

TEST_F(TextSceneNodeTest, PresetSetsLayoutColourAndFontAndUnbindsTheTextTracks)
{
    // A root of its own, so that its own colour is its effective colour.
    auto owned = std::make_unique<TextSceneNode>("test_fnt", u"ab");
    TextSceneNode* node = owned.get();
    node->setHAlign(0);
    // The key stores halign 0, a value neither preset uses: "Red" has 2 and "Centred" 1. Whichever
    // number shows up later tells who set it.
    node->captureKeyFrame(0);
    ZK::UIFont* plain = node->getFont();
    ASSERT_NE(plain, nullptr);

    node->setPreset("Red");
    node->setUsePreset(true);
    EXPECT_TRUE(node->getUsePreset());
    // The value packs alpha, red, green and blue from the top byte down, so { 255, 0, 0, 255 }
    // becomes FF FF 00 00.
    EXPECT_EQ(node->getColor().getValue(), 0xFFFF0000u);
    EXPECT_NE(node->getEffectiveColor().getValue(), 0xFFFF0000u) << "the effective colour follows at the update";
    EXPECT_EQ(node->getHAlign(), 2);
    EXPECT_EQ(node->getVAlign(), 1);
    EXPECT_FLOAT_EQ(node->getXCoeff(), 0.5f);
    EXPECT_TRUE(node->getWordWrap());
    EXPECT_EQ(node->getFileName(), "mip_fnt");
    // This node was the only user of "test_fnt", so the count stays 1 only if that font goes when
    // "mip_fnt" comes in.
    EXPECT_EQ(fonts->getFontCount(), 1u) << "the font the preset replaced is given back";
    EXPECT_NE(node->getFont(), plain);
    // The key (halign 0) no longer moves the node.
    node->update(0.0f);
    EXPECT_EQ(node->getHAlign(), 2);

    // Without keys the preset's colour reaches the effective colour at the
    // next update.
    TextSceneNode fresh("test_fnt", u"ab");
    fresh.setPreset("Red");
    fresh.setUsePreset(true);
    fresh.update(0.0f);
    EXPECT_EQ(fresh.getEffectiveColor().getValue(), 0xFFFF0000u);

    // A preset without "font" keeps the font.
    node->setPreset("Centred");
    EXPECT_EQ(node->getFileName(), "mip_fnt");
    EXPECT_EQ(node->getHAlign(), 1);

    // A preset that cannot be read leaves the node without one, bound again.
    node->setPreset("Missing");
    EXPECT_FALSE(node->getUsePreset());
    // "Centred" left halign at 1; the update makes the key at 0 write it again, which shows that
    // the track is bound.
    node->update(0.0f);
    EXPECT_EQ(node->getHAlign(), 0) << "the key drives it again";
}

TEST_F(TextSceneNodeTest, ClonesKeepTheirSourcesPresetOrBindings)
{
    TextSceneNode* preset = text(u"ab");
    preset->setHAlign(0);
    preset->captureKeyFrame(0);
    preset->setPreset("Centred");
    preset->setUsePreset(true);
    TextSceneNode* plain = text(u"ba");
    plain->setHAlign(0);
    plain->captureKeyFrame(0);
    // Only the key is changed to 2 while the node itself still has 0, so a 2 after the update can
    // come from nowhere but the track.
    plain->getAnimation()->getValue<int>("halign", 0) = 2;

    auto* presetCopy = dynamic_cast<TextSceneNode*>(preset->clone(scene.get()));
    auto* plainCopy = dynamic_cast<TextSceneNode*>(plain->clone(scene.get()));
    ASSERT_NE(presetCopy, nullptr);
    ASSERT_NE(plainCopy, nullptr);
    EXPECT_EQ(presetCopy->getPresetName(), "Centred");
    EXPECT_TRUE(presetCopy->getUsePreset());
    EXPECT_EQ(presetCopy->getText(), u"ab");
    // The copy shares the font object of its source and does not load a second one.
    EXPECT_EQ(presetCopy->getFont(), preset->getFont());
    scene->update(0.0f);
    EXPECT_EQ(presetCopy->getHAlign(), 1) << "the keys do not move a preset copy";
    EXPECT_EQ(plainCopy->getHAlign(), 2) << "the keys move a plain copy";
    EXPECT_EQ(plain->getHAlign(), 2);
    EXPECT_EQ(presetCopy->getType(), 4);
}

TEST_F(TextSceneNodeTest, ReplacingTheFontGivesTheOldOneBack)
{
    TextSceneNode* node = text(u"ab");
    ZK::UIFont* first = node->getFont();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(fonts->getFontCount(), 1u);
    node->setFont("mip_fnt");
    EXPECT_NE(node->getFont(), first);
    EXPECT_EQ(fonts->getFontCount(), 1u) << "test_fnt was released";
    // The node holds the only use of "mip_fnt" here. If the old font were released before the new
    // one is fetched, the font would be destroyed in between.
    node->setFont("mip_fnt");
    EXPECT_EQ(fonts->getFontCount(), 1u);
    ASSERT_NE(node->getFont(), nullptr);
    EXPECT_EQ(node->getFont()->getGlyph(97) != nullptr, true) << "setting the same font keeps it alive";
    // A font that cannot be found leaves the current one in place, as the unchanged file name
    // shows.
    node->setFont("missing_fnt");
    EXPECT_EQ(node->getFileName(), "mip_fnt");
    // The scene is still alive and is deleted in TearDown, so this relies on a deleted node
    // leaving its parent's list.
    delete node;
    EXPECT_EQ(fonts->getFontCount(), 0u);
}

TEST_F(TextSceneNodeTest, KeysCarryTheTextValuesFromARecordTheKeyBeforeOrTheNode)
{
    TextSceneNode* node = text(u"ab");
    node->setSize(Vector2(50, 60));
    node->setMaxChar(7);
    node->setHAlign(1);
    // A plain frame record has a position but no text values, so those must come from elsewhere:
    // the node for a first key, the key before for a later one.
    AE::IFrameData base;
    base.mPosition = Vector2(5, 6);
    node->setKeyFrameData(0, &base);
    AE::SceneNodeAnimation& a = *node->getAnimation();
    EXPECT_EQ(a.getValue<Vector2>("textArea", 0).x, 50.0f) << "first key: the node's values";
    EXPECT_EQ(a.getValue<int>("maxChar", 0), 7);

    AE::TextFrameData record;
    record.mTextArea = Vector2(80, 90);
    record.mClipRB = Vector2(8, 9);
    record.mHAlign = 2;
    record.mMaxChar = 3;
    record.mXCoeff = 0.25f;
    // The keys stand at frames 0, 10 and 20, while the second argument of getValue() is the key's
    // index: 1 means frame 10 and 2 means frame 20.
    node->setKeyFrameData(10, &record);
    node->setKeyFrameData(20, &base);
    EXPECT_EQ(a.getValue<int>("halign", 1), 2);
    EXPECT_EQ(a.getValue<int>("halign", 2), 2) << "a base record takes the key before";
    EXPECT_EQ(a.getValue<Vector2>("clipRB", 2).y, 9.0f);

    // Time is in seconds at 24 frames a second, so 20 / 24 lands on frame 20.
    node->setTime(20.0f / 24.0f, false);
    EXPECT_EQ(node->getMaxChar(), 3);
    EXPECT_EQ(node->getSize().x, 80.0f);
    EXPECT_FLOAT_EQ(node->getXCoeff(), 0.25f);

    // Frame 15 has no key. The keys on both sides, 10 and 20, hold the same text values, so the
    // record must hold them too.
    std::unique_ptr<AE::IFrameData> read(node->createFrameData(15, false));
    auto* textRead = dynamic_cast<AE::TextFrameData*>(read.get());
    ASSERT_NE(textRead, nullptr);
    EXPECT_EQ(textRead->mMaxChar, 3);
    EXPECT_EQ(textRead->mTextArea.y, 90.0f);

    node->setMaxChar(11);
    node->captureKeyFrame(30);
    // Frame 30 becomes the fourth key, index 3, and takes the node's present value instead of the
    // 3 in the key before.
    EXPECT_EQ(a.getValue<int>("maxChar", 3), 11);
}

TEST_F(TextSceneNodeTest, SaveAndLoadRestoreTextLayoutPresetAndFont)
{
    TextSceneNode* node = text(u"a\u00E9\u4E00");
    node->setSize(Vector2(120, 30));
    node->setClipLT(Vector2(1, 2));
    node->setClipRB(Vector2(3, 4));
    node->setWordWrap(true);
    node->setClipping(true);
    node->setPixelPrecision(false);
    node->setLocaleEnabled(true);
    node->setXCoeff(0.5f);
    node->setYCoeff(0.75f);
    node->setVAlign(2);
    node->setHAlign(1);
    node->setMaxChar(9);
    node->setStencil(true);
    node->setDistortion(true);
    std::vector<char> bytes;
    AE::VectorStream out(bytes);
    node->save(out, false);
    ASSERT_EQ(bytes[0], 0) << "the use-preset byte comes first";
    // The text follows the base snapshot as little-endian units and a 0 unit.
    const std::string units("a\0\xE9\0\0\x4E\0\0", 8);
    // The three characters become 61 00, E9 00 and 00 4E, followed by 00 00. The length 8 is given
    // because a string built from the literal alone would stop at its first zero byte.
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find(units), std::string::npos);

    // Starts without text or font, so whatever the checks below find was read from the stream.
    std::unique_ptr<TextSceneNode> loaded = std::make_unique<TextSceneNode>("", u"");
    EXPECT_EQ(loaded->getFont(), nullptr);
    AE::VectorStream in(bytes);
    loaded->load(in);
    EXPECT_FALSE(in.isFailed());
    // Nothing may be left over: save() and load() have to agree on each field and its width.
    EXPECT_EQ(in.getRemaining(), 0);
    EXPECT_EQ(loaded->getText(), u"a\u00E9\u4E00");
    EXPECT_EQ(loaded->getFont(), node->getFont()) << "fetched again by the file name";
    EXPECT_EQ(loaded->getSize().x, 120.0f);
    EXPECT_EQ(loaded->getClipLT().y, 2.0f);
    EXPECT_EQ(loaded->getClipRB().x, 3.0f);
    EXPECT_TRUE(loaded->getWordWrap());
    EXPECT_TRUE(loaded->getClipping());
    EXPECT_FALSE(loaded->getPixelPrecision());
    EXPECT_TRUE(loaded->getLocaleEnabled());
    EXPECT_FLOAT_EQ(loaded->getYCoeff(), 0.75f);
    EXPECT_EQ(loaded->getVAlign(), 2);
    EXPECT_EQ(loaded->getHAlign(), 1);
    EXPECT_EQ(loaded->getMaxChar(), 9);
    EXPECT_TRUE(loaded->getStencil());
    EXPECT_TRUE(loaded->getDistortion());

    // A preset node comes back with its preset, font and unbound tracks.
    node->setHAlign(0);
    node->captureKeyFrame(0);
    node->setPreset("Red");
    node->setUsePreset(true);
    bytes.clear();
    AE::VectorStream out2(bytes);
    node->save(out2, false);
    ASSERT_EQ(bytes[0], 1);
    AE::VectorStream in2(bytes);
    // `loaded` still holds "test_fnt" and the first snapshot's values, so this also checks that
    // loading replaces an earlier state.
    loaded->load(in2);
    EXPECT_TRUE(loaded->getUsePreset());
    EXPECT_EQ(loaded->getPresetName(), "Red");
    EXPECT_EQ(loaded->getFileName(), "mip_fnt");
    EXPECT_EQ(loaded->getFont(), node->getFont());
    loaded->update(0.0f);
    // The saved key has halign 0; a 2 after the update shows that the tracks came back unbound.
    EXPECT_EQ(loaded->getHAlign(), 2);
    EXPECT_EQ(fonts->getFontCount(), 1u) << "the loaded node gave test_fnt back";

    // A cut snapshot fails the stream without a crash.
    bytes.resize(bytes.size() / 2);
    AE::VectorStream cut(bytes);
    // Has a font before the load, so the failure is met by a node with something to lose.
    TextSceneNode partial("test_fnt", u"");
    partial.load(cut);
    EXPECT_TRUE(cut.isFailed());
}

TEST_F(TextSceneNodeTest, SnapshotRecordsCarryTheLayoutButNotTheTextBack)
{
    TextSceneNode* node = text(u"ab");
    node->setSize(Vector2(10, 20));
    node->setMaxChar(4);
    node->setPreset("Centred");
    node->setUsePreset(true);
    std::unique_ptr<AE::ISceneNodeData> data(node->createData(false));
    auto* record = dynamic_cast<AE::TextSceneNodeData*>(data.get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->getSize(), 175);
    EXPECT_EQ(record->mText, u"ab");
    // Sizes count bytes with the closing zero: "ab" takes (2 + 1) units of 2 bytes, 6 in all, and
    // "Centred" takes 7 + 1 = 8.
    EXPECT_EQ(record->mTextSize, 6);
    EXPECT_EQ(record->mPresetNameSize, 8);
    EXPECT_TRUE(record->mUsePreset);

    TextSceneNode* other = text(u"zz");
    // Applies the layout and the preset, which in turn sets halign to 1. The record does carry
    // "ab", but the node keeps its own text.
    other->setData(record);
    EXPECT_EQ(other->getText(), u"zz");
    EXPECT_EQ(other->getMaxChar(), 4);
    EXPECT_EQ(other->getSize().y, 20.0f);
    EXPECT_EQ(other->getPresetName(), "Centred");
    EXPECT_TRUE(other->getUsePreset());
    EXPECT_EQ(other->getHAlign(), 1);
}

} // namespace

namespace {

// Runs on a plain TEST without the fixture, so there is no font manager to ask and no preset file
// to read. Turning the preset on fails and leaves the switch off, render() has to return before it
// needs a device, and keys can still be captured.
TEST(TextSceneNodeAloneTest, WithoutFileSystemOrFontsAPresetIsOffAndNothingDraws)
{
    AE::TextSceneNode node("font", u"ab");
    EXPECT_EQ(node.getFont(), nullptr);
    node.setPreset("Label");
    node.setUsePreset(true);
    EXPECT_FALSE(node.getUsePreset());
    node.render();
    node.captureKeyFrame(0);
    EXPECT_EQ(node.getKeyFramesCount(), 1);
}

} // namespace
