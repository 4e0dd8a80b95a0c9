// The shipped dialogs' layouts: a rerun of the scene maker writes them byte
// for byte and lists them; and the dialogs of a level's end and of its menu,
// built over the shipped media, find every node, marker, widget and picture
// they use, with their texts in the strings.
#include "scene_maker.h"
#include "shipped_application_fixture.h"

#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/sprite_xml_cache_mode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "dialogs/confirm_window.h"
#include "dialogs/cutscenes_window.h"
#include "dialogs/fail_level_window.h"
#include "dialogs/help_window.h"
#include "dialogs/ingame_menu_window.h"
#include "dialogs/map_menu_window.h"
#include "dialogs/nomoves_level_window.h"
#include "dialogs/options_window.h"
#include "dialogs/reset_question_window.h"
#include "game_application.h"
#include "game_state_manager.h"
#include "lua_script_2.h"
#include "modes/main_mode.h"
#include "string_utils.h"
#include "support/media_root.h"
#include "support/temp_dir.h"
#include "ui/text_manager.h"
#include "ui/ui_check_box.h"
#include "ui/ui_widget.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Root of the media as shipped. The first two tests read it directly, comparing or parsing the
// files where they lie.
const std::filesystem::path kMedia = ZK_MEDIA_DIR;

TEST(LevelEndDialogsMakerTest, RerunWritesTheShippedLayoutsByteForByte)
{
    // The maker writes into a temporary directory, so the shipped layouts stay as they are and
    // serve as the expected bytes.
    ZKTest::TempDir out;
    std::string error;
    ASSERT_TRUE(ZKScene::writeScenes(out.path(), error)) << error;
    // With an empty list the loop below would run no checks and the test would pass.
    ASSERT_FALSE(ZKScene::madeLayouts().empty());
    const std::string package = ZKTest::readWholeFile(kMedia / "packages/made_scenes.lua");
    for (const ZKScene::MadeLayout& layout : ZKScene::madeLayouts()) {
        const std::string file = "ui/" + layout.file;
        const std::string made = ZKTest::readWholeFile(out.path() / file);
        // Two empty strings would compare equal on the next line, so the made file must have
        // content before the comparison means anything.
        EXPECT_FALSE(made.empty()) << file;
        EXPECT_EQ(ZKTest::readWholeFile(kMedia / file), made) << file << " differs: rerun zk_make_scenes";
        // The entry is matched as exact text, spaces included, with a slash before the path. A
        // layout with id "a" and file "b.lua" needs { name = "a", filename = "/ui/b.lua" } in the
        // package.
        EXPECT_NE(package.find("{ name = \"" + layout.id + "\", filename = \"/" + file + "\" }"), std::string::npos)
            << layout.id << " is listed";
    }
}

// The layouts parse with the reference compiler.
TEST(LevelEndDialogsMakerTest, LayoutsParseWithLuac)
{
    // The shell's command -v exits with a status other than 0 when the compiler is not on the
    // PATH, and the test is then skipped instead of failed.
    if (std::system("command -v luac5.1 > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "luac5.1 is not installed";
    for (const ZKScene::MadeLayout& layout : ZKScene::madeLayouts()) {
        const std::string file = (kMedia / "ui" / layout.file).string();
        // The -p option parses without writing a compiled file, so nothing is left beside the
        // layouts. The -- ends the options, and the quotes keep a path with spaces in one piece.
        EXPECT_EQ(std::system(("luac5.1 -p -- '" + file + "'").c_str()), 0) << layout.file;
    }
}

// The helpers work on any dialog or subtree passed in. Scene nodes and widgets number their types
// separately: 4 is a text node and 1 a sprite node, while type 1 of a widget is a button.
class ShippedLevelEndDialogsTest : public ZKTest::ShippedApplicationTest
{
protected:
    // Every text of the dialog that shows a text key has it in the strings,
    // and no text shown as it stands is a text key (the player would read
    // the key); every sprite has its picture.
    static void expectTextsAndPictures(AE::ISceneNode* root, const std::string& dialog)
    {
        for (AE::ISceneNode* node : root->getDescendants()) {
            // The type number is what makes the unchecked static_cast below valid, so it has to
            // stay in step with the class cast to.
            if (node->getType() == 4) {
                auto* text = static_cast<AE::TextSceneNode*>(node);
                const std::string content = ZK::wstringToString(text->getText());
                // A text left empty in the layout, for instance one filled in later, has no key to
                // look up and is passed over.
                if (!content.empty()) {
                    // Comparing the two flags catches both mistakes. A localised text whose key is
                    // missing gives false against true, and a raw text that happens to be a key,
                    // such as FAIL_SCORE, gives true against false.
                    EXPECT_EQ(ZK::TextManager::getInstance()->getText(content) != ZK::TextManager::getErrorText(),
                              text->getLocaleEnabled())
                        << dialog << ": " << content << (text->getLocaleEnabled() ? " is no key" : " shown raw");
                }
            } else if (node->getType() == 1) {
                EXPECT_NE(static_cast<AE::SpriteSceneNode*>(node)->getSprite(), nullptr)
                    << dialog << ": " << node->getName();
            }
        }
    }

    static void expectButtons(DialogWindow& dialog, const std::vector<std::string>& names)
    {
        for (const std::string& name : names) {
            ZK::UIWidget* button = dialog.getWidget()->findChild(name);
            // A failed ASSERT leaves this helper but not the test that called it: the names after
            // the missing one go unchecked, and the test carries on with its next line.
            ASSERT_NE(button, nullptr) << name;
            EXPECT_EQ(button->getType(), 1) << name << " is a button";
        }
    }

    static void expectMarkers(DialogWindow& dialog, const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            EXPECT_NE(dialog.getRoot()->findMarker(name), nullptr) << name;
    }

    // The search starts at the given node, which may be a panel inside a dialog, so names that
    // repeat from panel to panel can be checked in each. The node must not be null.
    static void expectNodes(AE::ISceneNode* root, int type, const std::vector<std::string>& names)
    {
        for (const std::string& name : names) {
            AE::ISceneNode* node = root->findChild(name.c_str());
            ASSERT_NE(node, nullptr) << name;
            EXPECT_EQ(node->getType(), type) << name;
        }
    }

};

TEST_F(ShippedLevelEndDialogsTest, QuestionsHelpCreditsAndMenuHaveTheirButtons)
{
    ConfirmWindow exitLevel("confirm_exit_level_window_ui", "ConfirmExitLevelWindow");
    ConfirmWindow quit("exit_question_window_ui", "ExitQuestionWindow");
    HelpWindow help;
    CutscenesWindow credits;
    IngameMenuWindow menu;
    for (ConfirmWindow* question : {&exitLevel, &quit})
        expectButtons(*question, {"btnAccept", "btnReject"});
    expectButtons(help, {"btnClose"});
    expectButtons(credits, {"btnClose"});
    expectButtons(menu, {"btnAccept", "btnClose", "btnMap", "btnHelp"});
    // The vector's type is spelled out because the pointers are to different classes, from which a
    // braced list alone cannot deduce a common type.
    for (DialogWindow* dialog : std::vector<DialogWindow*>{&exitLevel, &quit, &help, &credits, &menu}) {
        ASSERT_NE(dialog->getRoot(), nullptr);
        expectMarkers(*dialog, {"init", "show", "hide"});
        expectTextsAndPictures(dialog->getRoot(), dialog->getWidget()->getName());
        // Building a dialog must not show it: no call here has asked for that yet.
        EXPECT_EQ(dialog->getState(), DialogWindow::kHidden);
    }
}

TEST_F(ShippedLevelEndDialogsTest, FailDialogHasItsScoreTitleListsAndSocialButtons)
{
    FailLevelWindow fail;
    ASSERT_NE(fail.getRoot(), nullptr);
    expectButtons(fail, {"btnReplay", "btnClose", "facebook_btn_left", "facebook_btn_bottom"});
    expectMarkers(fail, {"init", "show", "hide", "leftPanel", "bottomPanel", "stars0"});
    expectNodes(fail.getRoot(), 4, {"#score", "#levelNum", "#left_list_title", "#bottom_list_title"});
    for (const char* list : {"leftListFriends", "bottomListFriends"})
        EXPECT_NE(fail.getWidget()->findChild(list), nullptr) << list;
    expectTextsAndPictures(fail.getRoot(), "fail");
    // FailLevelWindow::setResult takes the score as a string, such as "1200", so the translated
    // format has to keep a %s. A translation that drops it fails here.
    EXPECT_NE(ZK::TextManager::getInstance()->getText("FAIL_SCORE").find(u"%s"), std::u16string::npos)
        << "the score arrives as a text";
}

TEST_F(ShippedLevelEndDialogsTest, NomovesDialogHasItsGoalPanelsPriceAndBalances)
{
    NomovesLevelWindow nomoves;
    AE::ISceneNode* root = nomoves.getRoot();
    ASSERT_NE(root, nullptr);
    expectButtons(nomoves, {"btnContinue", "btnEndLevel"});
    expectMarkers(nomoves, {"init", "show", "hide", "goals1", "goals2"});
    expectNodes(root, 4, {"#score_target_text", "#gold", "#silver", "#price", "#title", "#levelNum"});
    expectNodes(root, 1, {"#limit_icon"});
    // Both panels hold nodes of the same names, so each lookup starts from its own panel. The null
    // check comes first because expectNodes calls through the pointer.
    for (const char* panel : {"target1", "target2"}) {
        ASSERT_NE(root->findChild(panel), nullptr) << panel;
        expectNodes(root->findChild(panel), 1, {"icon", "check", "uncheck"});
        expectNodes(root->findChild(panel), 4, {"text"});
    }
    EXPECT_NE(ZK::TextManager::getInstance()->getText("SCORE_TARGET").find(u"%d"), std::u16string::npos);

    // The setters run before the check, so that it sees the texts and pictures as they stand for
    // each limit type, not just those of the fresh layout.
    for (int type : {0, 1}) {
        nomoves.setLimitType(type);
        nomoves.setGoals(1, 3, 6, 4, 0);
        expectTextsAndPictures(root, "nomoves, limit " + std::to_string(type));
    }
    // The limit type is still 1 from the loop's last round. This call varies the goals alone.
    nomoves.setGoals(2, 3, 5, 4, 0);
    expectTextsAndPictures(root, "nomoves, tiles and strong walls");
}

// The first level of the shipped list, whose title is a text key.
std::unique_ptr<LevelInfo> firstShippedLevel()
{
    // Walks down to the first level: first entry of episodes, first of its parts, first of its
    // levels. A missing table or an empty list on the way gives nullptr, which the caller has to
    // check.
    ZK::LuaScript script;
    if (!script.load("main_mode_lua", "default") || !script.openTable("episodes"))
        return nullptr;
    // The iterator is compared with end() before the entry is opened, so an empty list is caught.
    // It is fetched anew at each depth, since begin() refers to the table open at that moment.
    ZK::LuaScript::Iterator it = script.begin();
    if (it == script.end() || !script.openIteratedTable() || !script.openTable("parts"))
        return nullptr;
    it = script.begin();
    if (it == script.end() || !script.openIteratedTable() || !script.openTable("levels"))
        return nullptr;
    it = script.begin();
    if (it == script.end() || !script.openIteratedTable())
        return nullptr;
    // Reads the level from the table opened last. The script is destroyed on return, so the level
    // is used without it from here on.
    return std::make_unique<LevelInfo>(script, nullptr, "");
}

// The level's end windows show the level's title as the map and the play
// window do: a title given as a text key localised, any other as it stands.
TEST_F(ShippedLevelEndDialogsTest, TheLevelsEndWindowsShowItsTitleLocalised)
{
    // Declared before the windows and so destroyed after them: fail is handed a bare pointer to
    // it.
    const std::unique_ptr<LevelInfo> level = firstShippedLevel();
    ASSERT_NE(level, nullptr);
    // A first level with a plain title would leave the localised path untested, so the test stops
    // here if the shipped list changes that way.
    ASSERT_TRUE(level->isTitleKey());
    const std::u16string title = ZK::TextManager::getInstance()->getText(level->getTitle());
    // If the title's string were missing, both sides of the later comparisons could be the same
    // error text and agree.
    ASSERT_NE(title, ZK::TextManager::getErrorText());
    // Gives the text the player would read, whether the window stored the key with localisation on
    // or the finished text with it off. The node's type is not checked here.
    auto shown = [](DialogWindow& dialog) {
        auto* text = static_cast<AE::TextSceneNode*>(dialog.getRoot()->findChild("#levelNum"));
        return !text->getLocaleEnabled() ? text->getText()
                                          : ZK::TextManager::getInstance()->getText(
                                                ZK::wstringToString(text->getText()));
    };

    FailLevelWindow fail;
    fail.setResult("1200", level.get());
    EXPECT_EQ(shown(fail), title);
    expectTextsAndPictures(fail.getRoot(), "fail");
    NomovesLevelWindow nomoves;
    nomoves.setLevelTitle(level->getTitle(), level->isTitleKey());
    EXPECT_EQ(shown(nomoves), title);
    expectTextsAndPictures(nomoves.getRoot(), "nomoves");

    // Reuses the window that has just shown a key, so the plain title must also switch
    // localisation off. Left on, "Sunset 9" would be looked up as a key.
    nomoves.setLevelTitle("Sunset 9", false);
    EXPECT_EQ(shown(nomoves), u"Sunset 9") << "a title that is no key";
}

// Every button of a level's end window lies on the window's panel.
TEST_F(ShippedLevelEndDialogsTest, TheLevelsEndWindowsButtonsLieOnTheirPanel)
{
    FailLevelWindow fail;
    NomovesLevelWindow nomoves;
    struct Case
    {
        DialogWindow* dialog;
        std::vector<std::string> buttons;
    } cases[] = {{&fail, {"btnReplay", "btnClose", "facebook_btn_left", "facebook_btn_bottom"}},
                 {&nomoves, {"btnContinue", "btnEndLevel"}}};
    for (const Case& c : cases) {
        AE::ISceneNode* root = c.dialog->getRoot();
        ASSERT_NE(root, nullptr);
        // Updates the tree with a zero time step before world positions are read, so that
        // animations are not moved on.
        root->update(0.0f);
        AE::ISceneNode* panel = root->findChild("panel");
        ASSERT_NE(panel, nullptr);
        const ZK::Vector2 topLeft = panel->getWorldPosition();
        // Panel and buttons are compared as upright rectangles, from the world position to that
        // plus the bounding size. With a panel from (100, 50) to (700, 450), a button at (650,
        // 400) sized 80 by 40 ends at (730, 440) and fails on x alone. Touching the edge passes.
        const ZK::Vector2 bottomRight = topLeft + panel->getBoundingSize();
        for (const std::string& name : c.buttons) {
            SCOPED_TRACE(c.dialog->getWidget()->getName() + " " + name);
            AE::ISceneNode* look = root->findChild(name.c_str());
            ASSERT_NE(look, nullptr);
            const ZK::Vector2 from = look->getWorldPosition();
            const ZK::Vector2 to = from + look->getBoundingSize();
            EXPECT_GE(from.x, topLeft.x);
            EXPECT_GE(from.y, topLeft.y);
            EXPECT_LE(to.x, bottomRight.x);
            EXPECT_LE(to.y, bottomRight.y);
        }
    }
}

// The menus with volume bars, the options' check boxes and markers, and the
// held reset question.
TEST_F(ShippedLevelEndDialogsTest, MenusHaveTheirBarsButtonsCheckBoxesAndCount)
{
    IngameMenuWindow ingame;
    MapMenuWindow map;
    OptionsWindow options;
    ResetQuestionWindow reset;
    expectButtons(map, {"btnAccept", "btnClose", "btnMainMenu", "btnHelp", "btnAuthors"});
    expectButtons(options, {"btnReset", "btnAccept", "btnClose", "btnAuthors"});
    expectButtons(reset, {"btnReject"});
    EXPECT_EQ(reset.getWidget()->findChild("btnAccept"), nullptr) << "held on its scene node, not clicked";
    expectNodes(reset.getRoot(), 1, {"btnAccept"});
    expectNodes(reset.getRoot(), 4, {"#timer"});
    expectMarkers(options, {"ingame_menu", "main_menu"});
    expectNodes(options.getRoot(), 4, {"#facebook_btn_text"});
    expectNodes(options.getRoot(), 1, {"facebook_btn"});
    for (const char* name : {"checkFullScreen", "checkGameCursor"}) {
        // The cast gives nullptr both for a missing widget and for one of another class, so the
        // one check below covers both.
        auto* box = dynamic_cast<ZK::UICheckBox*>(options.getWidget()->findChild(name));
        ASSERT_NE(box, nullptr) << name;
        // The mark is resolved by this explicit call, which has to come before getCheckWidget.
        box->resolveCheckWidget();
        EXPECT_NE(box->getCheckWidget(), nullptr) << name << " has its mark";
    }
    for (DialogWindow* dialog : std::vector<DialogWindow*>{&ingame, &map, &options, &reset}) {
        ASSERT_NE(dialog->getRoot(), nullptr);
        expectMarkers(*dialog, {"init", "show", "hide"});
        expectTextsAndPictures(dialog->getRoot(), dialog->getWidget()->getName());
    }
    // Each bar's thumb travels along its key frames, and its marker shows it.
    for (DialogWindow* dialog : std::vector<DialogWindow*>{&ingame, &map, &options}) {
        for (const char* name : {"#soundBar", "#musicBar"}) {
            SCOPED_TRACE(dialog->getWidget()->getName() + " " + name);
            AE::ISceneNode* bar = dialog->getRoot()->findChild(name);
            ASSERT_NE(bar, nullptr);
            // Searched from the bar, not from the dialog's root, because the sound and the music
            // bar each have a node of this name.
            AE::ISceneNode* thumb = bar->findChild("#thumb");
            ASSERT_NE(thumb, nullptr);
            // With a single key frame the first and last index would both be 0, and the comparison
            // below would set a position against itself.
            ASSERT_GE(thumb->getKeyFramesCount(), 2);
            // Compares the two ends of the travel: the last key must lie to the right of the
            // first. Keys in between are not checked.
            EXPECT_GT(thumb->getFloatKey(thumb->getKeyFramesCount() - 1, "posX"), thumb->getFloatKey(0, "posX"));
            AE::Marker* thumbs = bar->findMarker("#thumbs");
            ASSERT_NE(thumbs, nullptr);
            ASSERT_EQ(thumbs->getTrackCount(), 1);
            // Compares node pointers, so the marker's one track must drive this bar's own thumb
            // and not a node of the same name elsewhere.
            EXPECT_EQ(thumbs->getTrack(0)->node, thumb);
            EXPECT_EQ(bar->findMarker("#ver"), nullptr);
        }
    }
}

} // namespace
