#include "application.h"
#include "file_system.h"
#include "input_manager_sdl.h"
#include "ogg_writer.h"
#include "lex_binder.h"
#include "render_system.h"
#include "sound_system/sound_manager.h"
#include "support/media_root.h"
#include "support/sdl_events.h"
#include "ui/ui_check_box.h"
#include "ui/ui_function_list.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using ZK::UIManager;
using ZK::UIState;
using ZK::UIWidget;
using ZK::Vector2;
using ZKTest::key;
using ZKTest::mouseButton;
using ZKTest::mouseMotion;
using ZKTest::wheel;

// A clickable test widget: logs the messages it gets ("name 1") and its state
// switches ("name onSelect"), takes handlers for "clicked" and raises it on a
// release over itself. Made with a parent, it is that parent's last child.
class ProbeWidget : public UIWidget
{
public:
    ProbeWidget(const std::string& name, UIWidget* parent, std::vector<std::string>* log, Vector2 position,
                Vector2 size)
        : UIWidget(name, parent), mLog(log), mClicked(new ZK::UIFunctionList(this))
    {
        setPosition(position);
        setSize(size);
        if (parent != nullptr)
            parent->addChild(this);
        for (const char* state : {"onSelect", "onIdle"}) {
            auto* s = new UIState(state);
            s->addChange(new UIState::PropertyChange<float>(this, getTransparencyMember(), 1.0f, 0.0f));
            addState(state, s);
        }
        addDefaultHideStates();
        setStateImmediately("onIdle");
    }
    ~ProbeWidget() override
    {
        mLog->push_back("delete " + getName());
        delete mClicked;
    }

    int processMessage(int kind) override
    {
        mLog->push_back(getName() + " " + std::to_string(kind));
        if (kind == 1 && !mUnloadOnPress.empty())
            UIManager::getInstance()->unloadUI(UIManager::getInstance()->findWidget(mUnloadOnPress));
        if (kind == 3 && hitTest(UIManager::getInstance()->getController()->getPointerPosition()))
            UIManager::getInstance()->queueEvent(mClicked);
        return 1;
    }
    void bindEvent(const std::string& event, ZK::IFunction* function) override
    {
        if (event == "clicked")
            mClicked->add(function);
        else
            delete function;
    }
    void onStateChanged(UIState* state) override
    {
        if (state != nullptr)
            mLog->push_back(getName() + " " + state->getName());
    }

    ZK::UIFunctionList* clicked() { return mClicked; }
    // A press on this widget unloads the named widget at once.
    void unloadOnPress(const std::string& name) { mUnloadOnPress = name; }

private:
    std::string mUnloadOnPress;
    std::vector<std::string>* mLog;
    ZK::UIFunctionList* mClicked;
};

// Counts the binders alive and the binds made, so a test sees a binding made
// and given back at once.
struct BinderCounts
{
    int alive = 0;
    int binds = 0;
};

class CountingBinder : public ZK::ILexBinder
{
public:
    explicit CountingBinder(BinderCounts* counts) : ZK::ILexBinder(nullptr), mCounts(counts) { ++mCounts->alive; }
    ~CountingBinder() override { --mCounts->alive; }
    void call() override {}
    ILexBinder* bind(const std::vector<std::string>&) override
    {
        ++mCounts->binds;
        return new CountingBinder(mCounts);
    }

private:
    BinderCounts* mCounts;
};

// Commands of the tests: "log" writes its argument, "unload" unloads the named
// widget, "queue" queues the clicked list of the named probe.
class TestCommands
{
public:
    explicit TestCommands(std::vector<std::string>* log) : mLog(log) {}
    void log(const std::string& text) { mLog->push_back("ran " + text); }
    void unload(const std::string& name)
    {
        mLog->push_back("unload " + name);
        UIManager::getInstance()->unloadUI(UIManager::getInstance()->findWidget(name));
    }
    void queue(const std::string& name)
    {
        auto* probe = dynamic_cast<ProbeWidget*>(UIManager::getInstance()->findWidget(name));
        UIManager::getInstance()->queueEvent(probe->clicked());
    }

private:
    std::vector<std::string>* mLog;
};

class TestApplication : public Application
{
};

// A whole application over a temporary media root (with the shipped fonts),
// its input devices made without a window, the workspace 1:1 with a window of
// 1024 x 768. Frames feed SDL events to the input manager, then update the UI.
class UIRoutingTest : public testing::Test
{
protected:
    UIRoutingTest()
    {
        mRoot.write("filelist.lua", "directories = { common = { { \"/packages/fonts.lua\" } } }");
        EXPECT_EQ(mRoot.run("cp -r '" ZK_MEDIA_DIR "/fonts' '" ZK_MEDIA_DIR "/packages' '" ZK_MEDIA_DIR "/config.lua' ."), 0);
        mFit.designWidth = 1024;
        mFit.designHeight = 768;
        ZK::RenderSystem::setScreenFitOverride(&mFit);
        mApplication = std::make_unique<TestApplication>();
        mPrevious = gApplication;
        gApplication = mApplication.get();
        mApplication->getWindowInfo()->width = 1024;
        mApplication->getWindowInfo()->height = 768;
        ZK::InputManager::getInstance()->initialize();
        mManager = UIManager::getInstance();
        auto* registry = ZK::LexBindedFunctionManager::getInstance();
        registry->registerFunction("log", new ZK::LexBinder1<TestCommands>(&mCommands, &TestCommands::log));
        registry->registerFunction("unload", new ZK::LexBinder1<TestCommands>(&mCommands, &TestCommands::unload));
        registry->registerFunction("queue", new ZK::LexBinder1<TestCommands>(&mCommands, &TestCommands::queue));
        registry->registerFunction("count", new CountingBinder(&mCounts));
        registry->registerFunction("c", new CountingBinder(&mCounts));
    }
    ~UIRoutingTest() override
    {
        mApplication->shutdown();
        mApplication.reset();
        gApplication = mPrevious;
        ZK::RenderSystem::setScreenFitOverride(nullptr);
    }

    void frame(std::initializer_list<SDL_Event> events)
    {
        for (const SDL_Event& event : events)
            ZK::InputManager::getInstance()->handleEvent(event);
        ZK::InputManager::getInstance()->update();
        mManager->update();
    }
    // A shown top-level probe.
    ProbeWidget* tree(const std::string& name, Vector2 position, Vector2 size, bool modal = true)
    {
        auto* root = new ProbeWidget(name, nullptr, &mLog, position, size);
        root->setModal(modal);
        mManager->addTopLevelWidget(root);
        root->show();
        return root;
    }
    ProbeWidget* child(const std::string& name, UIWidget* parent, Vector2 position, Vector2 size)
    {
        return new ProbeWidget(name, parent, &mLog, position, size);
    }
    // The log since the last call.
    std::vector<std::string> take()
    {
        std::vector<std::string> log;
        log.swap(mLog);
        return log;
    }
    // The messages (as "name kind") in the log since the last call.
    std::vector<std::string> messages()
    {
        std::vector<std::string> found;
        for (const std::string& entry : take()) {
            const std::string last = entry.substr(entry.rfind(' ') + 1);
            if (!last.empty() && last.find_first_not_of("0123456789") == std::string::npos)
                found.push_back(entry);
        }
        return found;
    }
    void click(int x, int y)
    {
        frame({mouseMotion(x, y), mouseButton(true, SDL_BUTTON_LEFT, x, y)});
        frame({mouseButton(false, SDL_BUTTON_LEFT, x, y)});
    }
    // Fits an upright design into the landscape window, between black bars
    // left and right; the window pixel of design point (x, y) there.
    std::function<std::pair<int, int>(float, float)> fitUpright()
    {
        mFit.designWidth = 768;
        mFit.designHeight = 1024;
        Vector2 size;
        Vector2 offset;
        float scale = 0.0f;
        ZK::RenderSystem::getScreenFit(size, offset, scale);
        EXPECT_GT(offset.x, 100.0f) << "bars left and right";
        return [offset, scale](float x, float y) {
            return std::pair<int, int>(static_cast<int>(offset.x + (x + 0.5f) * scale),
                                       static_cast<int>(offset.y + (y + 0.5f) * scale));
        };
    }

    ZKTest::TempMediaRoot mRoot;
    ZK::ScreenFitSettings mFit;
    std::vector<std::string> mLog;
    TestCommands mCommands{&mLog};
    BinderCounts mCounts;
    std::unique_ptr<TestApplication> mApplication;
    Application* mPrevious = nullptr;
    UIManager* mManager = nullptr;
};

TEST_F(UIRoutingTest, ManagerMakesThePcController)
{
    EXPECT_NE(dynamic_cast<ZK::UIPCController*>(mManager->getController()), nullptr);
}

TEST_F(UIRoutingTest, OneMessageKindPerFrame)
{
    tree("A", Vector2(0, 0), Vector2(100, 100));
    frame({mouseMotion(10, 10)});
    take();

    // Held for one frame: press, then release, no hold.
    frame({mouseButton(true, SDL_BUTTON_LEFT, 10, 10)});
    frame({mouseButton(false, SDL_BUTTON_LEFT, 10, 10)});
    EXPECT_EQ(messages(), (std::vector<std::string>{"A 1", "A 3"}));

    // Held for three frames.
    frame({mouseButton(true, SDL_BUTTON_LEFT, 10, 10)});
    frame({});
    frame({});
    frame({mouseButton(false, SDL_BUTTON_LEFT, 10, 10)});
    EXPECT_EQ(messages(), (std::vector<std::string>{"A 1", "A 2", "A 2", "A 3"}));

    // A key while the left button is held is not routed.
    frame({mouseButton(true, SDL_BUTTON_LEFT, 10, 10), key(true, SDL_SCANCODE_A)});
    frame({});
    frame({mouseButton(false, SDL_BUTTON_LEFT, 10, 10)});
    EXPECT_EQ(messages(), (std::vector<std::string>{"A 1", "A 2", "A 3"}));
    frame({key(false, SDL_SCANCODE_A)});
    take();

    // A held key: pressed once, then held, then released; its code in the high bits.
    frame({key(true, SDL_SCANCODE_B)});
    frame({});
    frame({});
    frame({key(false, SDL_SCANCODE_B)});
    const int b = 0x42 << 16;
    EXPECT_EQ(messages(), (std::vector<std::string>{"A " + std::to_string(4 + b), "A " + std::to_string(5 + b),
                                                    "A " + std::to_string(5 + b), "A " + std::to_string(6 + b)}));

    // The wheel, each way.
    frame({wheel(1)});
    frame({wheel(-2)});
    frame({});
    EXPECT_EQ(messages(), (std::vector<std::string>{"A 7", "A 8"}));
}

TEST_F(UIRoutingTest, PointerAndPressPositions)
{
    tree("A", Vector2(0, 0), Vector2(100, 100));
    ZK::UIController* controller = mManager->getController();
    frame({mouseMotion(30, 40)});
    EXPECT_EQ(controller->getPointerPosition(), Vector2(30, 40));
    EXPECT_EQ(controller->getPressPosition(), Vector2(0, 0));

    frame({mouseButton(true, SDL_BUTTON_RIGHT, 30, 40)});
    EXPECT_EQ(controller->getPressPosition(), Vector2(30, 40));
    frame({mouseMotion(50, 60), mouseButton(false, SDL_BUTTON_RIGHT, 50, 60)});
    EXPECT_EQ(controller->getPressPosition(), Vector2(30, 40));

    frame({mouseButton(true, SDL_BUTTON_LEFT, 50, 60)});
    EXPECT_TRUE(controller->isLeftButtonDown());
    EXPECT_EQ(controller->getPressPosition(), Vector2(50, 60));
    frame({mouseMotion(70, 80)});
    EXPECT_EQ(controller->getPressPosition(), Vector2(50, 60));
    EXPECT_EQ(controller->getPointerPosition(), Vector2(70, 80));
    frame({mouseButton(false, SDL_BUTTON_LEFT, 70, 80)});
    EXPECT_FALSE(controller->isLeftButtonDown());
}

TEST_F(UIRoutingTest, HoverFollowsThePointerAndStopsBelowAModalTree)
{
    ProbeWidget* a = tree("A", Vector2(0, 0), Vector2(100, 100));
    ProbeWidget* a1 = child("a1", a, Vector2(10, 10), Vector2(20, 20));
    take();
    frame({mouseMotion(15, 15)});
    EXPECT_TRUE(a->isSelected());
    EXPECT_TRUE(a1->isSelected());
    EXPECT_EQ(take(), (std::vector<std::string>{"a1 onSelect", "A onSelect"}));

    // Message 0 moves the marks: off the child, still on the root.
    frame({mouseMotion(50, 50)});
    EXPECT_TRUE(a->isSelected());
    EXPECT_FALSE(a1->isSelected());
    EXPECT_EQ(take(), (std::vector<std::string>{"a1 onIdle"}));

    // A modal tree shown over A: A gets no hover and the selected one goes idle.
    ProbeWidget* b = tree("B", Vector2(40, 40), Vector2(100, 100));
    frame({});
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    frame({mouseMotion(15, 15)});
    EXPECT_FALSE(a1->isSelected());
    EXPECT_FALSE(b->isSelected());

    // Not modal: both trees hover.
    b->setModal(false);
    frame({mouseMotion(50, 50)});
    EXPECT_TRUE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
}

TEST_F(UIRoutingTest, PressOutsideHidesOnlyAModalWidgetThatAsksForIt)
{
    ProbeWidget* popup = tree("Popup", Vector2(100, 100), Vector2(50, 50));
    child("inner", popup, Vector2(60, 0), Vector2(20, 20)); // beyond the popup's own rectangle
    popup->setHideOnOutsideClick(true);

    click(170, 110); // on the child
    EXPECT_TRUE(popup->isShown());
    click(120, 120); // on the popup
    EXPECT_TRUE(popup->isShown());
    click(10, 10);
    EXPECT_FALSE(popup->isShown());
    EXPECT_EQ(popup->getCurrentStateName(), "onHide");

    ProbeWidget* panel = tree("Panel", Vector2(100, 100), Vector2(50, 50), false);
    panel->setHideOnOutsideClick(true);
    click(10, 10);
    EXPECT_TRUE(panel->isShown());
}

// An upright design fitted into a landscape window stands between black
// bars, which show nothing of it: a widget reaching beyond the design's edge
// takes the pointer only on its drawn part, and a click in the bar is
// outside every widget.
TEST_F(UIRoutingTest, ABlackBarOfTheFitTakesNoPointer)
{
    const auto window = fitUpright();
    ASSERT_FALSE(HasFailure());
    ProbeWidget* button = tree("Button", Vector2(700, 0), Vector2(200, 60), false);
    take();

    const struct
    {
        float x, y;
        bool hits;
    } cases[] = {{720, 30, true}, {767, 30, true}, {800, 30, false}, {890, 30, false}, {-20, 30, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x));
        const auto [x, y] = window(c.x, c.y);
        frame({mouseMotion(-4000, -4000)});
        take();
        click(x, y);
        const std::vector<std::string> got = messages();
        EXPECT_EQ(!got.empty(), c.hits) << "the button gets the press and the release";
        EXPECT_EQ(button->isSelected(), c.hits);
    }

    // A modal window that hides on a click outside it: a click in the bar
    // beside it is outside.
    button->setModal(true);
    button->setHideOnOutsideClick(true);
    const auto [x, y] = window(800, 30);
    click(x, y);
    EXPECT_FALSE(button->isShown());
}

// A press in a black bar reaches nothing, its drag included: held and moved
// onto a widget that reaches into the bar, then let go there, it gives the
// widget no message (so no click), and the button counts as up for the
// widgets that read it (a list's drag, a slider). A press on the design
// after it is routed as before.
TEST_F(UIRoutingTest, ADragFromABlackBarOfTheFitReachesNoWidget)
{
    const auto window = fitUpright();
    ASSERT_FALSE(HasFailure());
    tree("Button", Vector2(700, 0), Vector2(200, 60), false);
    frame({mouseMotion(-4000, -4000)});
    take();

    const auto [barX, barY] = window(800, 30);
    const auto [onX, onY] = window(720, 30);
    frame({mouseMotion(barX, barY), mouseButton(true, SDL_BUTTON_LEFT, barX, barY)});
    EXPECT_FALSE(mManager->getController()->isLeftButtonDown());
    frame({mouseMotion(onX, onY)});
    EXPECT_FALSE(mManager->getController()->isLeftButtonDown()) << "held, but from the bar";
    EXPECT_TRUE(ZK::isLeftHoldFromBar());
    frame({mouseButton(false, SDL_BUTTON_LEFT, onX, onY)});
    EXPECT_TRUE(messages().empty()) << "no press, hold or release: no click";
    EXPECT_EQ(mManager->getCapture(), nullptr);

    click(onX, onY);
    EXPECT_FALSE(ZK::isLeftHoldFromBar());
    EXPECT_EQ(messages(), (std::vector<std::string>{"Button 1", "Button 3"}));
}

TEST_F(UIRoutingTest, DisabledWidgetGetsKeysButNoHoverOrMouseAndItsChildrenNothing)
{
    ProbeWidget* a = tree("A", Vector2(0, 0), Vector2(100, 100));
    ProbeWidget* button = child("button", a, Vector2(10, 10), Vector2(20, 20));
    child("label", button, Vector2(0, 0), Vector2(20, 20));
    button->disable();
    frame({mouseMotion(15, 15)});
    take();

    frame({key(true, SDL_SCANCODE_A)});
    frame({key(false, SDL_SCANCODE_A)});
    click(15, 15);
    const int a4 = 4 + (0x41 << 16);
    const int a6 = 6 + (0x41 << 16);
    // Keys reach the widget before its children.
    EXPECT_EQ(messages(), (std::vector<std::string>{"A " + std::to_string(a4), "button " + std::to_string(a4),
                                                    "A " + std::to_string(a6), "button " + std::to_string(a6),
                                                    "A 1", "A 3"}));
    EXPECT_FALSE(button->isSelected());
}

TEST_F(UIRoutingTest, CaptureTakesEverything)
{
    ProbeWidget* a = tree("A", Vector2(0, 0), Vector2(100, 100));
    child("a1", a, Vector2(0, 0), Vector2(100, 100));
    ProbeWidget* b = tree("B", Vector2(500, 500), Vector2(100, 100), false);
    frame({mouseMotion(10, 10)});
    take();

    // The captured widget counts as hit anywhere; its children still get it.
    mManager->setCapture(b);
    frame({mouseButton(true, SDL_BUTTON_LEFT, 10, 10)});
    EXPECT_TRUE(b->isSelected());
    EXPECT_EQ(messages(), (std::vector<std::string>{"B 1"}));
    child("b1", b, Vector2(0, 0), Vector2(10, 10));
    frame({mouseMotion(505, 505)});
    EXPECT_EQ(messages(), (std::vector<std::string>{"b1 2", "B 2"}));

    // Exclusive: the captured widget alone.
    mManager->setExclusiveCapture(b, true);
    frame({mouseButton(false, SDL_BUTTON_LEFT, 505, 505)});
    EXPECT_EQ(messages(), (std::vector<std::string>{"B 3"}));
}

// ---- Binding ----

TEST_F(UIRoutingTest, BoundCommandsRunAfterTheRouting)
{
    ProbeWidget* dialog = tree("Dlg", Vector2(0, 0), Vector2(200, 200), false);
    child("ok", dialog, Vector2(10, 10), Vector2(50, 50));
    ProbeWidget* later = child("later", dialog, Vector2(0, 0), Vector2(100, 100));
    ProbeWidget* second = tree("Dlg2", Vector2(300, 300), Vector2(10, 10), false);
    second->hideForcibly();

    mManager->bindCommand(dialog, "ok", "clicked", "show: Dlg2");
    mManager->bindCommand(dialog, "ok", "clicked", "log:twice");
    mManager->bindCommand(dialog, "ok", "clicked", "log:twice");
    mManager->bindCommand(dialog, "later", "clicked", "hide:Dlg");
    mManager->bindCommand(dialog, "missing", "clicked", "log:never");
    mManager->bindCommand(dialog, "ok", "clicked", "x:never");
    mManager->bindCommand(dialog, "ok", "clicked", "nosuch:never");
    EXPECT_EQ(dialog->findChild("ok") != nullptr, true);

    take();
    click(20, 20);
    std::vector<std::string> log = take();
    // Every widget had the release before a handler ran; the handlers run in
    // queue order, then binding order; the own dialog hides afterwards.
    const auto at = [&log](const std::string& entry) {
        return std::find(log.begin(), log.end(), entry) - log.begin();
    };
    EXPECT_LT(at("Dlg 3"), at("Dlg2 onIdle"));
    EXPECT_LT(at("later 3"), at("Dlg2 onIdle"));
    EXPECT_LT(at("Dlg2 onIdle"), at("ran twice"));
    EXPECT_EQ(std::count(log.begin(), log.end(), "ran twice"), 2);
    EXPECT_LT(at("ran twice"), at("Dlg onHide"));
    EXPECT_EQ(std::count(log.begin(), log.end(), "ran never"), 0);
    EXPECT_TRUE(second->isShown());
    EXPECT_FALSE(dialog->isShown());
    EXPECT_FALSE(later->isShown());
}

TEST_F(UIRoutingTest, ShowWithoutArgumentShowsNothing)
{
    ProbeWidget* dialog = tree("Dlg", Vector2(0, 0), Vector2(50, 50), false);
    ProbeWidget* second = tree("Dlg2", Vector2(300, 300), Vector2(10, 10), false);
    second->hideForcibly();
    mManager->bindCommand(dialog, "Dlg", "clicked", "show");
    EXPECT_EQ(dialog->clicked()->size(), 1u);
    click(20, 20);
    EXPECT_FALSE(second->isShown());
}

TEST_F(UIRoutingTest, OneLetterNamesAndUnknownEventsBindNothing)
{
    ProbeWidget* dialog = tree("Dlg", Vector2(0, 0), Vector2(50, 50));
    auto* plain = new UIWidget("plain", dialog);
    dialog->addChild(plain);

    mManager->bindCommand(dialog, "Dlg", "clicked", "c");
    mManager->bindCommand(dialog, "Dlg", "clicked", "c:x");
    EXPECT_EQ(mCounts.binds, 0);
    EXPECT_EQ(dialog->clicked()->size(), 0u);

    // Bound, then given back at once by a widget without that event.
    mManager->bindCommand(dialog, "plain", "clicked", "count");
    mManager->bindCommand(dialog, "Dlg", "pressed", "count:a,b");
    EXPECT_EQ(mCounts.binds, 2);
    EXPECT_EQ(mCounts.alive, 2); // the two registered
    EXPECT_EQ(dialog->clicked()->size(), 0u);
}

TEST_F(UIRoutingTest, LayoutEventsAreBoundAndNonTablesSkipped)
{
    mRoot.write("events_ui.lua", R"(
        Dlg = { id = "Dlg", class = "UIWidget",
          childs = { { id = "a", class = "UIWidget" } },
          events = {
            5,
            "count",
            { element = "a", slot = "clicked", command = "count:1" },
            { element = "Dlg", slot = "clicked", command = "count" },
            { element = "none", slot = "clicked", command = "count" },
            { element = "a", slot = "clicked" },
          } }
    )");
    ZK::FileSystem::getInstance()->setFileLocation("events_ui", "/events_ui.lua", "default");
    UIWidget* dialog = mManager->loadUI("events_ui", "Dlg", nullptr, "default");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(mCounts.binds, 2);
    EXPECT_EQ(mCounts.alive, 2);
}

// ---- Handlers that unload trees ----

TEST_F(UIRoutingTest, HandlerUnloadsItsOwnDialog)
{
    ProbeWidget* dialog = tree("Dlg", Vector2(0, 0), Vector2(100, 100));
    child("close", dialog, Vector2(10, 10), Vector2(20, 20));
    mManager->bindCommand(dialog, "close", "clicked", "unload:Dlg");
    mManager->bindCommand(dialog, "close", "clicked", "log:after");
    click(15, 15);
    const std::vector<std::string> log = take();
    // The list runs to its end; the tree goes once the queue is drained.
    const std::vector<std::string> tail(log.end() - 4, log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"unload Dlg", "ran after", "delete Dlg", "delete close"}));
    EXPECT_TRUE(mManager->getTopLevelWidgets().empty());
    EXPECT_TRUE(mManager->getZOrder().empty());
    EXPECT_EQ(mManager->findWidget("close"), nullptr);
}

TEST_F(UIRoutingTest, HandlerUnloadsTheTreeOfALaterQueuedList)
{
    ProbeWidget* a = tree("A", Vector2(0, 0), Vector2(100, 100), false);
    ProbeWidget* b = tree("B", Vector2(0, 0), Vector2(100, 100), false);
    child("b1", b, Vector2(0, 0), Vector2(10, 10));
    mManager->bindCommand(a, "A", "clicked", "unload:B");
    mManager->bindCommand(b, "b1", "clicked", "log:b1");
    mManager->bindCommand(b, "B", "clicked", "log:B");
    click(5, 5);
    const std::vector<std::string> log = take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "ran b1"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "ran B"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "delete b1"), 1);
    EXPECT_EQ(mManager->getTopLevelWidgets(), (std::vector<UIWidget*>{a}));
    EXPECT_TRUE(mManager->getPendingEvents().empty());
}

TEST_F(UIRoutingTest, DeletingATreeDropsItsQueuedLists)
{
    ProbeWidget* a = tree("A", Vector2(0, 0), Vector2(10, 10));
    ProbeWidget* b = tree("B", Vector2(0, 0), Vector2(10, 10));
    ProbeWidget* b1 = child("b1", b, Vector2(0, 0), Vector2(10, 10));
    mManager->queueEvent(a->clicked());
    mManager->queueEvent(b1->clicked());
    mManager->queueEvent(b->clicked());
    mManager->unloadUI(b);
    EXPECT_EQ(mManager->getPendingEvents(), (std::deque<ZK::UIFunctionList*>{a->clicked()}));
    frame({});
    EXPECT_TRUE(mManager->getPendingEvents().empty());
}

TEST_F(UIRoutingTest, WidgetUnloadingATreeWhileTheInputIsRouted)
{
    ProbeWidget* a = tree("A", Vector2(0, 0), Vector2(100, 100), false);
    ProbeWidget* a1 = child("a1", a, Vector2(0, 0), Vector2(10, 10));
    child("a2", a, Vector2(0, 0), Vector2(10, 10));
    tree("B", Vector2(0, 0), Vector2(100, 100), false);
    a1->unloadOnPress("a2");
    a->unloadOnPress("B");
    take();
    frame({mouseMotion(5, 5), mouseButton(true, SDL_BUTTON_LEFT, 5, 5)});
    const std::vector<std::string> log = take();
    // a2 was taken out of A but is still alive for the rest of the walk; B
    // left the top-level list before its turn came. Both go after the events.
    EXPECT_EQ(std::count(log.begin(), log.end(), "B 1"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "delete a2"), 1);
    EXPECT_EQ(mManager->getTopLevelWidgets(), (std::vector<UIWidget*>{a}));
    EXPECT_EQ(a->getChildren(), (std::vector<UIWidget*>{a1}));
}

TEST_F(UIRoutingTest, HandlerUnloadsAWidgetInsideATree)
{
    ProbeWidget* a = tree("A", Vector2(0, 0), Vector2(100, 100));
    ProbeWidget* panel = child("panel", a, Vector2(0, 0), Vector2(50, 50));
    child("close", panel, Vector2(0, 0), Vector2(10, 10));
    mManager->bindCommand(a, "close", "clicked", "unload:panel");
    mManager->bindCommand(a, "close", "clicked", "unload:panel");
    click(5, 5);
    const std::vector<std::string> log = take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "delete close"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "delete panel"), 1);
    EXPECT_TRUE(a->getChildren().empty());
}

TEST_F(UIRoutingTest, ListsQueuedByHandlersRunInTheSameDrain)
{
    ProbeWidget* a = tree("A", Vector2(0, 0), Vector2(100, 100));
    ProbeWidget* other = tree("Other", Vector2(500, 500), Vector2(10, 10), false);
    mManager->bindCommand(a, "A", "clicked", "log:first");
    mManager->bindCommand(a, "A", "clicked", "queue:Other");
    mManager->bindCommand(other, "Other", "clicked", "log:second");
    click(5, 5);
    const std::vector<std::string> log = take();
    const std::vector<std::string> tail(log.end() - 2, log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"ran first", "ran second"}));
    EXPECT_TRUE(mManager->getPendingEvents().empty());
}

// ---- Buttons and check boxes under the routing ----

// A dialog shown once loaded, holding a button and a check box of 100 x 40
// (their sprite children give them their size), the button's "clicked"
// bound to "log:clicked".
class UIButtonRoutingTest : public UIRoutingTest
{
protected:
    UIButtonRoutingTest()
    {
        const std::string tone = ZKTools::encodeOggVorbis(ZKTools::synthesiseTone(4410, 1, 44100, 440.0), 1, 44100);
        mRoot.write("click.ogg", tone);
        ZK::FileSystem::getInstance()->setFileLocation("button_clicked_sound", "/click.ogg", "default");
        mRoot.write("buttons_ui.lua", R"(
            Dlg = { id = "Dlg", class = "UIWidget", initialState = "onIdle",
              states = { { id = "onIdle", propertyChanges = { { target = "Dlg", property = "transparency", value = 1 } } } },
              childs = {
                { id = "Btn", class = "UIButton", position = {10, 10}, text = "OK",
                  childs = { { id = "bg", class = "UISprite", size = {100, 40} } },
                  states = {
                    { id = "onIdle", propertyChanges = { { target = "Btn", property = "transparency", value = 1 } } },
                    { id = "onSelect", propertyChanges = { { target = "Btn", property = "transparency", value = 1 } } },
                    { id = "onPress", propertyChanges = { { target = "Btn", property = "transparency", value = 1 } } } } },
                { id = "Box", class = "UICheckBox", position = {10, 100}, thumb = "mark",
                  states = { { id = "onIdle", propertyChanges = { { target = "Box", property = "transparency", value = 1 } } } },
                  childs = { { id = "frame", class = "UISprite", size = {100, 40} }, { id = "mark", class = "UIWidget" } } },
              },
              events = { { element = "Btn", slot = "clicked", command = "log:clicked" } } }
        )");
        ZK::FileSystem::getInstance()->setFileLocation("buttons_ui", "/buttons_ui.lua", "default");
        mDialog = mManager->loadUI("buttons_ui", "Dlg", nullptr, "default");
        mButton = mDialog->findChild("Btn");
        mBox = dynamic_cast<ZK::UICheckBox*>(mDialog->findChild("Box"));
    }

    // Voices the sound manager holds now.
    static int voices()
    {
        int count = 0;
        for (unsigned handle = 1; handle < ZK::SoundManager::kMaxSounds; ++handle)
            if (ZK::SoundManager::getInstance()->findSound(handle) != nullptr)
                ++count;
        return count;
    }
    int clicks() { const auto log = take(); return static_cast<int>(std::count(log.begin(), log.end(), "ran clicked")); }

    UIWidget* mDialog = nullptr;
    UIWidget* mButton = nullptr;
    ZK::UICheckBox* mBox = nullptr;
};

TEST_F(UIButtonRoutingTest, PressAndReleaseInsideClickOnceWithTheClickSound)
{
    ASSERT_NE(mButton, nullptr);
    ASSERT_TRUE(mDialog->isShown());
    frame({mouseMotion(20, 20)});
    take();
    ASSERT_TRUE(ZK::SoundManager::getInstance()->isEnabled());
    const int before = voices();

    // Held over it for a frame: "onPress" and the capture, then the click.
    frame({mouseButton(true, SDL_BUTTON_LEFT, 20, 20)});
    frame({});
    EXPECT_EQ(mButton->getCurrentStateName(), "onPress");
    EXPECT_EQ(mManager->getCapture(), mButton);
    frame({mouseButton(false, SDL_BUTTON_LEFT, 20, 20)});
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(voices(), before + 1) << "one \"button_clicked_sound\"";
    EXPECT_EQ(mButton->getCurrentStateName(), "onSelect");
    EXPECT_EQ(mManager->getCapture(), nullptr);

    // A press and release in one frame each click as well.
    click(30, 30);
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(voices(), before + 2);
}

TEST_F(UIButtonRoutingTest, PressedOutsideOrDraggedOffNoClick)
{
    // Pressed outside, moved onto the button and released there.
    frame({mouseMotion(300, 300), mouseButton(true, SDL_BUTTON_LEFT, 300, 300)});
    frame({mouseMotion(20, 20)});
    frame({mouseButton(false, SDL_BUTTON_LEFT, 20, 20)});
    EXPECT_EQ(clicks(), 0);
    EXPECT_EQ(mButton->getCurrentStateName(), "onSelect");
    EXPECT_EQ(mManager->getCapture(), nullptr);

    // Pressed on it, dragged off (the capture takes the moves) and released.
    frame({mouseButton(true, SDL_BUTTON_LEFT, 20, 20)});
    frame({});
    EXPECT_EQ(mManager->getCapture(), mButton);
    frame({mouseMotion(300, 300)});
    frame({mouseButton(false, SDL_BUTTON_LEFT, 300, 300)});
    EXPECT_EQ(clicks(), 0);
    EXPECT_EQ(mManager->getCapture(), nullptr);
}

TEST_F(UIButtonRoutingTest, CheckBoxTogglesOnAReleaseOverItAfterAPressElsewhere)
{
    ASSERT_NE(mBox, nullptr);
    UIWidget* mark = mBox->findChild("mark");
    mManager->update();
    EXPECT_FALSE(mark->isVisible());

    frame({mouseMotion(300, 300), mouseButton(true, SDL_BUTTON_LEFT, 300, 300)});
    frame({mouseMotion(20, 110)});
    frame({mouseButton(false, SDL_BUTTON_LEFT, 20, 110)});
    EXPECT_TRUE(mBox->isChecked());
    EXPECT_TRUE(mark->isVisible()) << "the mark follows in the same frame's update";
    EXPECT_EQ(mManager->getCapture(), nullptr);

    click(20, 110);
    EXPECT_FALSE(mBox->isChecked());
    EXPECT_FALSE(mark->isVisible());
    EXPECT_EQ(clicks(), 0) << "the box raises no event";
}

// A slow frame reads a whole click and the pointer's moves around it: the
// press and the release are judged where each was made, not where the
// pointer ended the frame. The button's bar spans (10, 10) to (110, 50),
// the box's (10, 100) to (110, 140).
TEST_F(UIButtonRoutingTest, AClickReadInOneFrameIsJudgedWhereItWasMade)
{
    ASSERT_NE(mButton, nullptr);
    ASSERT_NE(mBox, nullptr);
    const auto down = [](int x, int y) { return mouseButton(true, SDL_BUTTON_LEFT, x, y); };
    const auto up = [](int x, int y) { return mouseButton(false, SDL_BUTTON_LEFT, x, y); };
    struct Case
    {
        const char* name;
        std::vector<SDL_Event> events;
        int clicks;
        bool boxToggled;
    } cases[] = {
        {"clicked, then moved off", {mouseMotion(20, 20), down(20, 20), up(20, 20), mouseMotion(300, 300)}, 1, false},
        {"clicked, then moved onto the box", {mouseMotion(20, 20), down(20, 20), up(20, 20), mouseMotion(20, 110)}, 1,
         false},
        // The box takes a release over it wherever the press began.
        {"pressed on the button, let go on the box", {mouseMotion(20, 20), down(20, 20), mouseMotion(20, 110),
                                                      up(20, 110), mouseMotion(300, 300)},
         0, true},
        {"pressed elsewhere, let go on the button", {mouseMotion(300, 300), down(300, 300), mouseMotion(20, 20),
                                                     up(20, 20), mouseMotion(300, 300)},
         0, false},
        {"clicked on the box, then moved onto the button", {mouseMotion(20, 110), down(20, 110), up(20, 110),
                                                            mouseMotion(20, 20)},
         0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame({mouseMotion(300, 300)});
        take();
        const bool checked = mBox->isChecked();
        for (const SDL_Event& event : c.events)
            ZK::InputManager::getInstance()->handleEvent(event);
        frame({});
        frame({});
        frame({});
        EXPECT_EQ(clicks(), c.clicks);
        EXPECT_EQ(mBox->isChecked() != checked, c.boxToggled);
        EXPECT_EQ(mManager->getCapture(), nullptr);
    }
}

} // namespace

// Frames that route nothing (a load shows its own screen, a video plays)
// still sample the input: a press or a release made then belongs to that
// screen. The button's bar spans (10, 10) to (110, 50), the box's (10, 100)
// to (110, 140).
TEST_F(UIButtonRoutingTest, APressOrAReleaseMadeWhileNothingIsRoutedClicksNothingAndLosesNoLaterClick)
{
    ASSERT_NE(mButton, nullptr);
    ASSERT_NE(mBox, nullptr);
    // A sample without the routing, as a loading frame takes it.
    auto unrouted = [](std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& event : events)
            ZK::InputManager::getInstance()->handleEvent(event);
        ZK::InputManager::getInstance()->update();
    };
    struct Case
    {
        const char* name;
        bool pressUnrouted;
        bool releaseUnrouted;
    } cases[] = {
        {"pressed on the loading screen, let go on the button", true, false},
        {"pressed on the button, let go on the loading screen", false, true},
        {"pressed and let go on the loading screen", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier click on the button: the last press lay on it.
        click(20, 20);
        ASSERT_EQ(clicks(), 1);
        if (c.pressUnrouted)
            unrouted({mouseMotion(20, 20), mouseButton(true, SDL_BUTTON_LEFT, 20, 20)});
        else
            frame({mouseMotion(20, 20), mouseButton(true, SDL_BUTTON_LEFT, 20, 20)});
        if (c.pressUnrouted)
            unrouted({});
        else
            frame({});
        if (c.releaseUnrouted)
            unrouted({mouseButton(false, SDL_BUTTON_LEFT, 20, 20)});
        else
            frame({mouseButton(false, SDL_BUTTON_LEFT, 20, 20)});
        frame({});
        EXPECT_EQ(clicks(), 0) << "the button was not clicked where it showed";
        EXPECT_EQ(mManager->getCapture(), nullptr);
        // The next click, on the box, reaches it.
        const bool checked = mBox->isChecked();
        click(20, 110);
        frame({});
        EXPECT_NE(mBox->isChecked(), checked);
        take();
    }
}
