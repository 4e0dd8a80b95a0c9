// The scene loader's text, camera and sound objects.
#include "animationeditor/moviecamera.h"
#include "animationeditor/scene_node_animation.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/soundscenenode.h"
#include "animationeditor/text_scene_node.h"
#include "engine_allocators.h"

#include "engine/ui/ui_font_fixture.h"
#include "support/scene_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using AE::ISceneNode;
using AE::MovieCamera;
using AE::SoundSceneNode;
using AE::TextSceneNode;
using ZKTest::SceneObject;
using ZKTest::visibleParameters;
using ZKTest::withAttribute;
using ZKTest::withoutAttribute;

// Describes one object for the scene writer. It starts from the shared visible parameters, so a
// test adds or removes just the attributes it is about.
SceneObject object(const std::string& type, const std::string& name, const std::string& file = "")
{
    SceneObject o;
    o.type = type;
    o.name = name;
    o.filename = file;
    o.parameters = visibleParameters();
    return o;
}

class SceneXmlKindsTest : public ZKTest::UIFontTest
{
protected:
    void SetUp() override
    {
        allocators = std::make_unique<ZK::EngineAllocators>();
        allocators->initialize();
        UIFontTest::SetUp();
        file("font_presets_lua", "Centred = { halign = 1, valign = 2 }\n");
    }
    // The loaded scene goes first, because its text nodes still hold fonts that the fixture takes
    // down next.
    void TearDown() override
    {
        loaded.reset();
        UIFontTest::TearDown();
        allocators.reset();
    }
    // Writes the objects as a scene file, registers it under an id and loads it through the real
    // loader. The fixture keeps the scene, so the returned pointer, and any child taken from it,
    // is valid only until the next load() or TearDown. Tests check the result for null before they
    // go on.
    ISceneNode* load(const std::vector<SceneObject>& objects)
    {
        root.write("kinds.xml", ZKTest::writeScene(objects));
        files->setFileLocation("kinds_xml", "/kinds.xml", "default");
        loaded.reset(ISceneNode::loadScene("kinds_xml"));
        return loaded.get();
    }
    // Gives null when the child at that index is of another type, so callers assert on the pointer
    // first. The tests expect children in the order of the objects passed to load().
    template <class T>
    T* child(int index)
    {
        return dynamic_cast<T*>(loaded->getChild(index));
    }

    std::unique_ptr<ZK::EngineAllocators> allocators;
    std::unique_ptr<ISceneNode> loaded;
};

TEST_F(SceneXmlKindsTest, TextObjectsTakeTheirParametersAndUtf8Text)
{
    SceneObject text = object("Text", "label", "test_fnt");
    // Each value differs from what an absent attribute would give, so a name that is not read
    // shows up. "1" and "true" are both used for switches, and "PixelPrec" is set to "0" to see a
    // switch go off.
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"Text", "Caf\xC3\xA9"}, {"WordWrap", "1"}, {"Clipping", "true"}, {"PixelPrec", "0"},
             {"XCoeff", "0.5"}, {"YCoeff", "0.25"}, {"VAlign", "2"}, {"HAlign", "1"}, {"TextAreaX", "100"},
             {"TextAreaY", "50"}, {"ClipRect0", "1"}, {"ClipRect1", "2"}, {"ClipRect2", "3"}, {"ClipRect3", "4"},
             {"MaxChar", "7"}, {"Stencil", "1"}, {"Distortion", "1"}, {"X", "12"}, {"angle", "30"}})
        text.parameters = withAttribute(text.parameters, name, value);
    // Covers two cases in one object: a text that is an id, and a font that does not exist. The
    // node must still be loaded.
    SceneObject localised = object("Text", "id", "missing_fnt");
    localised.parameters = withAttribute(localised.parameters, "LocaleEnable", "1");
    localised.parameters = withAttribute(localised.parameters, "Text", "K");
    ASSERT_NE(load({text, localised}), nullptr);

    auto* node = child<TextSceneNode>(0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getType(), 4);
    EXPECT_EQ(node->getName(), "label");
    EXPECT_EQ(node->getText(), u"Caf\u00E9");
    EXPECT_NE(node->getFont(), nullptr);
    EXPECT_EQ(node->getFileName(), "test_fnt");
    EXPECT_TRUE(node->getWordWrap());
    EXPECT_TRUE(node->getClipping());
    EXPECT_FALSE(node->getPixelPrecision());
    EXPECT_FALSE(node->getLocaleEnabled());
    EXPECT_FLOAT_EQ(node->getXCoeff(), 0.5f);
    EXPECT_FLOAT_EQ(node->getYCoeff(), 0.25f);
    EXPECT_EQ(node->getVAlign(), 2);
    EXPECT_EQ(node->getHAlign(), 1);
    EXPECT_EQ(node->getSize().x, 100.0f);
    EXPECT_EQ(node->getSize().y, 50.0f);
    // The four ClipRect values run left, top, right, bottom: number 1 is the y of the first corner
    // and number 2 the x of the second.
    EXPECT_EQ(node->getClipLT().y, 2.0f);
    EXPECT_EQ(node->getClipRB().x, 3.0f);
    EXPECT_EQ(node->getMaxChar(), 7);
    EXPECT_TRUE(node->getStencil());
    EXPECT_TRUE(node->getDistortion());
    EXPECT_FALSE(node->getUsePreset());
    EXPECT_EQ(node->getPosition().x, 12.0f);
    EXPECT_EQ(node->getRotation(), 30.0f);

    auto* id = child<TextSceneNode>(1);
    ASSERT_NE(id, nullptr);
    EXPECT_TRUE(id->getLocaleEnabled());
    EXPECT_EQ(id->getFont(), nullptr) << "a font no package lists is not set";
    EXPECT_EQ(id->getMaxChar(), 0) << "absent attributes read as 0";
}

TEST_F(SceneXmlKindsTest, TextKeysRunOneRecordThatKeepsTheShearOfTheFrameBefore)
{
    SceneObject text = object("Text", "t", "test_fnt");
    // Frame 0 has no shear, frame 10 sets one, and frame 20 appears twice with different values.
    // This separates what is carried from frame to frame from what is read afresh.
    text.frames = {
        {0, {{"X", "1"}, {"HAlign", "1"}, {"TextAreaX", "30"}, {"MaxChar", "5"}, {"A", "1"}}},
        {10, {{"X", "2"}, {"shear00", "2"}, {"shear01", "0.5"}, {"shear10", "0"}, {"shear11", "1"}}},
        {20, {{"X", "3"}, {"VAlign", "2"}}},
        {20, {{"X", "4"}, {"VAlign", "1"}}},
    };
    SceneObject preset = object("Text", "p", "test_fnt");
    preset.parameters = withAttribute(preset.parameters, "Preset", "Centred");
    preset.parameters = withAttribute(preset.parameters, "UsePreset", "1");
    // The key asks for halign 2 and the preset for 1, so the result shows which of them drives the
    // node.
    preset.frames = {{0, {{"HAlign", "2"}, {"A", "1"}}}};
    ASSERT_NE(load({text, preset}), nullptr);

    auto* node = child<TextSceneNode>(0);
    ASSERT_NE(node, nullptr);
    AE::SceneNodeAnimation& a = *node->getAnimation();
    // Four frame elements make three keys. The second element for frame 20 replaces the first, so
    // posX there is 4 and valign 1.
    ASSERT_EQ(a.getKeyFramesCount(), 3) << "a repeated StartFrame holds the later element";
    EXPECT_EQ(a.getValue<float>("shear00", 0), 1.0f) << "identity before any frame with a shear";
    EXPECT_EQ(a.getValue<float>("shear00", 1), 2.0f);
    // Neither element for frame 20 mentions the shear, so the 0.5 comes from frame 10. The halign
    // check below shows the opposite rule for the other values.
    EXPECT_EQ(a.getValue<float>("shear01", 2), 0.5f) << "kept from the frame before";
    EXPECT_EQ(a.getValue<float>("posX", 2), 4.0f);
    EXPECT_EQ(a.getValue<int>("valign", 2), 1);
    EXPECT_EQ(a.getValue<int>("halign", 0), 1);
    EXPECT_EQ(a.getValue<int>("halign", 1), 0) << "an absent attribute is 0, not the frame before";
    EXPECT_EQ(a.getValue<int>("maxChar", 0), 5);
    // The load's update at time 0 applied the first key.
    EXPECT_EQ(node->getHAlign(), 1);
    // The object has no text area among its own parameters here, so the 30 can only come from the
    // key at frame 0.
    EXPECT_EQ(node->getSize().x, 30.0f);

    auto* withPreset = child<TextSceneNode>(1);
    ASSERT_NE(withPreset, nullptr);
    EXPECT_TRUE(withPreset->getUsePreset());
    EXPECT_EQ(withPreset->getHAlign(), 1) << "the preset, not the key";
    EXPECT_EQ(withPreset->getVAlign(), 2);
}

TEST_F(SceneXmlKindsTest, CamerasReadTheirParallaxSwitchesPivotAndActivationFrames)
{
    // The first three cameras build on each other: none has no parallax switch, lower adds
    // "parallaxEnable", and both adds "ParallaxEnabled" with the opposite value.
    SceneObject none = object("MovieCamera", "none");
    none.parameters = withoutAttribute(none.parameters, "ParallaxEnabled");
    SceneObject lower = none;
    lower.name = "lower";
    lower.parameters = withAttribute(lower.parameters, "parallaxEnable", "1");
    SceneObject both = lower;
    both.name = "both";
    both.parameters = withAttribute(both.parameters, "ParallaxEnabled", "0");
    SceneObject keyed = object("MovieCamera", "keyed");
    // "PivotPointY" gets 99 as a decoy next to "PivotPoint.y", so reading the wrong spelling gives
    // a number that stands out.
    both.parameters = withAttribute(both.parameters, "PivotPoint.y", "7");
    both.parameters = withAttribute(both.parameters, "PivotPointY", "99");
    both.parameters = withAttribute(both.parameters, "PivotPointX", "3");
    keyed.parameters = withAttribute(keyed.parameters, "parallaxCoef", "1.5");
    keyed.frames = {{0, {{"X", "10"}, {"scaleX", "1"}, {"scaleY", "1"}}},
                    {48, {{"X", "20"}, {"scaleX", "1"}, {"scaleY", "1"}}}};
    // Given out of order and with frame 60, which has no key. The camera must end up with the
    // sorted frames that do have one.
    keyed.activationFrames = {48, 60, 0};
    ASSERT_NE(load({none, lower, both, keyed}), nullptr);

    // "ParallaxEnabled" wins where both names are present: the third camera has it at 0 and
    // "parallaxEnable" at 1, and its parallax is off. With neither name the parallax is off as
    // well.
    for (const auto& [index, parallax] : std::vector<std::pair<int, bool>>{{0, false}, {1, true}, {2, false}}) {
        auto* camera = child<MovieCamera>(index);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->getType(), 5);
        EXPECT_EQ(camera->getParallax(), parallax) << camera->getName();
    }
    EXPECT_EQ(child<MovieCamera>(2)->getPivotPoint().x, 3.0f);
    EXPECT_EQ(child<MovieCamera>(2)->getPivotPoint().y, 7.0f) << "the camera reads \"PivotPoint.y\"";
    auto* camera = child<MovieCamera>(3);
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->getParallaxCoefficient(), 1.5f);
    EXPECT_EQ(camera->getKeyFramesCount(), 2);
    EXPECT_EQ(camera->getActivationFrames(), (std::vector<int>{0, 48})) << "60 has no key";
    // The load ends with an update at time 0, so the camera already stands at its first key, x =
    // 10, not at the 20 of frame 48.
    EXPECT_EQ(camera->getPosition().x, 10.0f);
}

TEST_F(SceneXmlKindsTest, SoundObjectsSpellTheirRotationAndPivotTheirOwnWay)
{
    SceneObject still = object("Sound", "still", "missing_sound");
    // Where two spellings compete, the one a sound must ignore carries 99. The sound file does not
    // exist either, so the object has to load without it.
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"Angle", "30"}, {"angle", "99"}, {"PivotPointX", "4"}, {"PivotPoint.y", "5"}, {"PivotPointY", "99"},
             {"Playing", "1"}, {"Volume", "0.5"}, {"fading", "1"}, {"priority", "2"}, {"SoundGroup", "3"},
             {"X", "8"}, {"scaleX", "4"}, {"A", "0.2"}})
        still.parameters = withAttribute(still.parameters, name, value);
    SceneObject keyed = object("Sound", "keyed", "missing_sound");
    // The first key sets "playSound" to 0 and "play" to 1, so reading the wrong name would turn up
    // as a 1.
    keyed.frames = {{0, {{"playSound", "0"}, {"play", "1"}, {"Volume", "0.25"}}},
                    {12, {{"playSound", "1"}, {"Volume", "1"}}}};
    ASSERT_NE(load({still, keyed}), nullptr);

    auto* sound = child<SoundSceneNode>(0);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->getType(), 3);
    EXPECT_EQ(sound->getRotation(), 30.0f) << "\"Angle\", not \"angle\"";
    EXPECT_EQ(sound->getPivotPoint().x, 4.0f);
    EXPECT_EQ(sound->getPivotPoint().y, 5.0f) << "\"PivotPoint.y\"";
    EXPECT_EQ(sound->getPlay(), 1);
    EXPECT_FLOAT_EQ(sound->getVolume(), 0.5f);
    EXPECT_TRUE(sound->getFading());
    EXPECT_EQ(sound->getPriority(), 2);
    EXPECT_EQ(sound->getGroup(), 3);
    // The name is kept even though no such sound can be found, unlike a text node, which drops the
    // name of a missing font.
    EXPECT_EQ(sound->getFileName(), "missing_sound");
    EXPECT_EQ(sound->getPosition().x, 8.0f);
    // The object asks for scaleX 4, which must have no effect.
    EXPECT_EQ(sound->getScaleX(), 1.0f) << "a sound reads no scale";
    // The alpha 0.2 becomes a byte: 0.2 * 255 = 51.
    EXPECT_EQ(sound->getColor().getAlphaByte(), 51);
    EXPECT_TRUE(sound->isVisible());

    auto* withKeys = child<SoundSceneNode>(1);
    ASSERT_NE(withKeys, nullptr);
    AE::SceneNodeAnimation& a = *withKeys->getAnimation();
    ASSERT_EQ(a.getKeyFramesCount(), 2);
    EXPECT_EQ(a.getValue<int>("play", 0), 0) << "keys read \"playSound\"";
    EXPECT_EQ(a.getValue<int>("play", 1), 1);
    EXPECT_FLOAT_EQ(a.getValue<float>("volume", 0), 0.25f);
    // The frames give no scale, yet the track holds 1 and not the 0 that absent text values read
    // as.
    EXPECT_EQ(a.getValue<float>("scaleX", 1), 1.0f);
}

} // namespace
