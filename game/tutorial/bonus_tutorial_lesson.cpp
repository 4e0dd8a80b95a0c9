/*
 * Runs a two-window lesson that leads the player through buying and then using one bonus.
 * BeginLevel either ends the lesson at once or opens the first window; after that, Bonus events
 * hide the window or open the second one, and onWindowClosed acts on the phase the closed window
 * belonged to. The lesson state tells whether the lesson takes part at all, while mPhase remembers
 * the step it is on, so the two have to move together. The one fact kept in the profile is that
 * the price has been given.
 */
#include "tutorial/bonus_tutorial_lesson.h"

#include "alloc_operators.h"
#include "game_helpers/bonuses/bonus_gold_helper.h"
#include "lua_script_2.h"
#include "modes/game_event.h"
#include "modes/main_mode.h"
#include "profile.h"
#include "store/store.h"
#include "tutorial/lesson_context.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

struct BonusNames
{
    const char* type;   // "bonusType" of the data table
    const char* issued; // the name in the profile key (kept as saved profiles hold it)
};
// The row number is the bonus id, so the order matters: "light" is row 2, which gives id 2 and the
// key "MoneyHasBeenIssued:zeus". A changed issued name would no longer match the key in a saved
// profile, and the price would be given again.
constexpr BonusNames kBonusNames[] = {
    {"comet", "gefest"}, {"group", "afrodita"}, {"light", "zeus"}, {"arrow", "artemoda"}, {"detonator", "ares"},
};

} // namespace

int BonusTutorialLesson::bonusIdOf(const std::string& name)
{
    for (int id = 0; id < static_cast<int>(std::size(kBonusNames)); ++id)
        if (name == kBonusNames[id].type)
            return id;
    return -1;
}

std::string BonusTutorialLesson::issuedKeyOf(int bonusId)
{
    // The -1 of an unknown name ends here as an empty key instead of indexing the table.
    if (bonusId < 0 || bonusId >= static_cast<int>(std::size(kBonusNames)))
        return {};
    return std::string("MoneyHasBeenIssued:") + kBonusNames[bonusId].issued;
}

BonusTutorialLesson::BonusTutorialLesson(TutorialLessonListener* listener, ZK::LuaScript& data)
    : TutorialLesson(listener)
{
    mBonus = bonusIdOf(tutorial::readString(data, "bonusType"));
    mTexts[0] = tutorial::readString(data, "text1");
    mTexts[1] = tutorial::readString(data, "text2");
    mLevel = tutorial::readString(data, "level");
    mArrowMarkers[0][0] = tutorial::readString(data, "hor1", tutorial::kDefaultArrowMarker);
    mArrowMarkers[0][1] = tutorial::readString(data, "ver1", tutorial::kDefaultArrowMarker);
    mArrowMarkers[1][0] = tutorial::readString(data, "hor2", tutorial::kDefaultArrowMarker);
    mArrowMarkers[1][1] = tutorial::readString(data, "ver2", tutorial::kDefaultArrowMarker);
    mMaskFile = tutorial::readString(data, "maskFile");
    mMaskTable = tutorial::readString(data, "maskTable");
    tutorial::readMaskOffsets(data, mMaskOffsets);
    tutorial::readArrowOffsets(data, mArrowOffsets);
}

BonusTutorialLesson::~BonusTutorialLesson() = default;

void BonusTutorialLesson::setState(int state)
{
    // The phase is rewound before the base class changes the state, so a waiting lesson is already
    // back at its first step.
    if (state == Waiting)
        mPhase = FirstWindow;
    TutorialLesson::setState(state);
}

BonusGoldHelper* BonusTutorialLesson::getPanel()
{
    MainMode* mode = tutorial::getMainMode();
    // The cast gives null both for an absent helper and for one of another type, so callers have
    // to check the result.
    return mode != nullptr ? dynamic_cast<BonusGoldHelper*>(mode->getHelper(4)) : nullptr;
}

ZK::Vector2 BonusTutorialLesson::getButtonCenter() const
{
    BonusGoldHelper* panel = getPanel();
    // Asked for on each call and not kept, because updateTarget needs the button's place under the
    // new orientation.
    return panel != nullptr ? panel->getBonusButtonCenter(mBonus) : ZK::Vector2();
}

ZK::Vector2 BonusTutorialLesson::getArrowTip() const
{
    return getButtonCenter() + mArrowOffsets[tutorial::shownOrientation()];
}

void BonusTutorialLesson::openWindow(int window)
{
    // One window at a time: a window still up is deleted, never left on
    // screen without an owner.
    mWindow.reset();
    mWindow = std::make_unique<TutorialWindow>(true, false, this);
    mWindow->setArrowMarkers(mArrowMarkers[window][0], mArrowMarkers[window][1]);
    if (!mMaskFile.empty()) {
        // The window takes the dimmer over, so it is not deleted here.
        auto* blackout = ZK_NEW MaskBlackout(mMaskFile, mMaskTable);
        blackout->setMaskOffsets(mMaskOffsets[0], mMaskOffsets[1]);
        mWindow->setBlackout(blackout);
    }
}

void BonusTutorialLesson::onGameEvent(GameEvent& event)
{
    Profile* profile = tutorial::getProfile();
    switch (event.getType()) {
    case GameEvent::BeginLevel: {
        if (profile == nullptr || !profile->isBonusUnlocked(mBonus) ||
            !tutorial::matchesLevel(mLevel, static_cast<BeginLevelGameEvent&>(event).getLevelId()))
            break;
        // A level already won, a bonus in stock or a recorded price each end the lesson without a
        // window. The recorded price counts because giveBonusPrice would then add nothing towards
        // the purchase.
        if (tutorial::isCurrentLevelPassed() || profile->getBonusCount(mBonus) > 0 ||
            profile->hasString(issuedKeyOf(mBonus))) {
            setState(Done);
            break;
        }
        // The button to point at belongs to the level's boosters panel.
        if (getPanel() == nullptr)
            break;
        openWindow(0);
        mWindow->show(getButtonCenter(), getArrowTip());
        mWindow->setText(mTexts[0]);
        setState(Shown);
        updateTarget();
        break;
    }
    case GameEvent::Bonus: {
        auto& bonus = static_cast<BonusEvent&>(event);
        if (getState() == Waiting || bonus.getBonusId() != mBonus)
            break;
        // A purchase opens the second window; another action on this bonus hides the window that
        // is up. In the Buying phase there is no window, so such an action changes nothing.
        if (bonus.getAction() == BonusEvent::Bought) {
            openWindow(1);
            mWindow->setText(mTexts[1]);
            mWindow->show(getButtonCenter(), getArrowTip());
            if (profile != nullptr)
                profile->resetBonusPurchaseCount(mBonus);
            mPhase = SecondWindow;
        } else if (mWindow) {
            mWindow->hide();
        }
        break;
    }
    case GameEvent::OrientationChanged:
        updateTarget();
        break;
    case GameEvent::LevelFinished:
        // A level finished before the lesson could open ends it, but while the bonus is still
        // locked the lesson goes on waiting.
        if (getState() == Waiting && profile != nullptr && profile->isBonusUnlocked(mBonus) &&
            tutorial::matchesLevel(mLevel, static_cast<LevelFinishedEvent&>(event).getLevelId()))
            setState(Done);
        break;
    default:
        break;
    }
}

void BonusTutorialLesson::updateTarget()
{
    if (mWindow && (mPhase == FirstWindow || mPhase == SecondWindow))
        mWindow->setTarget(getButtonCenter(), getArrowTip());
}

bool BonusTutorialLesson::isClickAllowed(int /*column*/, int /*row*/)
{
    return !(mWindow && mWindow->isShown());
}

void BonusTutorialLesson::giveBonusPrice()
{
    Profile* profile = tutorial::getProfile();
    if (profile == nullptr || profile->hasString(issuedKeyOf(mBonus)))
        return;
    if (Store::hasInstance()) {
        const CurrencyAmount price = Store::getInstance()->getBonusPrice(mBonus);
        // Balances are 32-bit: the gift stops at the largest one.
        auto plus = [&price](int balance) {
            // The sum is made in 64 bits, as an int would overflow: 2147483600 plus 100 comes out
            // as 2147483647.
            return static_cast<int>(std::min<int64_t>(int64_t{balance} + price.amount, INT32_MAX));
        };
        if (price.currency == kCurrencyGold)
            profile->setGold(plus(profile->getGold()));
        else if (price.currency == kCurrencySilver)
            profile->setSilver(plus(profile->getSilver()));
    }
    // Written after the balance and before the save, so that the gift and its record are stored by
    // the same call.
    profile->setString(issuedKeyOf(mBonus), "true");
    tutorial::saveProfile();
}

void BonusTutorialLesson::onWindowClosed()
{
    if (mPhase == FirstWindow) {
        // The price is credited before the buy window opens, so that the player can pay with it.
        giveBonusPrice();
        if (BonusGoldHelper* panel = getPanel())
            panel->showBuyWindow(mBonus);
        mPhase = Buying;
        mWindow.reset();
    } else if (mPhase == SecondWindow) {
        if (BonusGoldHelper* panel = getPanel())
            panel->activateBonus(mBonus);
        // Done does not touch mPhase, which setState rewinds only for Waiting, so Finished is set
        // separately. With it a further onWindowClosed matches neither branch and cannot use a
        // second bonus.
        setState(Done);
        mPhase = Finished;
        mWindow.reset();
        tutorial::saveProfile();
    }
}
