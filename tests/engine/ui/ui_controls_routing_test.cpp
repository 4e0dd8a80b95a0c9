// Text edits, scroll areas and progress bars fed by SDL events through the
// input manager and the UI manager's frame.
#include "engine/ui/ui_font_fixture.h"
#include "input_manager_sdl.h"
#include "support/sdl_events.h"
#include "ui/ui_function_list.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_scroll_area.h"
#include "ui/ui_text_edit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ZK::UIWidget;
using ZK::Vector2;

SDL_Event press(bool down, int x, int y)
{
    return ZKTest::mouseButton(down, SDL_BUTTON_LEFT, x, y);
}

// Counts its runs and whether the routing was over when it ran.
class Handler : public ZK::IFunction
{
public:
    Handler(int* runs, ZK::UIManager* manager) : mRuns(runs), mManager(manager) {}
    void call() override
    {
        ++*mRuns;
        // Run after the routing: the capture and the lock are free again.
        EXPECT_TRUE(mManager->getPendingEvents().empty());
    }

private:
    int* mRuns;
    ZK::UIManager* mManager;
};

// A shown top-level tree, a font and an input manager fed with events; each
// frame is the input sample and the UI manager's update.
class UIControlsRoutingTest : public ZKTest::UIFontTest
{
protected:
    void SetUp() override
    {
        UIFontTest::SetUp();
        input = std::make_unique<ZK::InputManager>(nullptr);
        input->initialize();
        manager = std::make_unique<ZK::UIManager>();
        top = new UIWidget("top", nullptr);
        manager->addTopLevelWidget(top);
        manager->onWidgetShown(top);
    }
    void TearDown() override
    {
        manager.reset();
        input.reset();
        UIFontTest::TearDown();
    }

    void frame(std::initializer_list<SDL_Event> events = {})
    {
        for (const SDL_Event& e : events)
            input->handleEvent(e);
        input->update();
        manager->update();
    }
    // A key pressed in one frame (with the text it types) and released in the next.
    void key(SDL_Scancode scancode, SDL_Keycode sym, const char* typed = nullptr)
    {
        if (typed != nullptr)
            frame({ZKTest::key(true, scancode, sym), ZKTest::textInput(typed)});
        else
            frame({ZKTest::key(true, scancode, sym)});
        frame({ZKTest::key(false, scancode, sym)});
    }
    ZK::UITextEdit* textEdit()
    {
        auto* edit = new ZK::UITextEdit("edit", top);
        top->addChild(edit);
        auto* caption = new ZK::UILabel("caption", edit);
        edit->addChild(caption);
        caption->setFont(font());
        return edit;
    }

    std::unique_ptr<ZK::InputManager> input;
    std::unique_ptr<ZK::UIManager> manager;
    UIWidget* top = nullptr;
};

TEST_F(UIControlsRoutingTest, TypingAndEnterThroughTheFrame)
{
    ZK::UITextEdit* edit = textEdit();
    int runs = 0;
    edit->bindEvent("textEntered", new Handler(&runs, manager.get()));
    key(SDL_SCANCODE_A, SDLK_a, "a");
    key(SDL_SCANCODE_B, SDLK_b, "b");
    key(SDL_SCANCODE_LEFT, SDLK_LEFT);
    key(SDL_SCANCODE_A, SDLK_a, "A");
    EXPECT_EQ(edit->getText(), u"aAb");
    EXPECT_EQ(edit->getCaret(), 2u);

    // Enter: the handlers run once, in the frame of the press, after routing.
    frame({ZKTest::key(true, SDL_SCANCODE_RETURN, SDLK_RETURN)});
    EXPECT_EQ(runs, 1);
    frame(); // held: no second run
    frame({ZKTest::key(false, SDL_SCANCODE_RETURN, SDLK_RETURN)});
    EXPECT_EQ(runs, 1);

    // Disabled: keys still reach it, but it neither types nor raises the event.
    edit->setEnabled(false);
    key(SDL_SCANCODE_B, SDLK_b, "b");
    key(SDL_SCANCODE_RETURN, SDLK_RETURN);
    EXPECT_EQ(edit->getText(), u"aAb");
    EXPECT_EQ(runs, 1);
}

TEST_F(UIControlsRoutingTest, WheelOverTheContentStepsTheBar)
{
    auto* bar = new ZK::UIProgressBar("bar", top);
    top->addChild(bar);
    auto* area = new ZK::UIScrollArea("area", top);
    top->addChild(area);
    area->setPosition(Vector2(0.0f, 0.0f));
    area->setViewSize(Vector2(50.0f, 50.0f));
    area->setProgressBarName("bar");
    auto* row = new UIWidget("row", area);
    row->setSize(Vector2(50.0f, 150.0f));
    area->addChild(row);
    frame({ZKTest::mouseMotion(20, 20)});

    frame({ZKTest::wheel(-1)});
    EXPECT_FLOAT_EQ(bar->getValue(), 0.15f);
    frame();
    EXPECT_FLOAT_EQ(row->getPosition().y, -15.0f);
    frame({ZKTest::wheel(1)});
    frame({ZKTest::wheel(1)});
    frame();
    EXPECT_EQ(bar->getValue(), 0.0f);
    EXPECT_EQ(row->getPosition().y, 0.0f);
}

// Held on a bar whose track is 80 pixels: the value follows the pointer.
TEST_F(UIControlsRoutingTest, DraggingTheBarFollowsThePointer)
{
    auto* bar = new ZK::UIProgressBar("bar", top);
    top->addChild(bar);
    bar->setPosition(Vector2(10.0f, 10.0f));
    bar->setSize(Vector2(80.0f, 10.0f));
    frame({ZKTest::mouseMotion(30, 15)});
    frame({press(true, 30, 15)});
    frame(); // held
    EXPECT_TRUE(bar->isDragging());
    EXPECT_EQ(manager->getCapture(), bar);
    EXPECT_FLOAT_EQ(bar->getValue(), 0.25f);
    // Held outside: the capture keeps the drag; clamped to 1.
    frame({ZKTest::mouseMotion(95, 40)});
    EXPECT_EQ(bar->getValue(), 1.0f);
    frame({press(false, 95, 40)});
    EXPECT_FALSE(bar->isDragging());
    EXPECT_EQ(manager->getCapture(), nullptr);
    frame({ZKTest::mouseMotion(10, 15)});
    EXPECT_EQ(bar->getValue(), 1.0f);

    // A track without length: the drag sets nothing.
    auto* flat = new ZK::UIProgressBar("flat", top);
    top->addChild(flat);
    flat->setPosition(Vector2(10.0f, 50.0f));
    flat->setSize(Vector2(10.0f, 10.0f));
    flat->setLROffsets(Vector2(6.0f, 4.0f));
    flat->setValue(0.5f);
    frame({ZKTest::mouseMotion(15, 55)});
    frame({press(true, 15, 55)});
    frame();
    EXPECT_TRUE(flat->isDragging());
    EXPECT_EQ(flat->getTrackLength(), 0.0f);
    EXPECT_EQ(flat->getValue(), 0.5f);
    frame({press(false, 15, 55)});
}

} // namespace
