// Labels, sprite, particle and scene widgets: their draws on the recording
// device, their layout keys and the references they hold.
#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "engine/sprite_fixture.h"
#include "lex_binder.h"
#include "object_factory.h"
#include "particle_emitter.h"
#include "particle_fx.h"
#include "particle_system.h"
#include "support/fatal_answer.h"
#include "support/scene_writer.h"
#include "ui/text_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui/ui_particle_fx.h"
#include "ui/ui_scene_node.h"
#include "ui/ui_sprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ZK::Color;
using ZK::UILabel;
using ZK::UISceneNode;
using ZK::UISprite;
using ZK::UIWidget;
using ZK::Vector2;
using ZKTest::SceneObject;

// 10 x 20 glyphs of 'a' and 'b' (and the space that sets the line height).
const char* const kFont = "Image = \"glyphs\"\nCharList = { {32, 0, 0, 10, 20}, {97, 10, 0, 10, 20}, "
                          "{98, 20, 0, 10, 20} }\n";

// A looped point emitter that lives for ever.
const char* const kEffect = R"(<root><ParticleFX>
<mParticleEmitters sz="1">
 <e0 class_name="ParticlePointEmitter">
  <mMaxParticlesCount v="8"/>
  <mEmitRate><mValues sz="1"><e0 sz="1"><e0><time v="0"/><value v="10"/></e0></e0></mValues><mLinesCount v="1"/></mEmitRate>
  <mInitialLifeTime><mValues sz="1"><e0 sz="1"><e0><time v="0"/><value v="5"/></e0></e0></mValues><mLinesCount v="1"/></mInitialLifeTime>
  <mEmitterLifeTime v="-1"/><mLooped v="1"/>
 </e0>
</mParticleEmitters>
</ParticleFX></root>)";

// Shared setting for the widget tests below. Labels, sprites, particle and scene widgets reach the
// managers made here without being handed them, so a manager must exist before a test builds its
// first widget, even one built by hand on the stack.
class UIWidgetKindsTest : public SpriteFixture
{
protected:
    void SetUp() override
    {
        // The base goes first: textures, scripts, the file system and the sprite manager used
        // below and in the tests come from it.
        SpriteFixture::SetUp();
        factory = std::make_unique<ZK::ObjectFactory>();
        particles = std::make_unique<ZK::ParticleSystem>();
        fonts = std::make_unique<ZK::UIFontManager>();
        texts = std::make_unique<ZK::TextManager>();
        commands = std::make_unique<ZK::LexBindedFunctionManager>();
        manager = std::make_unique<ZK::UIManager>();
        // An extra reference held by the fixture, so a texture's count cannot drop to zero when a
        // font or sprite gives its own back in the middle of a test.
        texture("glyphs", 64, 64)->addRef();
        texture("tile", 16, 8)->addRef();
        // Both fonts have the same glyphs, so the tests tell them apart by pointer and by the font
        // count, not by what is drawn. A label that names no font gets "system_font_fnt".
        addScript("system_font_fnt", kFont);
        addScript("small_fnt", kFont);
        // The horizontal and vertical values in "Big" differ from each other, so a mix-up of
        // halign with valign or of xcoeff with ycoeff shows up in the label tests.
        addScript("presets", "Big = { font = \"small_fnt\", halign = 2, valign = 1, wordWrap = 1, xcoeff = 0.5,"
                             " ycoeff = 0.25, color = {1, 2, 3, 4} }\n"
                             "Plain = { }\n");
        addScript("tiles", "Tile = { Image0 = \"tile\" }\n");
        // The one text key there is; any other key, "hello" in small letters included, counts as
        // missing.
        texts->setText("HELLO", u"hello");
    }
    void TearDown() override
    {
        // Reverse order of creation. Widgets hold fonts, sprites and effects that go back to their
        // managers, so the UI manager has to go before the managers that take them back.
        manager.reset();
        commands.reset();
        texts.reset();
        fonts.reset();
        particles.reset();
        factory.reset();
        SpriteFixture::TearDown();
    }

    // Tests cast the result with dynamic_cast and then assert it is not null, which catches a
    // failed load and a widget of the wrong class alike. Loaded widgets belong to the manager:
    // give them to unloadUI or leave them, but do not delete them.
    UIWidget* load(const std::string& script, const std::string& table)
    {
        return manager->loadUI(script, table, nullptr, "default");
    }
    // The file is written with its extension but registered under the bare id, because layouts
    // refer to it by id alone, as in filename = "sparks_fx".
    void addFile(const std::string& id, const std::string& text, const std::string& ext)
    {
        root.write(id + ext, text);
        fileSystem->setFileLocation(id, "/" + id + ext, "default");
    }
    // A scene resource: a group "panel" at (5, 6) holding a 16 x 8 sprite
    // "icon", with a marker per name on the scene's root that plays the panel.
    void scene(const std::string& id, const std::vector<std::string>& markers)
    {
        // The single key frame repeats the panel's own parameters, so there is no second pose to
        // move to and the panel stays at (5, 6) while a marker plays.
        SceneObject panel;
        panel.name = "panel";
        panel.parameters = ZKTest::visibleParameters(5, 6);
        panel.frames = {{0, panel.parameters}};
        panel.children.push_back(ZKTest::textureSpriteObject("icon", "tile", 0, 0));
        std::string text;
        // Names go into the XML as they are, so they must not hold quotes or angle brackets. An
        // empty list gives a scene without markers.
        for (const std::string& name : markers)
            text += "<m name=\"" + name + "\"><playList name=\"panel\" from=\"0\" to=\"5\"/></m>";
        addFile(id, ZKTest::writeScene({panel}, text), ".xml");
    }

    std::unique_ptr<ZK::ObjectFactory> factory;
    std::unique_ptr<ZK::ParticleSystem> particles;
    std::unique_ptr<ZK::UIFontManager> fonts;
    std::unique_ptr<ZK::TextManager> texts;
    std::unique_ptr<ZK::LexBindedFunctionManager> commands;
    std::unique_ptr<ZK::UIManager> manager;
};

// ---- Labels ----

TEST_F(UIWidgetKindsTest, LabelTextsAreKeysOrWidenedBytes)
{
    struct Case
    {
        const char* text;
        std::u16string shown;
    };
    // A text is a key only if '#' comes first and something follows it: "#" alone and "ab#" are
    // shown as they stand. An unknown key shows "!ERROR!", and case matters. Other texts are
    // widened byte by byte without sign extension: the byte 0xFF must become U+00FF, not U+FFFF.
    const Case cases[] = {
        {"#", u"#"},
        {"#HELLO", u"hello"},
        {"#MISSING", u"!ERROR!"},
        {"#hello", u"!ERROR!"},
        {"ab#", u"ab#"},
        {"", u""},
        {"caf\xE9", u"caf\u00E9"},
        {"\xFF\x80", u"\u00FF\u0080"},
    };
    UILabel label("label", nullptr);
    for (const Case& c : cases) {
        label.setText(c.text);
        EXPECT_EQ(label.getWideText(), c.shown) << c.text;
    }
    // Wide text bypasses the key lookup and the widening. This character takes two char16_t units,
    // and both must come back.
    label.setWideText(u"\U0001F600");
    EXPECT_EQ(label.getWideText(), u"\U0001F600");
    EXPECT_EQ(label.processMessage(1), 0);
    EXPECT_EQ(label.getType(), 3);
}

TEST_F(UIWidgetKindsTest, LabelDrawsInItsTextColourFadedByTheTransparencyAtItsPlace)
{
    // The parent owns the label once it is added and deletes it at the end of the test, hence the
    // plain new. The places add up: (5, 4) + (10, 20) puts the text at (15, 24).
    UIWidget parent("parent", nullptr);
    parent.setPosition(Vector2(5, 4));
    auto* label = new UILabel("label", &parent);
    parent.addChild(label);
    label->setPosition(Vector2(10, 20));
    label->setSize(Vector2(40, 20));
    label->setFont(fonts->getFont("small_fnt"));
    label->setTextColor(Color(10, 20, 30, 200));
    label->setColor(Color(0, 0, 0, 0)); // plays no part
    label->setTransparency(0.5f);
    label->setText("ab");

    const auto vertices = queued([&] { label->draw(); });
    // Four vertices a glyph, so vertex 4 is the first of the "b". It starts one glyph width after
    // the "a", at 15 + 10 = 25, plus a gap that grows with the x coefficient.
    ASSERT_EQ(vertices.size(), 8u);
    EXPECT_FLOAT_EQ(vertices[0].x, 15.0f);
    EXPECT_FLOAT_EQ(vertices[0].y, 24.0f);
    EXPECT_FLOAT_EQ(vertices[4].x, 25.0f + 5.0f * label->getXCoeff()) << "the second glyph follows";
    // Only the alpha is scaled: 200 x 0.5 = 100. The label sets the faded colour on the font
    // itself and it is still there after the draw, so labels that share a font each have to set
    // their own before drawing.
    EXPECT_EQ(label->getFont()->getColor(), Color(10, 20, 30, 100));
    EXPECT_EQ(vertices[0].argb, Color(10, 20, 30, 100).getValue());

    // Centred in its area; clipped by its content rect.
    label->setHAlign(1);
    // The clip is in screen coordinates, not the label's. The 20 wide text is centred in the 40
    // wide box, so it starts at 25 and the "b" would cover 35 to 45; its right edge, vertex 6, is
    // cut to 40.
    label->setContentRect(ZK::Rect(0, 0, 40, 48));
    const auto centred = queued([&] { label->draw(); });
    ASSERT_EQ(centred.size(), 8u);
    EXPECT_FLOAT_EQ(centred[0].x, 15.0f + (40.0f - 20.0f) / 2.0f);
    EXPECT_FLOAT_EQ(centred[6].x, 40.0f) << "the second glyph is cut at the clip";

    // Nothing without a text or a font.
    label->setText("");
    // First a font without a text, then a text without a font, so each condition is tested on its
    // own.
    EXPECT_TRUE(queued([&] { label->draw(); }).empty());
    label->setText("a");
    label->setFont(nullptr);
    EXPECT_TRUE(queued([&] { label->draw(); }).empty());
}

TEST_F(UIWidgetKindsTest, LabelLayoutKeys)
{
    // Between them the labels cover the sources of a value: "plain" shows the defaults, "preset"
    // takes its looks from a preset alone, "keys" from its own table, and "sized" copies a size
    // from another widget.
    addScript("labels_ui", R"(
        Screen = { id = "screen", class = "UIWidget", childs = {
          { id = "box", class = "UIWidget", position = {1, 1}, childs = {
              { id = "inner", class = "UIWidget", position = {0, 0} } } },
          { id = "plain", class = "UILabel", text = "#HELLO" },
          { id = "preset", class = "UILabel", fontPreset = "presets:Big", text = "ab", size = {30, 40} },
          { id = "keys", class = "UILabel", fontPreset = "presets", halign = 1, valign = 2, wordWrap = 1,
            xcoeff = 2, ycoeff = 3, pixelPrecision = 0, color = {9, 8, 7, 6}, sizeof = "missing", size = {4, 5} },
          { id = "sized", class = "UILabel", sizeof = "box" },
        } }
    )");
    UIWidget* screen = load("labels_ui", "Screen");
    auto* box = screen->findChild("box");
    // Set only after loading, so that the "sized" label further down tells whether sizeof copies a
    // size once or goes on following the box.
    box->setSize(Vector2(12, 14));

    auto* plain = dynamic_cast<UILabel*>(screen->findChild("plain"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getParent(), screen);
    EXPECT_EQ(plain->getWideText(), u"hello");
    EXPECT_EQ(plain->getFont(), fonts->getFont("system_font_fnt"));
    // getFont took a reference for the comparison; it has to be given back or the font would
    // outlive the labels that use it.
    fonts->releaseFont(plain->getFont());
    EXPECT_EQ(plain->getTextColor(), Color()) << "no colour: the text is clear";
    EXPECT_TRUE(plain->getPixelPrecision());

    // This table has no alignment, wrapping, coefficient or colour keys, so the values checked
    // here can come only from "Big".
    auto* preset = dynamic_cast<UILabel*>(screen->findChild("preset"));
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->getFont(), fonts->getFont("small_fnt"));
    fonts->releaseFont(preset->getFont());
    EXPECT_EQ(preset->getHAlign(), 2);
    EXPECT_EQ(preset->getVAlign(), 1);
    EXPECT_TRUE(preset->getWordWrap());
    EXPECT_FLOAT_EQ(preset->getXCoeff(), 0.5f);
    EXPECT_FLOAT_EQ(preset->getYCoeff(), 0.25f);
    EXPECT_EQ(preset->getTextColor(), Color(1, 2, 3, 4));
    EXPECT_EQ(preset->getSize(), Vector2(30, 40));

    // Alignments 1 and 2 are the preset's values swapped, and pixelPrecision = 0 is the opposite
    // of the default seen on "plain", so neither a preset nor a default could pass for the label's
    // own keys.
    auto* keys = dynamic_cast<UILabel*>(screen->findChild("keys"));
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->getFont(), plain->getFont()) << "a preset without a colon is not read";
    EXPECT_EQ(keys->getHAlign(), 1);
    EXPECT_EQ(keys->getVAlign(), 2);
    EXPECT_TRUE(keys->getWordWrap());
    EXPECT_FLOAT_EQ(keys->getXCoeff(), 2.0f);
    EXPECT_FLOAT_EQ(keys->getYCoeff(), 3.0f);
    EXPECT_FALSE(keys->getPixelPrecision());
    EXPECT_EQ(keys->getTextColor(), Color(9, 8, 7, 6));
    EXPECT_EQ(keys->getSize(), Vector2(4, 5)) << "a missing sizeof leaves the size";

    // "sizeof" was read before the box got its size: (0, 0) then.
    auto* sized = dynamic_cast<UILabel*>(screen->findChild("sized"));
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->getSize(), Vector2(0, 0));
}

TEST_F(UIWidgetKindsTest, ALabelGivesBackEveryFontItStopsUsing)
{
    // getFontCount counts fonts, not references, so a reference that is not given back shows as a
    // font that stays after its last label. "Twice" is built from the table of "FontOnly" first
    // and then reads its own keys over it, which replaces a font that is already set.
    addScript("fonts_ui", R"(
        PresetThenFont = { id = "a", class = "UILabel", fontPreset = "presets:Big", font = "system_font_fnt" }
        FontOnly = { id = "b", class = "UILabel", font = "small_fnt" }
        Twice = { id = "c", class = "UILabel", instance = "#fonts_ui:FontOnly", font = "system_font_fnt" }
    )");
    UIWidget* a = load("fonts_ui", "PresetThenFont");
    EXPECT_EQ(fonts->getFontCount(), 1u) << "the preset's font went when the font key replaced it";
    manager->unloadUI(a);
    EXPECT_EQ(fonts->getFontCount(), 0u);

    UIWidget* c = load("fonts_ui", "Twice");
    EXPECT_EQ(c->getName(), "c");
    EXPECT_EQ(static_cast<UILabel*>(c)->getFont(), fonts->getFont("system_font_fnt"));
    fonts->releaseFont(static_cast<UILabel*>(c)->getFont());
    EXPECT_EQ(fonts->getFontCount(), 1u) << "the instance's font went when this table's replaced it";

    // A preset over a font: the label keeps its own reference, the preset its own.
    ZK::FontPreset preset;
    // Loading the preset, which returns 0 on success, leaves it holding one reference to
    // "small_fnt".
    ASSERT_EQ(fonts->loadFontPreset("presets", "Big", &preset), 0);
    static_cast<UILabel*>(c)->setFontPreset(preset);
    // Drops the preset's reference only. The label took its own in setFontPreset and let go of the
    // system font there, so one font is left. Comparing with preset.font below is still sound
    // because the label keeps that font alive.
    fonts->releaseFont(preset.font);
    EXPECT_EQ(fonts->getFontCount(), 1u);
    EXPECT_EQ(static_cast<UILabel*>(c)->getFont(), preset.font);
    manager->unloadUI(c);
    EXPECT_EQ(fonts->getFontCount(), 0u);
}

// ---- Sprite widgets ----

TEST_F(UIWidgetKindsTest, SpriteTintIsAppliedOnceEachFrameAndTheSpriteKeepsItsOwnLooks)
{
    // The sprite gets a place and colour of its own, to show that they are combined with the
    // widget's in a draw and are unchanged after it.
    ZK::FastSprite* sprite = fastSprites->create("tiles", "Tile", "default");
    sprite->setPosition(Vector2(2, 3));
    sprite->setColor(Color(200, 100, 255, 255));
    UIWidget parent("parent", nullptr);
    parent.setPosition(Vector2(10, 10));
    // The last argument makes the widget the owner of the sprite, which the end of this test
    // relies on.
    auto* widget = new UISprite("sprite", sprite, &parent, true);
    parent.addChild(widget);
    EXPECT_EQ(widget->getSize(), Vector2(16, 8));
    widget->setPosition(Vector2(1, 1));
    widget->setColor(Color(128, 128, 128, 255));
    widget->setTransparency(0.5f);
    widget->setScale(Vector2(2, 1));
    EXPECT_EQ(widget->getSize(), Vector2(32, 8));

    // Drawn twice because the tint is multiplied into the sprite's colour. If that colour were not
    // put back after a draw, red would go from 200 to 100 in the first frame and to 50 in the
    // second.
    const auto first = queued([&] { widget->draw(); });
    const auto second = queued([&] { widget->draw(); });
    ASSERT_EQ(first.size(), 4u);
    ASSERT_EQ(second.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(first[i].argb, second[i].argb) << "the same tint in the second frame";
        EXPECT_FLOAT_EQ(first[i].x, second[i].x);
    }
    // 200 x 128/255 etc.; alpha 255 x 0.5: the sprite's own alpha does not count.
    const Color drawn = Color::fromValue(first[0].argb);
    EXPECT_EQ(drawn.getRed(), 100);
    EXPECT_EQ(drawn.getGreen(), 50);
    EXPECT_EQ(drawn.getBlue(), 128);
    EXPECT_EQ(drawn.getAlphaByte(), 127);
    // Parent, widget and sprite places add up: 10 + 1 + 2 = 13 and 10 + 1 + 3 = 14. The widget's
    // scale of 2 stretches the 16 pixel tile to 32 but does not touch the sprite's own offset.
    EXPECT_FLOAT_EQ(first[0].x, 13.0f);
    EXPECT_FLOAT_EQ(first[0].y, 14.0f);
    EXPECT_FLOAT_EQ(first[2].x, 13.0f + 32.0f) << "drawn at the widget's scale";
    EXPECT_EQ(sprite->getColor(), Color(200, 100, 255, 255));
    EXPECT_EQ(sprite->getPosition(), Vector2(2, 3));
    EXPECT_FALSE(sprite->isClipEnabled());

    // The sprite would reach from 13 to 45, so the clip cuts its right edge to 20. Unlike colour
    // and position, the clip flag stays set on the sprite after the draw.
    widget->setContentRect(ZK::Rect(0, 0, 20, 48));
    const auto clipped = queued([&] { widget->draw(); });
    ASSERT_EQ(clipped.size(), 4u);
    EXPECT_TRUE(sprite->isClipEnabled());
    EXPECT_FLOAT_EQ(clipped[2].x, 20.0f);

    // The owned sprite goes back to the manager with the widget.
    const size_t count = fastSprites->getCount();
    // Taken out of the parent before the delete; otherwise the parent, which also deletes its
    // children, would delete it a second time.
    parent.removeChild(widget);
    delete widget;
    EXPECT_EQ(fastSprites->getCount(), count - 1);
}

TEST_F(UIWidgetKindsTest, SpriteLayoutKeysActOnTheSpriteAndAWidgetWithoutOneStillLoads)
{
    addScript("sprites_ui", R"(
        Keys = { id = "keys", class = "UISprite", imagename = "tiles", tablename = "Tile",
                 size = {20, 10}, color = {1, 2, 3, 4}, scale = {2, 3},
                 states = { { id = "big", propertyChanges = { { target = "keys", property = "scale", value = {4, 4} } } } } }
        Defaults = { id = "defaults", class = "UISprite", imagename = "tiles", tablename = "Tile" }
        Bare = { id = "bare", class = "UISprite", size = {7, 9}, color = {1, 2, 3, 4}, scale = {2, 2} }
        Empty = { id = "empty", class = "UISprite", imagename = "tiles" }
    )");
    auto* keys = dynamic_cast<UISprite*>(load("sprites_ui", "Keys"));
    ASSERT_NE(keys, nullptr);
    ASSERT_NE(keys->getSprite(), nullptr);
    EXPECT_EQ(keys->getSprite()->getSize(), Vector2(20, 10));
    EXPECT_EQ(keys->getSprite()->getScale(), Vector2(2, 3));
    EXPECT_EQ(keys->getSprite()->getColor(), Color(1, 2, 3, 4));
    ASSERT_NE(keys->getState("big"), nullptr) << "a scale change is kept on a sprite widget";
    keys->setStateImmediately("big");
    EXPECT_EQ(keys->getScale(), Vector2(4, 4));
    // The state's scale replaces the (2, 3) of the layout and is not multiplied with it: (20, 10)
    // x 4 = (80, 40).
    EXPECT_EQ(keys->getSize(), Vector2(80, 40));

    auto* defaults = dynamic_cast<UISprite*>(load("sprites_ui", "Defaults"));
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->getSize(), Vector2(16, 8));
    EXPECT_EQ(defaults->getScale(), Vector2(1, 1));
    EXPECT_EQ(defaults->getSprite()->getColor(), Color(255, 255, 255, 255));

    // "Bare" names no image and "Empty" an image without a table. Both still give a widget, only
    // with a null sprite, so callers of getSprite have to check for it.
    for (const char* table : {"Bare", "Empty"}) {
        auto* bare = dynamic_cast<UISprite*>(load("sprites_ui", table));
        ASSERT_NE(bare, nullptr) << table;
        EXPECT_EQ(bare->getSprite(), nullptr) << table;
        // Fully opaque, so that an empty draw can only be due to the missing sprite.
        bare->setTransparency(1.0f);
        EXPECT_TRUE(queued([&] { bare->draw(); }).empty()) << table;
    }
    auto* bare = static_cast<UISprite*>(manager->findWidget("bare"));
    // Without a sprite the widget keeps the size and scale itself: (7, 9) x 2 = (14, 18).
    EXPECT_EQ(bare->getSize(), Vector2(14, 18));
    EXPECT_EQ(manager->findWidget("empty")->getSize(), Vector2(0, 0));

    const size_t count = fastSprites->getCount();
    manager->unloadUI(keys);
    EXPECT_EQ(fastSprites->getCount(), count - 1);
}

// ---- Particle widgets ----

TEST_F(UIWidgetKindsTest, ParticleWidgetUpdatesWhileVisibleAndDrawsAboveOnePercent)
{
    addFile("sparks_fx", kEffect, ".xml");
    addScript("fx_ui", R"(
        Fx = { id = "fx", class = "UIParticleFX", filename = "sparks_fx", position = {7, 8} }
    )");
    auto* widget = dynamic_cast<ZK::UIParticleFX*>(load("fx_ui", "Fx"));
    ASSERT_NE(widget, nullptr);
    ZK::ParticleFX* effect = widget->getEffect();
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->mParticleEmitters.size(), 1u);
    ZK::ParticleEmitter* emitter = effect->mParticleEmitters[0];
    widget->setColor(Color(255, 255, 255, 128));

    // Three levels, since updating and drawing have different limits: at 0 neither happens, at
    // 0.01 the effect runs but is not drawn, at 0.5 both work. draw() is what moves the effect to
    // the widget's place, so mPosition tells whether a draw went through.
    widget->setTransparency(0.0f);
    widget->update(0.5f);
    widget->draw();
    EXPECT_EQ(emitter->mAliveCount, 0) << "a clear effect stands still";
    EXPECT_EQ(effect->mPosition, Vector2(0, 0));

    widget->setTransparency(0.01f);
    widget->update(0.5f);
    widget->draw();
    EXPECT_GT(emitter->mAliveCount, 0) << "it runs above 0";
    EXPECT_EQ(effect->mPosition, Vector2(0, 0)) << "but is not drawn at 0.01";

    widget->setTransparency(0.5f);
    widget->draw();
    EXPECT_EQ(effect->mPosition, Vector2(7, 8));
    // The emitter's alpha is the widget colour's alpha times its transparency, about 0.25 here.
    EXPECT_FLOAT_EQ(emitter->mAlpha, 128.0f / 255.0f * 0.5f);

    EXPECT_EQ(particles->getReleasedCount(), 0u);
    manager->unloadUI(widget);
    EXPECT_EQ(particles->getReleasedCount(), 1u) << "the effect went back to the particle system";
}

TEST_F(UIWidgetKindsTest, ParticleWidgetWithoutAFileNameIsFatal)
{
    addScript("fx_ui", "Fx = { id = \"fx\", class = \"UIParticleFX\" }\n");
    // The statement runs in a child process, so the exit does not end the test run. The cancel
    // answer is set inside it and before the load, and so holds for that child alone.
    EXPECT_EXIT(
        {
            ZKTest::answerFatalWithCancel();
            load("fx_ui", "Fx");
        },
        testing::ExitedWithCode(255), "Failed to read filename for UIParticleFX");
}

// ---- Scene widgets ----

TEST_F(UIWidgetKindsTest, SceneWidgetMarkersFollowItsStates)
{
    // Markers are tied to states by name: three match state ids of the widget and "unrelated"
    // matches none. The scene is registered in "default", and the package key in the table does
    // not keep it from loading.
    scene("panel_xml", {"onIdle", "onSelect", "onPress", "unrelated"});
    addScript("scene_ui", R"(
        Scene = { id = "scene", class = "UISceneNode", scene = "panel_xml", package = "elsewhere", scale = {2, 3},
          states = {
            { id = "onSelect", propertyChanges = { { target = "scene", property = "transparency", value = 1 } } },
            { id = "onPress", propertyChanges = { { target = "scene", property = "transparency", value = 1 } } },
            { id = "onIdle", propertyChanges = { { target = "scene", property = "transparency", value = 1 } } } } }
    )");
    auto* widget = dynamic_cast<UISceneNode*>(load("scene_ui", "Scene"));
    ASSERT_NE(widget, nullptr);
    AE::ISceneNode* node = widget->getNode();
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(widget->ownsNode());
    EXPECT_EQ(widget->getType(), 7);
    EXPECT_FLOAT_EQ(node->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 3.0f);
    const auto playing = [&](const char* name) { return node->findMarker(name)->isPlaying(); };

    // Started directly on the node, not through a state, so the widget has no reason to stop it
    // when its state changes.
    node->playMarker("unrelated", true);
    // Two states in a row: the second has to stop the marker that the first one started.
    widget->setState("onSelect");
    widget->setState("onPress");
    EXPECT_TRUE(playing("onPress"));
    EXPECT_FALSE(playing("onSelect"));
    EXPECT_FALSE(playing("onIdle"));
    EXPECT_TRUE(playing("unrelated")) << "markers of no state of the widget are left alone";

    // A state without a marker only stops the others.
    widget->setState("onHide");
    // "onHide" is neither a state in the table nor a marker of the scene, yet it becomes the
    // current state name and "onPress" stops.
    EXPECT_FALSE(playing("onPress"));
    EXPECT_EQ(widget->getCurrentStateName(), "onHide");
}

TEST_F(UIWidgetKindsTest, OwnedSceneFollowsTheWidgetANodeOfAnAncestorsSceneKeepsItsPlace)
{
    scene("panel_xml", {});
    // "@parent" is followed by a scene id and the path of a node in it, looked up in the scenes of
    // the widgets above. "part" finds its node past the plain widget in between. "lost" asks for a
    // node that is not there, "orphan" stands beside the owner instead of below it, and "missing"
    // names a scene that does not exist.
    addScript("scene_ui", R"(
        Scene = { id = "outer", class = "UIWidget", position = {3, 4}, childs = {
          { id = "owner", class = "UISceneNode", scene = "panel_xml", position = {10, 20}, childs = {
            { id = "plain", class = "UIWidget", childs = {
              { id = "part", class = "UISceneNode", scene = "@parentpanel_xml/panel" },
              { id = "lost", class = "UISceneNode", scene = "@parentpanel_xml/nothing" } } } } },
          { id = "orphan", class = "UISceneNode", scene = "@parentpanel_xml/panel" },
          { id = "missing", class = "UISceneNode", scene = "no_such_xml" } } }
    )");
    UIWidget* outer = load("scene_ui", "Scene");
    auto* owner = dynamic_cast<UISceneNode*>(outer->findChild("owner"));
    auto* part = dynamic_cast<UISceneNode*>(outer->findChild("part"));
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(part, nullptr);
    AE::ISceneNode* panel = owner->getNode()->findChild("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(part->getNode(), panel);
    EXPECT_FALSE(part->ownsNode());
    // A widget without a node stays in the tree with size (0, 0), and hit tests, updates and draws
    // have to cope with the null node.
    for (const char* name : {"lost", "orphan", "missing"}) {
        auto* widget = dynamic_cast<UISceneNode*>(outer->findChild(name));
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_EQ(widget->getNode(), nullptr) << name;
        EXPECT_EQ(widget->getSize(), Vector2(0, 0)) << name;
        EXPECT_FALSE(widget->hitTest(Vector2(0, 0))) << name;
        widget->update(0.1f);
        EXPECT_TRUE(queued([&] { widget->draw(); }).empty()) << name;
    }
    EXPECT_EQ(owner->getSize(), owner->getNode()->getBoundingSize());

    // The owned scene sits at its widget; its alpha is the widget's transparency.
    owner->setTransparency(0.5f);
    owner->setOffset(Vector2(1, 1));
    // update() is what carries place and alpha over to the node, here with no time passing. Place:
    // (3, 4) + (10, 20) + the offset (1, 1) = (14, 25). The panel lies (5, 6) further on, at (19,
    // 31). Alpha: 255 x 0.5, cut to 127.
    owner->update(0.0f);
    EXPECT_EQ(owner->getNode()->getPosition(), Vector2(14, 25));
    EXPECT_EQ(owner->getNode()->getColor(), Color(255, 255, 255, 127));
    EXPECT_FLOAT_EQ(panel->getWorldPosition().x, 19.0f);
    EXPECT_FLOAT_EQ(panel->getWorldPosition().y, 31.0f);

    // The part's node keeps its own position; its scene advances it.
    part->setOffset(Vector2(100, 0));
    part->update(0.1f);
    EXPECT_EQ(panel->getPosition(), Vector2(5, 6));

    // Only the owner draws: the part's node lies in its scene.
    const auto own = queued([&] { owner->draw(); });
    // One quad, the icon. If the part drew its node as well, the icon would appear twice.
    EXPECT_EQ(own.size(), 4u);
    EXPECT_TRUE(queued([&] { part->draw(); }).empty());

    // Hidden with the widget; deleting the part leaves the owner's scene whole.
    part->setVisible(false);
    // Hiding the part reaches into the owner's scene: the shared panel and the icon below it are
    // hidden too, and hit tests on it fail until it is shown again.
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(panel->findChild("icon")->isVisible());
    EXPECT_FALSE(part->hitTest(panel->getWorldPosition()));
    part->setVisible(true);
    // The part does not own its node, so unloading it must not delete the panel, which the owner's
    // scene still holds.
    manager->unloadUI(part);
    EXPECT_EQ(owner->getNode()->findChild("panel"), panel);
}

TEST_F(UIWidgetKindsTest, SceneWidgetHitsOnlyWhereItsNodeDoesInsideTheContentRect)
{
    scene("panel_xml", {});
    auto* node = AE::ISceneNode::loadScene("panel_xml");
    ASSERT_NE(node, nullptr);
    // The widget owns the node and deletes it at the end of the test, so the test must not delete
    // it itself.
    UISceneNode widget("scene", node, nullptr, true);
    widget.setPosition(Vector2(10, 10));
    // Moves the node to the widget's place; until then the scene would still be hit where it was
    // loaded.
    widget.update(0.0f);
    // The icon: 16 x 8 from the panel at (15, 16).
    const Vector2 inside(20, 20);
    // The icon covers x 15 to 31 and y 16 to 24, so (20, 20) is on it, while (12, 12) is past the
    // widget's corner at (10, 10) but short of the icon.
    EXPECT_EQ(widget.hitTest(inside), node->hitTest(20, 20, false));
    EXPECT_TRUE(widget.hitTest(inside));
    EXPECT_FALSE(widget.hitTest(Vector2(12, 12))) << "the widget's own rectangle plays no part";
    // The clip ends at x = 18: (20, 20) is still on the icon but outside the clip, while (16, 20)
    // is inside both.
    widget.setContentRect(ZK::Rect(0, 0, 18, 48));
    EXPECT_FALSE(widget.hitTest(inside));
    EXPECT_TRUE(widget.hitTest(Vector2(16, 20)));
}

} // namespace
