#pragma once

namespace AE {
class ISceneNode;
}
class BonusGoldHelper;

// One booster's button on the boosters panel: the button scene in its slot
// and the state the mouse has put it in. A release of the left button over
// the button after a press on it is a click, which the panel handles. A press
// that leaves the button stays pressed until released, and then clicks
// nothing. The panel owns its buttons and updates them while it runs. Main
// thread only.
class BonusButton
{
public:
    enum State
    {
        kRegular = 0,
        kSelect = 1,
        kPressed = 2,
    };

    // Rests the scene at "regular" and enables the button ("enable"). The
    // scene belongs to the panel's scene.
    BonusButton(AE::ISceneNode* root, BonusGoldHelper* panel);

    // Follows the mouse this frame; nothing while the button is disabled.
    void update();
    // Back to "regular", enabled.
    void reset();
    // Plays "enable" or "disable".
    void setEnabled(bool enabled);
    bool isEnabled() const { return mEnabled; }
    int getState() const { return mState; }
    AE::ISceneNode* getRoot() const { return mRoot; }

private:
    void enter(int state, const char* marker);

    AE::ISceneNode* mRoot;
    int mState = kRegular;
    BonusGoldHelper* mPanel;
    bool mEnabled = true;
};
