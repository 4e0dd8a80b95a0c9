// Clicks on the shipped layouts, each loaded by the real loader over the
// shipped media: a button takes a click only where something of it draws (a
// picture, a scene, a text) or where its layout declares a hit area. The
// caption the loader gives every button spans the button's extent from the
// button's origin, wherever its pictures lie; an empty caption takes no
// click, so a click in an empty corner of the main menu presses nothing.
// And where a button draws, it takes the click: the pointer's motion, the
// press and the release fed to the input manager as the window hands them
// over, in separate frames or all in one, run the button's command.
#include "function.h"
#include "input_manager_sdl.h"
#include "lex_binder.h"
#include "orientation_layout.h"
#include "shipped_application_fixture.h"
#include "support/hand_controller.h"
#include "support/sdl_events.h"
#include "support/temp_dir.h"
#include "ui/ui_button.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kShippedMedia = ZK_MEDIA_DIR;

// A shipped layout: its resource id and the global table it builds.
struct Layout
{
    std::string id;
    std::string table;
};

// Every layout the packages list, with the one global table of its file.
std::vector<Layout> shippedLayouts()
{
    static const std::regex entry("name *= *\"([a-z0-9_]+_ui)\", *filename *= *\"/([^\"]+)\"");
    static const std::regex global("(^|\n)([A-Za-z_][A-Za-z0-9_]*) *= *\\{");
    std::vector<Layout> layouts;
    for (const fs::directory_entry& package : fs::directory_iterator(kShippedMedia / "packages")) {
        const std::string list = ZKTest::readWholeFile(package.path());
        for (auto it = std::sregex_iterator(list.begin(), list.end(), entry); it != std::sregex_iterator(); ++it) {
            const std::string text = ZKTest::readWholeFile(kShippedMedia / (*it)[2].str());
            std::smatch table;
            if (std::regex_search(text, table, global))
                layouts.push_back({(*it)[1], table[2]});
            else
                ADD_FAILURE() << (*it)[2] << " has no global table";
        }
    }
    return layouts;
}

bool inside(const ZK::UIWidget* widget, const ZK::Vector2& p)
{
    const ZK::Vector2 at = widget->getAbsolutePosition();
    const ZK::Vector2 size = widget->getSize();
    return at.x <= p.x && p.x <= at.x + size.x && at.y <= p.y && p.y <= at.y + size.y;
}

// Whether something below `widget` (itself included) draws at `p`: a scene
// or scene list where its nodes lie, a picture, particles or a bar over its
// rectangle, a label over its rectangle when it has a text. (Widgets of no
// other kind draw anything.)
bool drawsAt(ZK::UIWidget* widget, const ZK::Vector2& p)
{
    switch (widget->getType()) {
    case 7:  // scene
    case 11: // scene list
        if (widget->hitTest(p))
            return true;
        break;
    case 3: // label
        if (!static_cast<ZK::UILabel*>(widget)->getWideText().empty() && inside(widget, p))
            return true;
        break;
    case 5: // particles
    case 6: // bar
    case 9: // picture
        if (inside(widget, p))
            return true;
        break;
    default:
        break;
    }
    for (ZK::UIWidget* child : widget->getChildren())
        if (drawsAt(child, p))
            return true;
    return false;
}

void collectButtons(ZK::UIWidget* widget, std::vector<ZK::UIButton*>& buttons)
{
    if (auto* button = dynamic_cast<ZK::UIButton*>(widget))
        buttons.push_back(button);
    for (ZK::UIWidget* child : widget->getChildren())
        collectButtons(child, buttons);
}

struct ClickCounter
{
    void clicked() { ++clicks; }
    int clicks = 0;
};

class ShippedLayoutClicksTest : public ZKTest::ShippedApplicationTest
{
protected:
    void SetUp() override
    {
        ShippedApplicationTest::SetUp();
        hand = new ZKTest::HandRoutingController(ZK::UIManager::getInstance());
        ZK::UIManager::getInstance()->setController(hand);
    }

    // The layout's tree, shown and settled.
    ZK::UIWidget* load(const Layout& layout)
    {
        ZK::UIWidget* root = ZK::UIManager::getInstance()->loadUI(layout.id, layout.table, nullptr, "default");
        if (root != nullptr) {
            root->showForcibly();
            for (int i = 0; i < 30; ++i)
                ZK::UIManager::getInstance()->update();
        }
        return root;
    }

    // Pressed and released at `p` through the UI manager's routing.
    void click(const ZK::Vector2& p)
    {
        hand->set(p, true);
        hand->dispatch(ZK::UIPCController::kLeftPressed);
        hand->dispatch(ZK::UIPCController::kLeftHeld);
        hand->set(p, false);
        hand->dispatch(ZK::UIPCController::kLeftReleased);
    }

    ZKTest::HandRoutingController* hand = nullptr;
};

TEST_F(ShippedLayoutClicksTest, AButtonOfAnyLayoutTakesOnlyPointsWhereItDraws)
{
    const std::vector<Layout> layouts = shippedLayouts();
    ASSERT_GE(layouts.size(), 20u);
    int buttonsSeen = 0;
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.id);
        ZK::UIWidget* root = load(layout);
        ASSERT_NE(root, nullptr);
        std::vector<ZK::UIButton*> buttons;
        collectButtons(root, buttons);
        for (ZK::UIButton* button : buttons) {
            if (button->isCustomClientRectOn())
                continue; // its declared area
            ++buttonsSeen;
            int hits = 0;
            int stray = 0;
            ZK::Vector2 firstStray;
            // The workspace and a margin around it, where the layouts' parts
            // lie before a dialog places them; the button's origin too.
            std::vector<ZK::Vector2> points{button->getAbsolutePosition()};
            for (int y = -380; y < 1150; y += 6)
                for (int x = -508; x < 1530; x += 6)
                    points.emplace_back(static_cast<float>(x), static_cast<float>(y));
            for (const ZK::Vector2& p : points) {
                if (!button->hitTest(p))
                    continue;
                ++hits;
                if (!drawsAt(button, p) && stray++ == 0)
                    firstStray = p;
            }
            EXPECT_EQ(stray, 0) << button->getName() << " is hit where nothing of it draws, first at ("
                                << firstStray.x << ", " << firstStray.y << "), " << stray << " of " << hits
                                << " points";
        }
        ZK::UIManager::getInstance()->unloadUI(root);
    }
    EXPECT_GE(buttonsSeen, 60);
}

// The main menu's buttons lie on their pictures; their captions start at the
// window's corner, empty.
TEST_F(ShippedLayoutClicksTest, AClickInTheMainMenusEmptyCornerPressesNothing)
{
    ZK::UIWidget* menu = load({"main_menu_ui", "MainMenu"});
    ASSERT_NE(menu, nullptr);
    // As the menu's state places its parts.
    applyOrientationLayoutToWidgets(menu);
    for (int i = 0; i < 5; ++i)
        ZK::UIManager::getInstance()->update();
    std::vector<ZK::UIButton*> buttons;
    collectButtons(menu, buttons);
    ASSERT_EQ(buttons.size(), 4u);
    std::map<std::string, ClickCounter> counters;
    for (ZK::UIButton* button : buttons)
        button->bindEvent("clicked", new ZK::Function<ClickCounter>(&counters[button->getName()],
                                                                    &ClickCounter::clicked));
    ZK::UIWidget* play = menu->findChild("btnPlay");
    ASSERT_NE(play, nullptr);
    ASSERT_NE(play->findChild("caption"), nullptr);

    for (const ZK::Vector2& corner : {ZK::Vector2(0, 0), ZK::Vector2(5, 5), ZK::Vector2(100, 30)}) {
        SCOPED_TRACE(std::to_string(corner.x) + ", " + std::to_string(corner.y));
        ASSERT_FALSE(drawsAt(menu->findChild("btnPlayLook"), corner)) << "the corner is empty";
        click(corner);
        hand->update();
        for (auto& [name, counter] : counters)
            EXPECT_EQ(counter.clicks, 0) << name;
    }

    // Where "Play" is drawn, it is pressed.
    ZK::Vector2 onPlay;
    bool found = false;
    for (int y = 0; y < 768 && !found; y += 4)
        for (int x = 0; x < 1024 && !found; x += 4)
            if (drawsAt(menu->findChild("btnPlayLook"), ZK::Vector2(static_cast<float>(x), static_cast<float>(y)))) {
                onPlay = ZK::Vector2(static_cast<float>(x + 8), static_cast<float>(y + 8));
                found = true;
            }
    ASSERT_TRUE(found) << "Play is drawn on the screen";
    click(onPlay);
    hand->update();
    EXPECT_EQ(counters["btnPlay"].clicks, 1);
    ZK::UIManager::getInstance()->unloadUI(menu);
}

// ---- Clicks where a button draws, through the input manager ----

// A screen of the game: the layouts it shows, in the order it shows them
// (the last on top).
struct Screen
{
    const char* name;
    std::vector<std::string> layouts;
};

// Every layout the game shows, on the screens it shows it. The level shows
// its interface, then the limit's panel when the level starts; a dialog's
// tree lies over the screen that opened it and takes the pointer alone.
const Screen kScreens[] = {
    {"level", {"ingame_interface_ui", "limit_helper_ui"}},
    {"map", {"map_interface_ui"}},
    {"main menu", {"main_menu_ui"}},
    {"tutorial", {"tutorial_window_ui"}},
    {"authors", {"authors_window_ui"}},
    {"blocker message", {"blocker_message_window_ui"}},
    {"buy bonus", {"buy_bonus_window_ui"}},
    {"buy heart", {"buy_heart_window_ui"}},
    {"buy currency", {"buy_valuta_window_ui"}},
    {"confirm exit level", {"confirm_exit_level_window_ui"}},
    {"everyday bonus", {"everyday_bonus_window_ui"}},
    {"exit question", {"exit_question_window_ui"}},
    {"social message", {"facebook_message_wnd_ui"}},
    {"fail level", {"fail_level_window_ui"}},
    {"friend passed", {"friend_passed_wnd_ui"}},
    {"help random friends", {"help_random_friends_wnd_ui"}},
    {"help", {"help_window_ui"}},
    {"holiday purchase", {"holiday_purchase_window_ui"}},
    {"passive bonus info", {"info_passive_bonus_window_ui"}},
    {"in-game menu", {"ingame_menu_ui"}},
    {"map menu", {"map_menu_ui"}},
    {"no moves", {"nomoves_level_window_ui"}},
    {"options", {"options_window_ui"}},
    {"play level", {"play_level_window_ui"}},
    {"requests", {"requests_wnd_ui"}},
    {"reset question", {"reset_question_window_ui"}},
    {"short of money", {"short_of_money_window_ui"}},
    {"win level", {"win_level_window_ui"}},
};

// What a click on a button runs: the command its layout binds, or, for the
// dialogs, which bind their buttons from code, its "clicked" event.
struct Expected
{
    const char* layout;
    const char* button;
    const char* command;
};

const char* const kClicked = "clicked";

const Expected kCommands[] = {
    {"ingame_interface_ui", "btnMenu", "showIngameMenu"},
    {"map_interface_ui", "btnMenu", "showMenu"},
    {"map_interface_ui", "btnMail", "showMail"},
    {"map_interface_ui", "btnBuyGold", "showBuyGoldWindow"},
    {"map_interface_ui", "btnBuySilver", "showBuySilverWindow"},
    {"map_interface_ui", "btnBuyStars", "showBuyStarsWindow"},
    {"map_interface_ui", "btnAction", "buyHolidayPurchase"},
    {"main_menu_ui", "btnPlay", "activateMode"},
    {"main_menu_ui", "btnOptions", "showOptions"},
    {"main_menu_ui", "btnExit", "exit"},
    {"main_menu_ui", "btnFacebook", "connectFacebook"},
};

// Counts the runs of one command.
struct CommandCounter
{
    void hit() { ++runs; }
    int runs = 0;
};

class ShippedScreenClicksTest : public ShippedLayoutClicksTest
{
protected:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    void SetUp() override
    {
        ShippedLayoutClicksTest::SetUp();
        // The window is the design's size: a window point is a workspace point.
        application->getWindowInfo()->width = kWidth;
        application->getWindowInfo()->height = kHeight;
        if (!ZK::InputManager::hasInstance())
            input = std::make_unique<ZK::InputManager>(nullptr);
        ZK::InputManager::getInstance()->initialize();
        ZK::UIManager::getInstance()->setController(new ZK::UIPCController(ZK::UIManager::getInstance()));
        for (const Expected& e : kCommands)
            if (commands.find(e.command) == commands.end())
                ZK::LexBindedFunctionManager::getInstance()->registerFunction(
                    e.command, new ZK::LexBinder<CommandCounter>(&commands[e.command], &CommandCounter::hit));
    }
    void TearDown() override
    {
        for (auto& [name, counter] : commands)
            ZK::LexBindedFunctionManager::getInstance()->unregisterFunction(name);
        input.reset();
        ShippedLayoutClicksTest::TearDown();
    }

    // One frame of the game: the window's events, the input sample, the UI.
    void frame(std::initializer_list<SDL_Event> events = {})
    {
        for (const SDL_Event& e : events)
            ZK::InputManager::getInstance()->handleEvent(e);
        ZK::InputManager::getInstance()->update();
        ZK::UIManager::getInstance()->update();
    }

    // The pointer comes to `p` and clicks: the press and the release in
    // separate frames, or the motion, the press and the release in one.
    void click(const ZK::Vector2& at, bool oneFrame)
    {
        const int x = static_cast<int>(at.x);
        const int y = static_cast<int>(at.y);
        // From where nothing lies.
        frame({ZKTest::mouseMotion(-2000, -2000)});
        if (oneFrame) {
            frame({ZKTest::mouseMotion(x, y), ZKTest::mouseButton(true, SDL_BUTTON_LEFT, x, y),
                   ZKTest::mouseButton(false, SDL_BUTTON_LEFT, x, y)});
        } else {
            frame({ZKTest::mouseMotion(x, y), ZKTest::mouseButton(true, SDL_BUTTON_LEFT, x, y)});
            frame({ZKTest::mouseButton(false, SDL_BUTTON_LEFT, x, y)});
        }
        for (int i = 0; i < 3; ++i)
            frame();
    }

    std::unique_ptr<ZK::InputManager> input;
    std::map<std::string, CommandCounter> commands;
};

// The centre of what the widget draws on the screen (the drawn point
// nearest to the middle of their bounds); false when none of it lies on the
// design area, the only part of the workspace a frame shows.
bool drawnCentre(ZK::UIWidget* widget, ZK::Vector2& centre)
{
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    std::vector<ZK::Vector2> drawn;
    for (int y = 0; y < 768; y += 4)
        for (int x = 0; x < 1024; x += 4) {
            const ZK::Vector2 p(static_cast<float>(x), static_cast<float>(y));
            if (!drawsAt(widget, p))
                continue;
            drawn.push_back(p);
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
    if (drawn.empty())
        return false;
    const ZK::Vector2 middle((left + right) / 2.0f, (top + bottom) / 2.0f);
    centre = drawn.front();
    for (const ZK::Vector2& p : drawn)
        if (p.distance(middle) < centre.distance(middle))
            centre = p;
    return true;
}

TEST_F(ShippedScreenClicksTest, EveryButtonDrawnOnAScreenRunsItsCommandWhereItDraws)
{
    // Every shipped layout is on a screen.
    for (const Layout& layout : shippedLayouts()) {
        bool listed = false;
        for (const Screen& screen : kScreens)
            for (const std::string& id : screen.layouts)
                listed = listed || id == layout.id;
        EXPECT_TRUE(listed) << layout.id << " is shown on no screen of the test";
    }
    std::map<std::string, std::string> tables;
    for (const Layout& layout : shippedLayouts())
        tables[layout.id] = layout.table;

    int buttonsClicked = 0;
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        std::vector<std::pair<std::string, ZK::UIWidget*>> roots;
        for (const std::string& id : screen.layouts) {
            ZK::UIWidget* root = ZK::UIManager::getInstance()->loadUI(id, tables[id], nullptr, "default");
            ASSERT_NE(root, nullptr) << id;
            // As the game's screens place their parts.
            applyOrientationLayoutToWidgets(root);
            root->showForcibly();
            roots.emplace_back(id, root);
        }
        for (int i = 0; i < 30; ++i)
            frame();
        for (auto& [id, root] : roots) {
            std::vector<ZK::UIButton*> buttons;
            collectButtons(root, buttons);
            for (ZK::UIButton* button : buttons) {
                SCOPED_TRACE(id + " " + button->getName());
                if (!button->isInteractive())
                    continue;
                ZK::Vector2 centre;
                if (button->isCustomClientRectOn()) {
                    const ZK::Rect& area = button->getCustomClientRect();
                    centre = button->getAbsolutePosition() +
                             ZK::Vector2((area.left + area.right) / 2.0f, (area.top + area.bottom) / 2.0f);
                } else if (!drawnCentre(button, centre)) {
                    continue; // nothing of it is on the screen
                }
                const char* command = kClicked;
                for (const Expected& e : kCommands)
                    if (id == e.layout && button->getName() == e.button)
                        command = e.command;
                CommandCounter clicked;
                button->bindEvent("clicked", new ZK::Function<CommandCounter>(&clicked, &CommandCounter::hit));
                ++buttonsClicked;
                for (const bool oneFrame : {false, true}) {
                    SCOPED_TRACE(oneFrame ? "motion, press and release in one frame" : "in separate frames");
                    const int before = command == kClicked ? clicked.runs : commands[command].runs;
                    click(centre, oneFrame);
                    const int after = command == kClicked ? clicked.runs : commands[command].runs;
                    EXPECT_EQ(after - before, 1) << button->getName() << " at (" << centre.x << ", " << centre.y
                                                 << ") runs " << command;
                }
            }
        }
        for (auto it = roots.rbegin(); it != roots.rend(); ++it)
            ZK::UIManager::getInstance()->unloadUI(it->second);
        frame();
    }
    EXPECT_GE(buttonsClicked, 60);
}

} // namespace
