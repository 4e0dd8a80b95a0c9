// A dialog on the OpenGL layer over a state's scene: it covers the scene
// once its "show" has ended, uncovers it once its "hide" has ended, and
// after a rotation its button stands at its portrait anchor.
#include "dialogs/dialog_window.h"

#include "animationeditor/scenenode.h"
#include "dialogs/dialog_window_manager.h"
#include "game_state_manager.h"
#include "lex_binder.h"
#include "support/field_fixture.h"
#include "support/gl_render_fixture.h"
#include "support/level_fixture.h"
#include "support/scene_writer.h"
#include "timer_manager.h"
#include "tutorial/tutorial_manager.h"
#include "ui/ui_manager.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace {

using ZKTest::FieldFixture;
using ZKTest::Rgb;
using ZKTest::SceneObject;

constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
// Scene colours blend in bytes: a faded-in dialog ends a few steps short of
// full opacity, and its colours a few steps short of full.
constexpr int kFaded = 16;

// A texture sprite of `texture` scaled by `scale`, its key the same.
SceneObject square(const std::string& name, const std::string& texture, float scale)
{
    return ZKTest::scaledTextureSprite(name, texture, 0.0f, 0.0f, scale);
}

class Dialog : public DialogWindow
{
public:
    Dialog() : DialogWindow("pixel_dialog_ui", "PixelDialog", "gui") {}
};

class DialogWindowPixelTest : public ZKTest::GLRenderTest
{
protected:
    void SetUp() override
    {
        GLRenderTest::SetUp();
        auto plain = [](std::array<unsigned char, 4> c) { return [c](int, int) { return c; }; };
        image("blue", 64, 48, plain({0, 0, 255, 255}));
        image("red", 16, 16, plain({255, 0, 0, 255}));
        image("green", 8, 8, plain({0, 255, 0, 255}));

        // The state's scene fills the design area; the dialog's 32 x 32 panel
        // lies in its middle, its 8 x 8 button at the top left in landscape
        // and the bottom right in portrait.
        f.addFile("pixel_state_xml", "scenes/state.xml", ZKTest::writeScene({square("back", "blue", 1.0f)}));
        ZKTest::DialogScene scene;
        scene.panel = {square("panel", "red", 2.0f), "ch--16cv--16", "ch--16cv--16"};
        scene.buttons = {{square("btnClose", "green", 1.0f), "l-4t-4", "r-12b-12"}};
        f.addFile("pixel_dialog_scene_xml", "scenes/pixel_dialog.xml", ZKTest::dialogSceneXml(scene));
        f.addFile("pixel_dialog_ui", "ui/pixel_dialog.lua",
                  ZKTest::dialogLayoutLua("PixelDialog", "pixel_dialog_scene_xml", scene));

        commands = std::make_unique<ZK::LexBindedFunctionManager>();
        ui = std::make_unique<ZK::UIManager>();
        states = std::make_unique<GameStateManager>();
        dialogs = std::make_unique<ZKTest::DialogsForTests>();
        FieldFixture::setTicks(ticks);
        timers = std::make_unique<ZK::TimerManager>();
        stateScene.reset(AE::ISceneNode::loadScene("pixel_state_xml"));
        ASSERT_NE(stateScene, nullptr);
        stateScene->update(0.0f);
    }
    void TearDown() override
    {
        stateScene.reset();
        timers.reset();
        dialogs.reset();
        states.reset();
        TutorialManager::destroyInstance();
        ui.reset();
        commands.reset();
        GLRenderTest::TearDown();
    }

    // One frame of 25 ms: the UI manager and the dialogs advance, then the
    // state's scene and the UI are drawn.
    void step()
    {
        ticks += 25;
        FieldFixture::setTicks(ticks);
        timers->update();
        ui->update();
        dialogs->update(timers->getFrameTime());
        frame([&] {
            stateScene->renderTree();
            ui->render();
        });
    }
    bool stepUntil(const Dialog& dialog, int state)
    {
        for (int i = 0; i < 200 && dialog.getState() != state; ++i)
            step();
        return dialog.getState() == state;
    }

    FieldFixture f;
    int64_t ticks = 1000;
    std::unique_ptr<ZK::LexBindedFunctionManager> commands;
    std::unique_ptr<ZK::UIManager> ui;
    std::unique_ptr<GameStateManager> states;
    std::unique_ptr<ZKTest::DialogsForTests> dialogs;
    std::unique_ptr<ZK::TimerManager> timers;
    std::unique_ptr<AE::ISceneNode> stateScene;
};

TEST_F(DialogWindowPixelTest, TheDialogCoversTheSceneFromTheEndOfShowToTheEndOfHide)
{
    Dialog dialog;
    step();
    expectNear(ws(32, 24), kBlue, 8, "a hidden dialog draws nothing");

    dialog.show(true);
    step();
    step();
    const Rgb fading = ws(32, 24);
    EXPECT_GT(fading.b, 16) << "the scene still shows through while the dialog fades in";
    EXPECT_GT(fading.r, 16) << "the dialog is already there while it fades in";
    ASSERT_TRUE(stepUntil(dialog, DialogWindow::kShown));
    step();
    expectNear(ws(32, 24), kRed, kFaded, "the shown dialog's panel");
    expectNear(ws(8, 8), kGreen, kFaded, "its button at the landscape anchor");
    expectNear(ws(2, 24), kBlue, 8, "the scene beside the panel");

    dialog.hide();
    ASSERT_TRUE(stepUntil(dialog, DialogWindow::kHidden));
    step();
    expectNear(ws(32, 24), kBlue, 8, "the closed dialog uncovers the scene");
    expectNear(ws(8, 8), kBlue, 8, "and its button is gone");
}

TEST_F(DialogWindowPixelTest, AfterARotationTheButtonStandsAtItsPortraitAnchor)
{
    Dialog dialog;
    dialog.show(true);
    ASSERT_TRUE(stepUntil(dialog, DialogWindow::kShown));
    states->setOrientation(1);
    dialogs->updateLayout();
    step();
    expectNear(ws(56, 40), kGreen, kFaded, "the button at the portrait anchor (right 12, bottom 12)");
    expectNear(ws(8, 8), kBlue, 8, "nothing left at the landscape anchor");
    expectNear(ws(32, 24), kRed, kFaded, "the panel stays in the middle");

    states->setOrientation(0);
    dialogs->updateLayout();
    step();
    expectNear(ws(8, 8), kGreen, kFaded, "back at the landscape anchor");
}

} // namespace
