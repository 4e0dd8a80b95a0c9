#pragma once
// The boosters panel in a level as the game runs it, headless: the dialog
// fixture's level and dialog manager with the shipped content (the made
// scenes and layouts, the pictures, the limit's panel and the
// bonuses' effects), a bare profile, the store, the texts and the level's
// goals. The panel is made by the test, added to the level and placed with
// its row unturned at kPanelAt.
#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "dialogs/buy_bonus_window.h"
#include "game_field.h"
#include "game_helpers/bonuses/bonus_button.h"
#include "game_helpers/bonuses/bonus_gold_helper.h"
#include "game_helpers/goals_helper.h"
#include "game_properties.h"
#include "modes/game_event.h"
#include "profile.h"
#include "store/store.h"
#include "support/dialog_fixture.h"
#include "support/sdl_events.h"
#include "support/temp_dir.h"
#include "tutorial/tutorial_lesson.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_sequence.h"
#include "ui/text_manager.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace ZKTest {

// Records the bonus events the tutorial hears as (id, action); shown (so
// blocking) when told.
class BonusEventLesson : public TutorialLesson
{
public:
    using TutorialLesson::TutorialLesson;
    void onGameEvent(GameEvent& event) override
    {
        if (event.getType() == GameEvent::Bonus) {
            auto& bonus = static_cast<BonusEvent&>(event);
            events.emplace_back(bonus.getBonusId(), bonus.getAction());
        }
    }
    std::vector<std::pair<int, int>> events;
};

// Hands every file of the shipped packages the panel and its buy window
// draw from (the pictures, the made scenes and layouts, the other shipped
// interface and scenes, the particles and sounds of the bonuses; not the
// level set-up, chip kinds, movies, texts and fonts) to `add` (resource id,
// path under the media root, contents); with `accept`, only the ids it
// takes.
template <class Add, class Accept>
void addShippedContent(Add add, Accept accept)
{
    const std::filesystem::path media = ZK_MEDIA_DIR;
    for (const auto& item : std::filesystem::directory_iterator(media / "packages")) {
        const std::filesystem::path& list = item.path();
        // The level's own set-up, the chip kinds and the movies stay the
        // fixture's or out; without the fonts the texts keep their strings
        // and draw nothing.
        const std::string package = list.stem().string();
        if (package == "default" || package == "chips" || package == "movies" || package == "en" ||
            package == "fonts")
            continue;
        const std::string text = readWholeFile(list);
        const std::regex entry("name = \"([A-Za-z0-9_]+)\", filename = \"/([^\"]+)\"");
        for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it) {
            const std::string file = (*it)[2].str();
            const std::string id = (*it)[1].str();
            // The level fixture's own interface and field art stay.
            if (id == "ingame_interface_ui" || id.rfind("cells_", 0) == 0 || id.rfind("game_field_", 0) == 0 ||
                id.rfind("normalmaps_", 0) == 0 || id.rfind("chips_", 0) == 0)
                continue;
            if (std::filesystem::exists(media / file) && accept(id))
                add(id, file, readWholeFile(media / file));
        }
    }
}

template <class Add>
void addShippedContent(Add add)
{
    addShippedContent(add, [](const std::string&) { return true; });
}

class BonusPanelFixture
{
public:
    // Where the panel is placed: slot i's button is centred 80 * i to the
    // right of it.
    static constexpr float kPanelX = 200.0f;
    static constexpr float kPanelY = 600.0f;
    static constexpr float kFrame = DialogFixture::kFrame;

    BonusPanelFixture()
    {
        addShippedContent([&](const std::string& id, const std::string& file, const std::string& bytes) {
            d.level().addFile(id, file, bytes);
        });
        texts = std::make_unique<ZK::TextManager>();
        store = std::make_unique<Store>();
        properties = std::make_unique<GameProperties>();
        auto* sequence = new TutorialSequence("panel_test");
        lesson = new BonusEventLesson(sequence);
        sequence->appendLesson(lesson);
        TutorialManager::getInstance()->addSequence(sequence);

        d.level().enterLevel();
        goals = std::make_unique<GoalsHelper>("goals_dial_scene_xml");
        level().addHelper(goals.get());
    }

    ~BonusPanelFixture()
    {
        panel.reset();
        goals.reset();
        // The released buy window goes with the manager's next update.
        d.frames();
        TutorialManager::destroyInstance();
    }

    Profile& profile() { return *properties->getProfile(); }
    GameLevel& level() { return d.level().level(); }
    GameField* field() { return level().getField(); }

    // Unlocks the bonuses (in that order), then makes, adds, resets and
    // places the panel.
    void makePanel(const std::vector<int>& unlocked, float rotation = 0.0f)
    {
        for (int id : unlocked)
            profile().addUnlockedBonus(id);
        panel = std::make_unique<BonusGoldHelper>(goals.get());
        level().addHelper(panel.get());
        panel->reset();
        panel->setPanelPlacement(ZK::Vector2(kPanelX, kPanelY), rotation);
    }

    void own(int id, int count)
    {
        while (profile().getBonusCount(id) < count)
            profile().changeBonusCount(id, true);
    }

    // Where slot i's button is centred with the row unturned.
    static ZK::Vector2 slotPoint(int slot) { return ZK::Vector2(kPanelX + 80.0f * slot, kPanelY); }

    // One frame: the UI manager and the dialogs, then the panel.
    void frame()
    {
        d.frames();
        panel->update(kFrame);
    }
    // The mouse goes to the point and the left button down there, a frame,
    // then up at `releaseAt`, and a frame.
    void pressAndRelease(const ZK::Vector2& pressAt, const ZK::Vector2& releaseAt)
    {
        const int x = static_cast<int>(pressAt.x), y = static_cast<int>(pressAt.y);
        d.level().input({mouseMotion(x, y)});
        frame();
        d.level().input({mouseButton(true, SDL_BUTTON_LEFT, x, y)});
        frame();
        const int rx = static_cast<int>(releaseAt.x), ry = static_cast<int>(releaseAt.y);
        d.level().input({mouseMotion(rx, ry), mouseButton(false, SDL_BUTTON_LEFT, rx, ry)});
        frame();
    }
    void click(int slot) { pressAndRelease(slotPoint(slot), slotPoint(slot)); }

    // True while the marker of the node plays; it is stopped, so the next
    // play shows again.
    static bool played(AE::ISceneNode* node, const char* name)
    {
        AE::Marker* marker = node != nullptr ? node->findMarker(name) : nullptr;
        if (marker == nullptr)
            return false;
        const bool playing = marker->isPlaying();
        marker->stop(true);
        return playing;
    }
    bool visible(int slot, const char* node) const
    {
        AE::ISceneNode* found = panel->getSlot(slot)->findChild(node);
        return found != nullptr && found->isVisible();
    }

    DialogFixture d;
    std::unique_ptr<ZK::TextManager> texts;
    std::unique_ptr<Store> store;
    std::unique_ptr<GameProperties> properties;
    BonusEventLesson* lesson = nullptr;
    std::unique_ptr<GoalsHelper> goals;
    std::unique_ptr<BonusGoldHelper> panel;
};

} // namespace ZKTest
