/*
 * Keeps a level's limit, a number of moves or a countdown, together with its panel and the intro
 * that carries a new amount to the counter. An amount is first only pending: beginIntro locks the
 * level and holds the field's work, the preview plays "init", onMarkerFinished starts the flight,
 * and updateFlight ends it by unlocking, landing the amount and telling the listeners. The base
 * class owns the panel, intro, lock and purchase window; the two derived classes decide how the
 * amount is counted, shown and reported. Their constructors merely store the amount, so restart()
 * is what sends it in, and update() must keep running for it to land.
 */
#include "game_helpers/limit_helper.h"

#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "dialogs/buy_moves_time_window.h"
#include "dialogs/dialog_window_manager.h"
#include "function.h"
#include "game_field.h"
#include "game_field_renderer.h"
#include "game_helpers/bonuses/bonus.h"
#include "game_level/game_field_effect.h"
#include "game_level/game_level.h"
#include "report_assert.h"
#include "sound_system/sound_manager.h"
#include "store/store.h"
#include "task_manager.h"
#include "tutorial/tutorial_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_scene_node.h"
#include "ui/ui_widget.h"

#ifdef ZK_CHEATS
#include "input_manager_sdl.h"
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kTextNodeType = 4;
const char* const kPreviewScene = "limit_preview_xml";
const char* const kFlightSound = "flight_silver_star_the_level_sound";

AE::TextSceneNode* findText(AE::ISceneNode* scene, const char* name)
{
    if (scene == nullptr)
        return nullptr;
    AE::ISceneNode* node = scene->findChild(name);
    // The static_cast below checks nothing at run time, so a node of another type under the same
    // name has to be turned away here, as if it were missing.
    if (node == nullptr || node->getType() != kTextNodeType)
        return nullptr;
    return static_cast<AE::TextSceneNode*>(node);
}

// Takes the result of findText directly: a preview scene without the text, or no preview at all,
// passes null and the text is skipped.
void setText(AE::TextSceneNode* node, const std::string& text)
{
    if (node != nullptr)
        node->setText(text);
}

std::string formatMoves(int moves)
{
    return std::to_string(moves);
}

// Gives the helper one reference to the sound, which its destructor hands back through
// releaseFlightSound. An id of 0 stands for no sound, and both releasing and playing ignore it.
unsigned acquireFlightSound()
{
    if (!ZK::SoundManager::hasInstance())
        return 0;
    ZK::SoundManager* sounds = ZK::SoundManager::getInstance();
    const SoundDescription description(kFlightSound, 1, 1.0f, false, 0);
    // Retaining comes first, so a sound already loaded is shared; only an id of 0 leads to loading
    // it.
    unsigned id = sounds->retainResource(description);
    if (id == 0)
        id = sounds->loadResource(description);
    return id;
}

void releaseFlightSound(unsigned id)
{
    if (ZK::SoundManager::hasInstance() && id != 0)
        ZK::SoundManager::getInstance()->releaseResource(id);
}

void playFlightSound(unsigned id)
{
    if (ZK::SoundManager::hasInstance() && id != 0)
        ZK::SoundManager::getInstance()->createAndPlay(id);
}

bool dialogShown()
{
    return DialogWindowManager::hasInstance() && DialogWindowManager::getInstance()->hasShownWindows();
}

constexpr int kSpriteNodeType = 1;

// The preview scene, hidden, its "#limit_icon" showing the kind's icon.
AE::ISceneNode* loadPreview(const char* icon)
{
    AE::ISceneNode* preview = AE::ISceneNode::loadScene(kPreviewScene);
    if (preview == nullptr)
        return nullptr;
    preview->setVisible(false);
    AE::ISceneNode* node = preview->findChild("#limit_icon");
    if (node != nullptr && node->getType() == kSpriteNodeType)
        static_cast<AE::SpriteSceneNode*>(node)->loadSprite("game_field_sprites", icon);
    return preview;
}

// The field tasks, the field effects and the boosters panel hold while an
// intro runs and resume when the amount has reached the counter.
void holdFieldWork(GameLevel* level, bool hold)
{
    if (BonusPanel* panel = findBoostersPanel(level))
        panel->setEnabled(!hold);
    GameField* field = level != nullptr ? level->getField() : nullptr;
    if (field == nullptr)
        return;
    if (field->getTaskManager() != nullptr)
        field->getTaskManager()->setEnabled(!hold);
    if (field->getRenderer() != nullptr && field->getRenderer()->getEffectList() != nullptr)
        field->getRenderer()->getEffectList()->setEnabled(!hold);
}

// Shows the preview at the intro's start and plays its "init"; a preview
// that is missing, or has no "init", would never tell its end, so the flight
// then starts at once (else the level would stay locked).
bool startPreview(AE::ISceneNode* preview, const ZK::Vector2& start, AE::MarkerListener* listener)
{
    if (preview == nullptr)
        return false;
    AE::Marker* init = preview->getMarker("init");
    if (init == nullptr)
        return false;
    preview->setVisible(true);
    preview->setWorldPosition(start);
    init->addListener(listener);
    init->play(true);
    return true;
}

// Places the flying preview between the counter and the intro's start.
void placeFlight(AE::ISceneNode* preview, AE::ISceneNode* anchor, const ZK::Vector2& start, float f)
{
    if (preview == nullptr)
        return;
    // f is the share of the flight still to go: 1 gives the start and 0 the target. With the
    // target at 100, the start at 500 and f = 0.25 the preview stands at 100 - (100 - 500) * 0.25
    // = 200. Without an anchor the target is the start, so the preview stays put while the flight
    // time still runs out.
    const ZK::Vector2 target = anchor != nullptr ? anchor->getWorldPosition() : start;
    preview->setWorldPosition(target - (target - start) * f);
}

#ifdef ZK_CHEATS
// The key was released in this frame; false without a keyboard.
bool keyReleased(unsigned char key)
{
    if (!ZK::InputManager::hasInstance() || ZK::InputManager::getInstance()->getKeyboardDevice() == nullptr)
        return false;
    return ZK::InputManager::getInstance()->getKeyboardDevice()->isKeyReleased(key);
}
#endif

} // namespace

LimitHelper::LimitHelper(const std::string& uiScript, const std::string& uiTable)
{
    mWidget = ZK::UIManager::getInstance()->loadUI(uiScript, uiTable, nullptr, "default");
    mWidget->show();
    if (ZK::UIWidget* buy = mWidget->findChild("btnBuy"))
        buy->bindEvent("clicked", new ZK::Function<LimitHelper>(this, &LimitHelper::offerMore));
    auto* sceneWidget = dynamic_cast<ZK::UISceneNode*>(mWidget->findChild("scene"));
    // Failures are left to the check below: findText gives null for a missing "scene" widget, a
    // missing "#textNode" and a node that is no text, so one fatal error covers them all before
    // mPanelScene is used.
    mPanelScene = sceneWidget != nullptr ? sceneWidget->getNode() : nullptr;
    mTextNode = findText(mPanelScene, "#textNode");
    if (mTextNode == nullptr)
        ZK_FATAL("#textNode node does not found");
    mPanelScene->playMarkerIfExists("init", true);
}

LimitHelper::~LimitHelper()
{
    delete mPreview;
    releaseFlightSound(mFlightSound);
    // A helper gone in the middle of its intro would leave the level locked
    // and its field's tasks and effects held for good.
    resumeField();
    unlockLevel();
    if (mWidget != nullptr)
        mWidget->release();
    // Dialogs are released, never deleted: the manager frees them.
    if (mBuyWindow != nullptr)
        mBuyWindow->release();
}

// limitType is 0 for moves and 1 for time, the same numbers the onHidden methods pass to the
// store. The listener is attached only when the window is made, so later calls must come with the
// same one.
void LimitHelper::openBuyWindow(int limitType, DialogWindowListener* listener)
{
    // Made on the first offer: a level whose limit is never topped up
    // loads no purchase window.
    if (mBuyWindow == nullptr) {
        mBuyWindow = new BuyMovesTimeWindow();
        mBuyWindow->addListener(listener);
    }
    mBuyWindow->open(limitType);
}

void LimitHelper::holdLevel()
{
    GameLevel* level = getLevel();
    // One lock however many amounts are added while an intro runs: each
    // intro's end gives back only one.
    if (level != nullptr && !mLocking) {
        level->lock();
        mLocking = true;
    }
    if (!mHoldingField) {
        holdFieldWork(level, true);
        mHoldingField = true;
    }
}

// Undoes only this helper's own hold. Without the flag, destroying an idle helper would switch on
// tasks, effects and a boosters panel that something else had switched off.
void LimitHelper::resumeField()
{
    if (mHoldingField)
        holdFieldWork(getLevel(), false);
    mHoldingField = false;
}

// Gives back the single lock taken by holdLevel. Clearing the flag lets both the landing and the
// destructor call this without unlocking twice.
void LimitHelper::unlockLevel()
{
    if (mLocking && getLevel() != nullptr)
        getLevel()->unlock();
    mLocking = false;
}

// Null and repeated listeners are dropped, since one listed twice would hear every event twice.
// Listeners are called in the order they were added, by loops that walk mListeners itself, so none
// may be added from inside a callback.
void LimitHelper::addListener(LimitHelperListener* listener)
{
    if (listener != nullptr && std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

void LimitHelper::setUIPosition(const ZK::Vector2& position)
{
    mWidget->setPosition(position);
}

// Sets where the next intro begins. During a flight the path changes too, because updateFlight
// works out each position from mIntroStart afresh.
void LimitHelper::setPosition(const ZK::Vector2& position)
{
    mIntroStart = position;
    if (mPreview != nullptr)
        mPreview->setWorldPosition(position);
}

// Called from the derived constructors, since the icon and title depend on the kind of limit. It
// must run once per helper: a second call would overwrite the preview and the sound id without
// freeing the first ones.
void LimitHelper::setUpIntro(const char* icon, const char* title)
{
    mPreview = loadPreview(icon);
    mCounterAnchor = mPanelScene->findChild("#widget_center");
    if (AE::ISceneNode* buy = mPanelScene->findChild("btnBuy"))
        buy->setVisible(false);
    mFlightSound = acquireFlightSound();
    if (AE::ISceneNode* node = mPanelScene->findChild("#title"); node != nullptr && node->getType() == kTextNodeType)
        static_cast<AE::TextSceneNode*>(node)->setText(title);
}

void LimitHelper::beginIntro(const char* title, const std::string& amount)
{
    holdLevel();
    mIntroState = LimitIntro::WaitingForPreview;
    setText(findText(mPreview, "#limit_title"), title);
    setText(findText(mPreview, "#limit_text"), amount);
    // With no "init" marker to wait for, its end is reported by hand, so the state goes straight
    // on to Flying and the next updateFlight moves it.
    if (!startPreview(mPreview, mIntroStart, this))
        onMarkerFinished(nullptr);
}

// The marker is ignored, which is why beginIntro may pass null.
void LimitHelper::onMarkerFinished(AE::Marker* marker)
{
    (void)marker;
    mFlightTimeLeft = LimitIntro::kFlightTime;
    mIntroState = LimitIntro::Flying;
    playFlightSound(mFlightSound);
}

void LimitHelper::updateFlight(float dt)
{
    if (mIntroState != LimitIntro::Flying)
        return;
    mFlightTimeLeft = std::max(mFlightTimeLeft - dt, 0.0f);
    placeFlight(mPreview, mCounterAnchor, mIntroStart, mFlightTimeLeft / LimitIntro::kFlightTime);
    if (mFlightTimeLeft > 0.0f)
        return;
    // The level is unlocked, its work resumed and the amount landed before any listener is called,
    // so onLimitReady finds a playable level and the new total.
    mIntroState = LimitIntro::Live;
    unlockLevel();
    resumeField();
    if (mPreview != nullptr)
        mPreview->setVisible(false);
    mPanelScene->playMarker("showCounter", true);
    landAmount();
    for (LimitHelperListener* listener : mListeners)
        listener->onLimitReady();
}

void LimitHelper::drawOverField()
{
    if (mPreview != nullptr && mPreview->isVisible())
        mPreview->renderTree();
}

// ---------------------------------------------------------------------------

MoveLimitHelper::MoveLimitHelper(const std::string& uiScript, const std::string& uiTable, int moves,
                                 float counterTime)
    : LimitHelper(uiScript, uiTable), mCounterTime(counterTime), mPendingMoves(moves)
{
    setUpIntro("s_steps_levels_times_steps_psd", "WINDOW_STROKES");
}

// The count itself does not change yet; n waits in mPendingMoves until the flight ends and
// landAmount adds it.
void MoveLimitHelper::addMoves(int n)
{
    mAnimationStart = mMovesLeft;
    mPendingMoves = n;
    beginIntro("LIMIT_TITLE_MOVES", formatMoves(n));
}

void MoveLimitHelper::landAmount()
{
    // With 3 moves left and 5 pending the counter goes straight to 8, without a run. Listeners get
    // no onLimitChanged for this, only the onLimitReady that follows.
    setMovesLeft(mMovesLeft + mPendingMoves, false);
    mPendingMoves = 0;
}

void MoveLimitHelper::setMovesLeft(int n, bool animate)
{
    mAnimationStart = mMovesLeft;
    mMovesLeft = std::max(n, 0);
    if (mMovesLeft == 0)
        mPanelScene->playMarkerIfExists("normal", true);
    // An animated change leaves the text alone; update() writes it while mCounterTimeLeft runs
    // down.
    if (animate)
        mCounterTimeLeft = mCounterTime;
    else
        mTextNode->setText(formatMoves(mMovesLeft));
}

void MoveLimitHelper::consume()
{
    setMovesLeft(mMovesLeft - 1, true);
    // Copied because a listener may change the members from its callback; every listener then gets
    // the same values, and the test for 0 still concerns this move.
    const int start = mAnimationStart;
    const int left = mMovesLeft;
    for (LimitHelperListener* listener : mListeners)
        listener->onLimitChanged(start, left);
    if (left == 0)
        for (LimitHelperListener* listener : mListeners)
            listener->onLimitExhausted();
}

// Empties the counter with a run down to 0. No listener is told, so this does not count as running
// out of moves.
void MoveLimitHelper::park()
{
    mAnimationStart = mMovesLeft;
    mMovesLeft = 0;
    mCounterTimeLeft = mCounterTime;
}

// The count is cleared first so that the pending amount becomes the whole total when it lands, not
// an addition to what was left.
void MoveLimitHelper::restart()
{
    mMovesLeft = 0;
    addMoves(mPendingMoves);
    mPanelScene->playMarkerIfExists("init", true);
}

bool MoveLimitHelper::isExhausted() const
{
    return mMovesLeft == 0 && mPendingMoves == 0;
}

// Pending moves count as well: 2 left with 5 on their way make 7, which is not low, while 3 with
// none pending is.
bool MoveLimitHelper::isRunningLow() const
{
    return mMovesLeft + mPendingMoves < 4;
}

void MoveLimitHelper::offerMore()
{
    // Nothing is offered once the moves have run out.
    if (mMovesLeft <= 0)
        return;
    openBuyWindow(0, this);
}

void MoveLimitHelper::onHidden(DialogWindow* dialog)
{
    if (dialog == mBuyWindow && dialog->getResult() == BuyMovesTimeWindow::kBought)
        addMoves(Store::getInstance()->getLimitExtension(0));
}

void MoveLimitHelper::update(float dt)
{
    if (mPreview != nullptr)
        mPreview->update(dt);
    updateFlight(dt);
#ifdef ZK_CHEATS
    if (keyReleased('M'))
        addMoves(5);
#endif
    const bool shown = dialogShown();
    // True only in the frame a dialog appears, so the marker is not restarted on every frame the
    // dialog stays open.
    if (shown != mDialogShown && shown)
        mPanelScene->playMarkerIfExists("normal", true);
    mDialogShown = shown;
    if (mCounterTimeLeft != 0.0f) {
        mCounterTimeLeft = std::max(mCounterTimeLeft - dt, 0.0f);
        const float f = mCounterTime > 0.0f ? mCounterTimeLeft / mCounterTime : 0.0f;
        // Counts from the old value to the new one as f falls from 1 to 0. After park() from 10
        // moves, f = 0.5 gives trunc(-10 * 0.5 + 0.5) = -4, so 4 is shown; at f = 0 the term is 0
        // and the exact count stands.
        const int shownMoves =
            mMovesLeft - static_cast<int>(std::trunc(static_cast<float>(mMovesLeft - mAnimationStart) * f + 0.5f));
        mTextNode->setText(formatMoves(shownMoves));
    }
}


// ---------------------------------------------------------------------------

TimerHelper::TimerHelper(const std::string& uiScript, const std::string& uiTable, float seconds, float counterTime)
    : LimitHelper(uiScript, uiTable), mPendingTime(seconds), mCounterTime(counterTime)
{
    setUpIntro("s_time_levels_times_steps_psd", "WINDOW_TIME");
}

std::string TimerHelper::formatTime(float seconds)
{
    // Fractions are cut, not rounded, and negative times show as zero: 75.9 gives "01:15". Minutes
    // are not turned into hours, so 3600 gives "60:00".
    const int whole = std::max(0, static_cast<int>(std::trunc(seconds)));
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", whole / 60, whole % 60);
    return text;
}

void TimerHelper::showTime(float seconds)
{
    mTextNode->setText(formatTime(seconds));
}

void TimerHelper::addTime(float seconds)
{
    mAnimationStart = mTimeLeft;
    mPendingTime = seconds;
    beginIntro("LIMIT_TITLE_TIME", formatTime(seconds));
}

void TimerHelper::landAmount()
{
    // Listeners hear of the longer time only at the next change of a whole second. An IceHelper
    // with threshold 9, when 30 seconds land on 10.4, is next told 39, which is above 9 + 3, and
    // moves its threshold to 36.
    setTimeLeft(mTimeLeft + mPendingTime);
    mPendingTime = 0.0f;
}

// An amount landing does not start the clock; this call does.
void TimerHelper::start()
{
    mCounting = true;
    for (LimitHelperListener* listener : mListeners)
        listener->onCountdownStarted();
}

void TimerHelper::stop()
{
    mCounting = false;
}

void TimerHelper::setTimeLeft(float seconds)
{
    mTimeLeft = std::max(seconds, 0.0f);
    showTime(mTimeLeft);
}

// Sets the time to 0 at once while update() runs the display down from the old value. The end is
// not reported, as the report needs time above 0 before the step.
void TimerHelper::park()
{
    mAnimationStart = mTimeLeft;
    mTimeLeft = 0.0f;
    mCounterTimeLeft = mCounterTime;
}

void TimerHelper::restart()
{
    mTimeLeft = 0.0f;
    addTime(mPendingTime);
    mPanelScene->playMarkerIfExists("init", true);
}

bool TimerHelper::isExhausted() const
{
    // Whole seconds decide, in line with the display: 0.97 seconds reads "00:00" and counts as
    // none left.
    return std::trunc(mTimeLeft) == 0.0f && std::trunc(mPendingTime) == 0.0f;
}

bool TimerHelper::isRunningLow() const
{
    return mTimeLeft + mPendingTime <= 20.0f;
}

void TimerHelper::offerMore()
{
    // Nothing is offered once the time has run out.
    if (mTimeLeft <= 0.0f)
        return;
    openBuyWindow(1, this);
}

void TimerHelper::onHidden(DialogWindow* dialog)
{
    if (dialog == mBuyWindow && dialog->getResult() == BuyMovesTimeWindow::kBought)
        addTime(static_cast<float>(Store::getInstance()->getLimitExtension(1)));
}

void TimerHelper::update(float dt)
{
    if (mPreview != nullptr)
        mPreview->update(dt);
    // An open dialog stops the flight as well as the clock, though the preview above is still
    // updated. The move counter has no such stop.
    if (dialogShown())
        return;
    // Has to come before the lock test below: the intro itself locks the level, so a flight placed
    // after that test would never land and never unlock it.
    updateFlight(dt);
    GameLevel* level = getLevel();
    GameField* field = level != nullptr ? level->getField() : nullptr;
    if (field != nullptr && !field->isAppearanceFinished())
        return;
    if (!mCounting)
        return;
    TutorialManager* tutorial = TutorialManager::getInstance();
    if (tutorial != nullptr && tutorial->isBlocking())
        return;
    // The run after park() goes ahead even on a locked level and keeps the clock still: from 90
    // seconds, half way through, it shows 45.
    if (mCounterTimeLeft > 0.0f) {
        mCounterTimeLeft = std::max(mCounterTimeLeft - dt, 0.0f);
        const float f = mCounterTime > 0.0f ? mCounterTimeLeft / mCounterTime : 0.0f;
        showTime(std::trunc(mAnimationStart * f));
        return;
    }
    // Also keeps time from running out while an added amount is still flying in, as holdLevel has
    // locked the level.
    if (level != nullptr && level->isLocked())
        return;
    if (field != nullptr && field->getTaskManager() != nullptr && field->getTaskManager()->hasTasks())
        return;
    const float old = mTimeLeft;
    const bool wasExhausted = isExhausted();
    mTimeLeft = std::max(old - dt, 0.0f);
    // Passes only in the step that crosses 10 seconds, such as 10.01 to 9.99; time added later
    // that lifts the clock above 10 lets it play again.
    if (old > 10.0f && mTimeLeft <= 10.0f)
        mPanelScene->playMarkerIfExists("warning", true);
    showTime(mTimeLeft);
    const int oldWhole = static_cast<int>(std::trunc(old));
    const int newWhole = static_cast<int>(std::trunc(mTimeLeft));
    // A long frame can skip seconds: 12.0 less 2.5 is 9.5 and gives one call with 12 and 9.
    // Listeners must therefore compare against a limit and not wait for an exact second.
    if (oldWhole != newWhole)
        for (LimitHelperListener* listener : mListeners)
            listener->onLimitChanged(oldWhole, newWhole);
    // Told once: the last second below 1 already counts as none left, and a
    // second report would end the level twice.
    if (old > 0.0f && !wasExhausted && isExhausted())
        for (LimitHelperListener* listener : mListeners)
            listener->onLimitExhausted();
}

