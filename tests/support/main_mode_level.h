#pragma once
// The main mode driving a level state of the level fixture: a one-part tree
// of six levels ("lv0" .. "lv5", ids 0 to 5) on a level scene with every
// anchor the mode asks for, the shipped panels of the goals, the score bar,
// the score texts and the limit, a profile and the store. The field's chips
// are plain chips in three colours, a wall that is a level goal and the
// special chips Bomb, Cross and Star.
#include "chip.h"
#include "dialogs/dialog_window.h"
#include "ui/ui_button.h"
#include "ui/ui_function_list.h"
#include "game_field.h"
#include "game_helpers/goals_helper.h"
#include "game_helpers/limit_helper.h"
#include "game_helpers/progress_helper.h"
#include "game_properties.h"
#include "modes/main_mode.h"
#include "store/store.h"
#include "support/bonus_panel_content.h"
#include "support/level_fixture.h"
#include "support/scene_writer.h"
#include "timer_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

namespace ZKTest {

inline const char* const kLevelEndPrototypes = R"(ChipPrototypes = {
  { Name = "Simple", DropRate = 1, Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 } } },
  { Name = "GoalWall", Behavior = { { Name = "Wall", CanFalling = 0, CanIterateWithGroup = 0, LevelGoal = 1,
                                      score = 20 } } },
  { Name = "Bomb", Behavior = { { Name = "Bomb", MultipleColors = 1, score = 60 } } },
  { Name = "Cross", Behavior = { { Name = "Cross", MultipleColors = 1, score = 60 } } },
  { Name = "Star", Behavior = { { Name = "Star", MultipleColors = 1, score = 60 } } },
}
)";

// Copies the shipped dialogs' layouts and scenes, the interface's pictures
// and the fonts into the fixture's media (the fixture's own field art and
// interface stay): the main mode's activation builds its level dialogs from
// them.
inline void shipDialogContent(LevelFixture& f)
{
    auto shippedText = [](const std::string& relative) {
        std::ifstream in(std::string(ZK_MEDIA_DIR) + "/" + relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    static const std::regex entry("name *= *\"([^\"]+)\", *filename *= *\"/([^\"]+)\"");
    for (const char* package : {"art.lua", "fonts.lua", "made_ui.lua", "made_scenes.lua", "ui.lua"}) {
        const std::string list = shippedText(std::string("packages/") + package);
        for (auto it = std::sregex_iterator(list.begin(), list.end(), entry); it != std::sregex_iterator(); ++it) {
            const std::string id = (*it)[1];
            const std::string path = (*it)[2];
            if (id == "ingame_interface_ui" || id == "limit_helper_ui" || id.rfind("cells_", 0) == 0 ||
                id.rfind("game_field_", 0) == 0 || id.rfind("normalmaps_", 0) == 0 || id.rfind("chips_", 0) == 0)
                continue;
            f.addFile(id, path, shippedText(path));
        }
    }
}

// Lets the dialog manager free the released dialogs, and then those their
// own destructors released, before the manager goes.
inline void settleDialogs(LevelFixture& f)
{
    for (int i = 0; i < 3; ++i)
        f.dialogs().update(0.0f);
}

class MainModeLevel
{
public:
    static LevelFixture::Options options(const char* prototypes = kLevelEndPrototypes, bool withMovieState = false)
    {
        LevelFixture::Options o;
        o.prototypes = prototypes;
        o.withMovieState = withMovieState;
        return o;
    }

    // The field's chips: `prototypes` in place of the fixture's own. With
    // `withMovieState` the manager keeps its movie state for the mode's movies.
    explicit MainModeLevel(const char* prototypes = kLevelEndPrototypes, bool withMovieState = false)
        : f(options(prototypes, withMovieState))
    {
        std::vector<SceneObject> extra;
        for (const char* name : {"score", "moves", "bonusPanel"})
            for (const char* side : {"@h:", "@v:"})
                extra.push_back(anchor(side + std::string(name)));
        // The row of the passive bonuses.
        for (const char* side : {"@h:", "@v:"})
            extra.push_back(anchor(side + std::string("passiveBonusPanel")));
        f.addFile("end_level_scene_xml", "scenes/end_level_scene.xml", levelSceneXml(extra));
        std::string levels;
        for (int i = 0; i < 6; ++i)
            levels += "{ file = \"lv" + std::to_string(i) +
                      "\", back1 = \"test_background_xml\", back2 = \"end_level_scene_xml\" },";
        f.addFile("main_mode_lua", "main_mode.lua",
                  "episodes = { { mapScene = \"map\", parts = { { levels = {" + levels + "} } } } }");
        for (const char* scene : {"goals_dial_scene", "score_scene", "score_text_scene", "limit_helper_scene",
                                  "limit_preview", "move_warning"})
            f.addFile(std::string(scene) + "_xml", std::string("scenes/") + scene + ".xml",
                      shipped(std::string("scenes/") + scene + ".xml"));
        f.addFile("limit_helper_ui", "ui/limit_helper.lua", shipped("ui/limit_helper.lua"));
        addBonusPanelContent(f);
    }

    ~MainModeLevel()
    {
        // The loads end before the mode goes; one left running keeps it and
        // all the rest (loading_jobs.h).
        if (!f.endJobs())
            return;
        f.level().setMode(nullptr);
        mode.reset();
        settleDialogs(f);
    }

    // Writes level `index` with the keys of its table "GameField", plays it
    // until the field has appeared and the limit's intro has ended.
    // With `activate` the mode is activated first (it then has its dialogs).
    void play(const std::string& keys, int index = 0, bool activate = false)
    {
        const std::string name = "lv" + std::to_string(index);
        f.addFile(name + "_lua", "levels/" + name + ".lua",
                  "GameField = {\n  Grid = {},\n  AvailableChips = { \"Simple_R\", \"Simple_G\", \"Simple_B\" },\n" +
                      keys + "\n}\n");
        mode = std::make_unique<MainMode>("");
        if (activate)
            mode->activate();
        mode->selectLevel(0, 0, index);
        ASSERT_NO_FATAL_FAILURE(f.waitForJobs());
        f.frames();
        // An active mode has its intro's load begun first: the level's own
        // load begins in the frame above, and is waited for too, so that the
        // frames below count the field's entry and the limit's intro alone
        // (on a loaded machine the load took up to 460 frames beside it).
        ASSERT_NO_FATAL_FAILURE(f.waitForJobs());
        for (int i = 0; i < 900 && !(mode->isLevelStarted() && mode->isBeginEventSent()); ++i)
            f.frames();
        ASSERT_TRUE(mode->isLevelStarted());
        ASSERT_TRUE(mode->isBeginEventSent());
    }

    // Points scored by a chip: the attempt has started.
    void score(int points)
    {
        BehaviorInfo info;
        info.type = 1;
        info.score = points;
        mode->addChipScore(info, nullptr);
    }

    // The level's goal wall destroyed.
    void destroyGoalWall()
    {
        ChipInfo info;
        info.mTypes = {4};
        info.mLevelGoalCount = 1;
        mode->onChipDestroyed(info);
    }

    // Frames as the application runs them: the dialog manager, then the
    // UI manager and the states.
    void frames(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            // The dialogs' scenes play on the frame clock.
            mTicks += 17;
            FieldFixture::setTicks(mTicks);
            mTimers->update();
            f.dialogs().update(LevelFixture::kStep);
            f.frames();
        }
    }

    // Runs frames until `done` holds, at most `limit`; true when it held.
    template <class Done>
    bool runUntil(Done done, int limit = 3000)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            frames();
        }
        return done();
    }

    void shipDialogs() { shipDialogContent(f); }

    // Clicks the dialog's button of that name; false without one.
    static bool clickButton(DialogWindow* dialog, const std::string& name)
    {
        ZK::UIWidget* widget = dialog->getWidget() != nullptr ? dialog->getWidget()->findChild(name) : nullptr;
        auto* button = dynamic_cast<ZK::UIButton*>(widget);
        if (button == nullptr)
            return false;
        button->getClickedHandlers()->run();
        return true;
    }

    static std::string shippedText(const std::string& relative)
    {
        std::ifstream in(std::string(ZK_MEDIA_DIR) + "/" + relative, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    bool shows(GameLevelEffect effect) { return f.level().getShownEndEffect() == f.level().getEndEffectScene(effect); }
    GameField& field() { return *f.level().getField(); }
    TimerHelper* timer() { return static_cast<TimerHelper*>(mode->getHelper(2)); }
    MoveLimitHelper* moves() { return mode->getMoveLimitHelper(); }
    Profile& profile() { return *properties.getProfile(); }
    // Live chips with a special behaviour (bombs, waves, crosses, stars).
    int specialChips()
    {
        int count = 0;
        for (Chip* chip : field().getChips()) {
            if (chip->mDead)
                continue;
            for (int type = 10; type <= 21; ++type)
                if (chip->mBehaviors.findBehavior(type) != nullptr) {
                    ++count;
                    break;
                }
        }
        return count;
    }

    LevelFixture f;
    int64_t mTicks = 1000;
    ForJobs<ZK::TimerManager> mTimers = makeTimers(mTicks);
    ForJobs<GameProperties> mProperties = makeForJobs<GameProperties>();
    GameProperties& properties = *mProperties;
    ForJobs<Store> mStore = makeForJobs<Store>();
    Store& store = *mStore;
    ForJobs<MainMode> mode;

private:
    static ForJobs<ZK::TimerManager> makeTimers(int64_t ticks)
    {
        FieldFixture::setTicks(ticks);
        return makeForJobs<ZK::TimerManager>();
    }
    static std::string shipped(const std::string& relative) { return shippedText(relative); }
    static SceneObject anchor(const std::string& name)
    {
        SceneObject o;
        o.type = "Node";
        o.name = name;
        o.parameters = withAttribute(visibleParameters(50, 50), "Z", "1");
        return o;
    }
};

} // namespace ZKTest
