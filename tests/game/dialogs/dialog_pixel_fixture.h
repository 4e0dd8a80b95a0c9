#pragma once
// The dialogs on the OpenGL layer: the GL pixel fixture with the services a
// dialog needs (timers, sprite and font managers, commands, the UI manager,
// the dialog manager, the state manager, texts, the store and the game's
// properties) over a field fixture without a field, and frames stepped as
// the application runs them.
#include "dialogs/dialog_window_manager.h"
#include "fast_sprite.h"
#include "game_properties.h"
#include "game_state_manager.h"
#include "lex_binder.h"
#include "store/store.h"
#include "support/field_fixture.h"
#include "support/gl_render_fixture.h"
#include "support/scene_writer.h"
#include "timer_manager.h"
#include "tutorial/tutorial_manager.h"
#include "ui/text_manager.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace ZKTest {

class DialogPixelTest : public GLRenderTest
{
protected:
    DialogPixelTest() : f(bareServices()) {}

    void SetUp() override
    {
        GLRenderTest::SetUp();
        FieldFixture::setTicks(ticks);
        timers = std::make_unique<ZK::TimerManager>();
        fastSprites = std::make_unique<ZK::SpriteManager<ZK::FastSprite>>();
        fonts = std::make_unique<ZK::UIFontManager>();
        commands = std::make_unique<ZK::LexBindedFunctionManager>();
        ui = std::make_unique<ZK::UIManager>();
        dialogs = std::make_unique<DialogWindowManager>();
        states = std::make_unique<GameStateManager>();
        texts = std::make_unique<ZK::TextManager>();
        store = std::make_unique<Store>();
        properties = std::make_unique<GameProperties>();
    }
    // A test's own dialogs go before this runs.
    void TearDown() override
    {
        properties.reset();
        store.reset();
        texts.reset();
        TutorialManager::destroyInstance();
        states.reset();
        dialogs.reset();
        ui.reset();
        commands.reset();
        fonts.reset();
        fastSprites.reset();
        timers.reset();
        GLRenderTest::TearDown();
    }

    // One frame as the application runs it: the clock, the UI manager (which
    // plays the dialogs' scenes), then the dialogs.
    void step()
    {
        ticks += 50;
        FieldFixture::setTicks(ticks);
        timers->update();
        ui->update();
        dialogs->update(timers->getFrameTime());
    }
    template <class Done>
    void stepUntil(Done done)
    {
        for (int i = 0; i < 100 && !done(); ++i)
            step();
        ASSERT_TRUE(done());
        // One frame more: the nodes take the colours of the animation's end.
        step();
    }

    // A dialog's part at the design origin in both orientations.
    static DialogPart at0(SceneObject look) { return {std::move(look), "", ""}; }
    // An object of `type` at (x, y), keyed there at frame 0.
    static SceneObject objectAt(const std::string& type, const std::string& name, float x, float y)
    {
        SceneObject o;
        o.type = type;
        o.name = name;
        o.parameters = visibleParameters(x, y);
        o.frames = {{0, o.parameters}};
        return o;
    }
    // A sprite of the table `table` at (x, y).
    static SceneObject spriteAt(const std::string& name, const std::string& table, const std::string& sprite, float x,
                                float y)
    {
        SceneObject o = objectAt("Sprite", name, x, y);
        o.filename = table;
        o.tablename = sprite;
        return o;
    }

    FieldFixture f;
    int64_t ticks = 1000;
    std::unique_ptr<ZK::TimerManager> timers;
    std::unique_ptr<ZK::SpriteManager<ZK::FastSprite>> fastSprites;
    std::unique_ptr<ZK::UIFontManager> fonts;
    std::unique_ptr<ZK::LexBindedFunctionManager> commands;
    std::unique_ptr<ZK::UIManager> ui;
    std::unique_ptr<DialogWindowManager> dialogs;
    std::unique_ptr<GameStateManager> states;
    std::unique_ptr<ZK::TextManager> texts;
    std::unique_ptr<Store> store;
    std::unique_ptr<GameProperties> properties;

private:
    static FieldFixture::Options bareServices()
    {
        FieldFixture::Options options;
        options.buildField = false;
        return options;
    }
};

} // namespace ZKTest
