#pragma once
#include "animationeditor/markers/marker.h"
#include "dialogs/dialog_window.h"
#include "game_level/game_helper.h"
#include "vector2.h"

#include <cstdint>
#include <string>
#include <vector>

namespace AE {
class ISceneNode;
class TextSceneNode;
} // namespace AE
namespace ZK {
class UIWidget;
}
class BuyMovesTimeWindow;

// Told by a limit helper about its counter. Every slot does nothing here.
class LimitHelperListener
{
public:
    virtual ~LimitHelperListener() = default;
    // The intro has ended and the counter is live.
    virtual void onLimitReady() {}
    virtual void onLimitExhausted() {}
    virtual void onLimitChanged(int oldValue, int newValue) { (void)oldValue, (void)newValue; }
    virtual void onCountdownStarted() {}
};

// The level helper that keeps the level's limit of moves or seconds: the
// counter panel (a UI layout holding a scene), the intro in which the granted
// amount flies from the field into the counter, the countdown and its
// warnings. Main thread only.
class LimitHelper : public GameHelper, public AE::MarkerListener
{
public:
    // Loads and shows the panel's layout; the scene of its widget "scene"
    // must hold the text node "#textNode".
    LimitHelper(const std::string& uiScript, const std::string& uiTable);
    // Releases the panel's layout.
    ~LimitHelper() override;

    virtual bool isExhausted() const = 0;
    // One unit used up; nothing in the base.
    virtual void consume() {}
    // The counter runs down to 0 and the value is gone.
    virtual void park() = 0;
    // Where the intro's flight starts (the field's centre).
    virtual void setPosition(const ZK::Vector2& position);
    // The value goes to 0 and the pending amount plays its intro again.
    virtual void restart() = 0;
    virtual bool isRunningLow() const = 0;
    // Offers to buy more (the buy moves or time window); nothing while
    // nothing is left. A purchase adds the store's extension.
    virtual void offerMore() = 0;

    // Each listener once; not owned.
    void addListener(LimitHelperListener* listener);
    // Places the panel's layout.
    void setUIPosition(const ZK::Vector2& position);

    void drawOverField() override;
    // The preview has played its "init": the amount flies to the counter.
    void onMarkerFinished(AE::Marker* marker) override;

    int getIntroState() const { return mIntroState; }
    AE::ISceneNode* getPreviewScene() const { return mPreview; }
    ZK::UIWidget* getWidget() const { return mWidget; }
    AE::ISceneNode* getPanelScene() const { return mPanelScene; }
    AE::TextSceneNode* getTextNode() const { return mTextNode; }
    // The purchase window; null until more was first offered.
    BuyMovesTimeWindow* getBuyWindow() const { return mBuyWindow; }

protected:
    // Opens the purchase window for limit type 0 (moves) or 1 (time), made
    // on the first offer with `listener` as its listener.
    void openBuyWindow(int limitType, DialogWindowListener* listener);

    // An intro holds play: the level locked, the field's tasks and effects
    // stopped. Each is taken once and given back once.
    void holdLevel();
    void resumeField();
    void unlockLevel();

    // The preview scene with the kind's icon, the counter it flies to, the
    // flight sound and the panel's title.
    void setUpIntro(const char* icon, const char* title);
    // Holds play and shows the preview announcing `amount`; the flight
    // starts when the preview's "init" ends (at once without one).
    void beginIntro(const char* title, const std::string& amount);
    // Moves the flight on; at its end the counter goes live: play resumes,
    // the kind adds its pending amount (landAmount), the listeners hear it.
    void updateFlight(float dt);
    virtual void landAmount() = 0;

    ZK::UIWidget* mWidget = nullptr;
    AE::ISceneNode* mPanelScene = nullptr;
    AE::TextSceneNode* mTextNode = nullptr;
    std::vector<LimitHelperListener*> mListeners;
    bool mLocking = false;
    bool mHoldingField = false;
    int mIntroState = 0;
    AE::ISceneNode* mPreview = nullptr;
    AE::ISceneNode* mCounterAnchor = nullptr;
    ZK::Vector2 mIntroStart;
    float mFlightTimeLeft = 0.0f;
    unsigned mFlightSound = 0;
    BuyMovesTimeWindow* mBuyWindow = nullptr;
};

// What the two kinds share: the preview scene that announces an added amount
// and flies to the counter, and the flight sound.
class LimitIntro
{
public:
    static constexpr float kFlightTime = 0.41f;
    // The states of the intro.
    enum State { WaitingForPreview = 0, Flying = 1, Live = 2 };
};

// Counts moves: one for each destroyed group.
class MoveLimitHelper : public LimitHelper, public DialogWindowListener
{
public:
    MoveLimitHelper(const std::string& uiScript, const std::string& uiTable, int moves, float counterTime);

    void update(float dt) override;
    int getType() const override { return 1; }
    bool isExhausted() const override;
    void consume() override;
    void park() override;
    void restart() override;
    bool isRunningLow() const override;
    void offerMore() override;
    // The purchase window closed: a purchase adds five moves.
    void onHidden(DialogWindow* dialog) override;

    // Starts the intro that adds n moves.
    void addMoves(int n);
    int getMovesLeft() const { return mMovesLeft; }
    int getPendingMoves() const { return mPendingMoves; }

private:
    void setMovesLeft(int n, bool animate);
    void landAmount() override;

    int mMovesLeft = 0;
    int mAnimationStart = 0;
    float mCounterTime;
    float mCounterTimeLeft = 0.0f;
    int mPendingMoves;
    bool mDialogShown = false;
};

// Counts seconds once the countdown has started (the first destroyed group or
// bonus), and only while play runs.
class TimerHelper : public LimitHelper, public DialogWindowListener
{
public:
    TimerHelper(const std::string& uiScript, const std::string& uiTable, float seconds, float counterTime);

    void update(float dt) override;
    int getType() const override { return 2; }
    bool isExhausted() const override;
    void park() override;
    void restart() override;
    bool isRunningLow() const override;
    void offerMore() override;
    // The purchase window closed: a purchase adds fifteen seconds.
    void onHidden(DialogWindow* dialog) override;

    // Starts the intro that adds the seconds.
    void addTime(float seconds);
    void start();
    void stop();
    bool isCounting() const { return mCounting; }
    // The seconds left, never below 0; the counter shows them at once.
    void setTimeLeft(float seconds);
    float getTimeLeft() const { return mTimeLeft; }
    float getPendingTime() const { return mPendingTime; }

    // "%02d:%02d" of the whole minutes and the remaining seconds of the
    // truncated value.
    static std::string formatTime(float seconds);

private:
    void showTime(float seconds);
    void landAmount() override;

    float mPendingTime;
    float mTimeLeft = 0.0f;
    float mAnimationStart = 0.0f;
    float mCounterTime;
    float mCounterTimeLeft = 0.0f;
    bool mCounting = false;
};
