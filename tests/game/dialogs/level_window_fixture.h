#pragma once
// The level's dialogs over the dialog fixture: the game's own scenes and
// layouts of the start dialog, the win dialog and the passive bonus's
// description (from the scene maker), the shipped pictures they draw, the
// store, a bare profile, the texts the dialogs format, and levels whose
// files the tests write.
#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "dialogs/dialog_window.h"
#include "game/dialogs/shipped_dialog_content.h"
#include "game/facebook/ui/social_ui_content.h"
#include "game_properties.h"
#include "level_dialog_scenes.h"
#include "lua_script_2.h"
#include "modes/main_mode.h"
#include "profile.h"
#include "store/store.h"
#include "string_utils.h"
#include "support/dialog_fixture.h"
#include "support/temp_dir.h"
#include "tutorial/tutorial_manager.h"
#include "ui/text_manager.h"
#include "ui/ui_widget.h"

#include <memory>
#include <string>

namespace ZKTest {

class LevelWindowFixture
{
public:
    LevelWindowFixture()
    {
        addShippedArt(f.level(), {"ui", "level", "targets"});
        addMadeFiles(f.level(),
                     {
                         {"win_level_window_scene_xml", "scenes/win.xml", ZKScene::winLevelWindowScene},
                         {"win_level_window_ui", "ui/win.lua", ZKScene::winLevelWindowLayout},
                         {"play_level_window_scene_xml", "scenes/play.xml", ZKScene::playLevelWindowScene},
                         {"play_level_window_ui", "ui/play.lua", ZKScene::playLevelWindowLayout},
                         {"info_passive_bonus_window_scene_xml", "scenes/info.xml", ZKScene::infoPassiveBonusWindowScene},
                         {"info_passive_bonus_window_ui", "ui/info.lua", ZKScene::infoPassiveBonusWindowLayout},
                     });
        // The dialogs' friends' rows and their own status dialogs.
        addSocialUiFiles(f.level());

        texts = std::make_unique<ZK::TextManager>();
        texts->setText("SCORE_TARGET", u"Reach %d points");
        texts->setText("FALLING_TARGET", u"Bring down %d targets");
        texts->setText("STRONG_WALLS_TARGET", u"Break %d strong walls");
        texts->setText("WALLS_TARGET", u"Break %d walls");
        setPurseAndPriceTexts(*texts);
        store = std::make_unique<Store>();
        properties = std::make_unique<GameProperties>();
    }

    ~LevelWindowFixture() { TutorialManager::destroyInstance(); }

    // Replaces a made file (a scene without a marker, say).
    void replaceFile(const std::string& id, const std::string& relative, const std::string& bytes)
    {
        f.level().addFile(id, relative, bytes);
    }

    // A level of the main mode whose file "<file>_lua" holds `fileText` (none
    // is written when empty).
    std::unique_ptr<LevelInfo> makeLevel(const std::string& file, const std::string& fileText,
                                         const std::string& title = "Level 7")
    {
        if (!fileText.empty())
            f.level().addFile(file + "_lua", "levels/" + file + ".lua", fileText);
        const std::string id = "entry_" + file + "_lua";
        f.level().addFile(id, "levels/entry_" + file + ".lua",
                          "Entry = { file = \"" + file + "\", title = \"" + title + "\" }\n");
        ZK::LuaScript script;
        if (!script.load(id, "default") || !script.openTable("Entry"))
            return nullptr;
        auto level = std::make_unique<LevelInfo>(script, nullptr, "");
        script.closeTable();
        return level;
    }

    Profile& profile() { return *GameProperties::getInstance()->getProfile(); }

    // The text a node of the dialog shows (empty when there is no such text node).
    static std::string textOf(DialogWindow& dialog, const std::string& name)
    {
        auto* node = dynamic_cast<AE::TextSceneNode*>(dialog.getRoot()->findChild(name.c_str()));
        return node != nullptr ? ZK::wstringToString(node->getText()) : std::string();
    }

    DialogFixture f;
    std::unique_ptr<ZK::TextManager> texts;
    std::unique_ptr<Store> store;
    std::unique_ptr<GameProperties> properties;
};

} // namespace ZKTest
