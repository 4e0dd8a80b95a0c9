/*
 * Polls the move limit and the screen orientation once per update, and turns a change in either
 * into a marker or a new layout of one owned scene.
 */
#include "game_level/move_warning.h"

#include "animationeditor/scenenode.h"
#include "game_helpers/limit_helper.h"
#include "game_state_manager.h"
#include "orientation_layout.h"

#include <string>

namespace {

int32_t currentOrientation()
{
    return GameStateManager::hasInstance() ? GameStateManager::getInstance()->getOrientation() : 0;
}

// Without a game-state manager there is no screen to lay the scene out for.
void layOut(AE::ISceneNode* scene)
{
    if (GameStateManager::hasInstance())
        applyOrientationLayout(scene);
}

} // namespace

MoveWarning::MoveWarning() : mScene(AE::ISceneNode::loadScene("move_warning_xml")), mOrientation(currentOrientation())
{
    if (mScene != nullptr) {
        layOut(mScene);
        mScene->stop(true);
    }
}

MoveWarning::~MoveWarning()
{
    delete mScene;
}

void MoveWarning::setLimitHelper(MoveLimitHelper* helper)
{
    mHelper = helper;
    // With null the old count stays, which is harmless: update() reads it only with a helper, and
    // setting one overwrites it.
    if (helper != nullptr)
        mCount = helper->getMovesLeft() + helper->getPendingMoves();
}

void MoveWarning::update(float dt)
{
    if (mScene == nullptr)
        return;
    const int32_t orientation = currentOrientation();
    if (orientation != mOrientation) {
        layOut(mScene);
        mOrientation = orientation;
    }
    if (mHelper != nullptr) {
        const int32_t n = mHelper->getMovesLeft() + mHelper->getPendingMoves();
        // Amounts above 5 leave mCount alone: set at 7, a drop to 6 plays nothing, then 3 plays
        // "3" once, skipping "5" and "4".
        if (n >= 0 && n <= 5 && n != mCount) {
            mCount = n;
            mScene->playMarkerIfExists(std::to_string(n), true);
        }
    }
    mScene->update(dt);
}

void MoveWarning::render()
{
    if (mScene != nullptr)
        mScene->renderTree();
}
