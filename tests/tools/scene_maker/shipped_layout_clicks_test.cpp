// Clicks on the shipped layouts, each loaded by the real loader over the
// shipped media: a button takes a click only where something of it draws (a
// picture, a scene, a text) or where its layout declares a hit area. The
// caption the loader gives every button spans the button's extent from the
// button's origin, wherever its pictures lie; an empty caption takes no
// click, so a click in an empty corner of the main menu presses nothing.
#include "function.h"
#include "orientation_layout.h"
#include "shipped_application_fixture.h"
#include "support/hand_controller.h"
#include "support/temp_dir.h"
#include "ui/ui_button.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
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

} // namespace
