#pragma once
#include "dialogs/dialog_window.h"

#include <string>

namespace AE {
class ISceneNode;
class TextSceneNode;
}

// The level's limit ran out before its goals were met
// ("nomoves_level_window_ui", "NomovesLevelWindow"): the goals with the
// progress reached, a check on each goal met, what the offer adds ("+5
// moves", "+15 seconds") and its price beside the silver coin it is paid in
// ("Price 250"), and the player's purses, each beside its own coin and named
// ("You have 190 silver", "You have 20 gold").
// "btnContinue" buys the extension with silver (result 1; the main mode adds
// it and the level goes on; short of silver the player is told so and
// nothing is taken), "btnEndLevel" ends the level (result 0).
//
// The main mode creates it with its level dialogs, sets goals, title and
// limit kind when a level is prepared, and listens to it. The goal icons it
// makes are nodes of its scene and go with it. Main thread only.
class NomovesLevelWindow : public DialogWindow
{
public:
    static constexpr int kEndLevel = 0;
    static constexpr int kContinue = 1;

    NomovesLevelWindow();

    // Goal kinds (0: none) with the amount each asks for, and the score a
    // level without goals must reach. Each goal's panel gets a fresh icon in
    // place of the one it had.
    void setGoals(int type1, int amount1, int type2, int amount2, int scoreTarget);
    // The level's title: a text key (`isKey`) shows localised, any other
    // title as it is.
    void setLevelTitle(const std::string& title, bool isKey);
    // 0 moves, any other value time: the title, icon, price and added amount
    // of the offer.
    void setLimitType(int type);
    // The progress of each goal, then an exclusive show.
    void setGoalProgress(int progress1, int progress2);
    // The moves or seconds the last "btnContinue" bought.
    int getExtension() const { return mExtension; }

    int getGoalCount() const { return mGoalCount; }
    int getLimitType() const { return mLimitType; }

    // Shows the player's gold and silver, each in the words of its currency.
    void update(float dt) override;

private:
    void onContinueClicked();
    void onEndLevel();
    // Replaces the "icon" child of the goal panel with a sprite of the goal.
    void placeIcon(AE::ISceneNode* panel, int type);
    void showProgress(AE::ISceneNode* panel, int progress, int required);

    AE::ISceneNode* mTargetNodes[2] = {nullptr, nullptr};
    AE::TextSceneNode* mScoreTargetText = nullptr;
    AE::TextSceneNode* mGoldText = nullptr;
    AE::TextSceneNode* mSilverText = nullptr;
    int mGoalCount = 0;
    int mRequired[2] = {0, 0};
    // The goal (0 or 1) each panel shows.
    int mPanelGoal[2] = {0, 1};
    int mLimitType = 0;
    int mExtension = 0;
};
