#pragma once
// The options, the reset question and the credits as the game ships them
// (the scene maker's scenes and layouts over the shipped pictures) in the
// menu fixture, and where their parts stand on the screen, read from their
// scenes.
#include "animationeditor/scenenode.h"
#include "dialogs/dialog_window.h"
#include "game/dialogs/menu_fixture.h"
#include "game/dialogs/shipped_dialog_content.h"
#include "game/facebook/ui/social_ui_content.h"
#include "level_end_dialogs.h"

namespace ZKTest {

inline void addMadeMenus(MenuFixture& m)
{
    addShippedArt(m.f.level(), {"ui"});
    addMadeFiles(m.f.level(),
                 {
                     {"options_window_scene_xml", "scenes/options.xml", ZKScene::optionsWindowScene},
                     {"options_window_ui", "ui/options.lua", ZKScene::optionsWindowLayout},
                     {"reset_question_window_scene_xml", "scenes/reset.xml", ZKScene::resetQuestionWindowScene},
                     {"reset_question_window_ui", "ui/reset.lua", ZKScene::resetQuestionWindowLayout},
                     {"authors_window_scene_xml", "scenes/authors.xml", ZKScene::authorsWindowScene},
                     {"authors_window_ui", "ui/authors.lua", ZKScene::authorsWindowLayout},
                 });
    // The options own the social connection's status dialog.
    addSocialUiFiles(m.f.level());
}

// The middle of the picture of the node `name` of the dialog.
inline ZK::Vector2 middleOf(const DialogWindow& dialog, const char* name)
{
    AE::ISceneNode* node = dialog.getRoot() != nullptr ? dialog.getRoot()->findChild(name) : nullptr;
    if (node == nullptr)
        return {-100.0f, -100.0f};
    const ZK::Vector2 size = node->getSize();
    return node->getWorldPosition() + ZK::Vector2(size.x / 2.0f, size.y / 2.0f);
}

// Where the value `value` lies on the made volume bar `name`: its thumb
// travels 240 pixels along the middle of a 24-pixel groove.
inline ZK::Vector2 madeBarPoint(const DialogWindow& dialog, const char* name, float value)
{
    AE::ISceneNode* bar = dialog.getRoot() != nullptr ? dialog.getRoot()->findChild(name) : nullptr;
    if (bar == nullptr)
        return {-100.0f, -100.0f};
    return bar->getWorldPosition() + ZK::Vector2(240.0f * value, 12.0f);
}

} // namespace ZKTest
