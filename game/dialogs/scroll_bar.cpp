/*
 * Turns a left button held over a bar into a value from 0 to 1 and shows that value by setting
 * animated nodes to a matching time. VolumeBars drives two such bars: its update switches them on
 * or off and polls them, a bar reports to the listener, and volumeChanged writes the reported
 * value to the profile. Call open before restore, because restore writes back the volumes that
 * open saved, and these start at 0.
 */
#include "dialogs/scroll_bar.h"

#include "animationeditor/markers/marker.h"
#include "animationeditor/scene_node_animation.h"
#include "animationeditor/scenenode.h"
#include "game_properties.h"
#include "input_manager_sdl.h"
#include "profile.h"
#include "ui/ui_manager.h"

#include <algorithm>
#include <cmath>

namespace {

Profile* profile()
{
    return GameProperties::hasInstance() ? GameProperties::getInstance()->getProfile() : nullptr;
}

} // namespace

// A null node is accepted: the pointers stay null, and update and showValue then return early.
ScrollBar::ScrollBar(AE::ISceneNode* node) : mNode(node)
{
    if (mNode == nullptr)
        return;
    mThumb = mNode->findChild("#thumb");
    if (mThumb == nullptr)
        mThumb = mNode->findChild("#thumb1");
    mLength = mNode->getAnimation() != nullptr ? mNode->getAnimation()->getLength() : 0.0f;
    mVertical = mNode->findMarker("#ver") != nullptr;
    mThumbsMarker = mNode->findMarker("#thumbs");
}

void ScrollBar::setValue(float value)
{
    // Volumes live in 0..1: above 1 a sound's gain would amplify it.
    mValue = std::clamp(value, 0.0f, 1.0f);
    showValue();
}

void ScrollBar::showValue()
{
    if (mThumbsMarker == nullptr)
        return;
    // The value picks a moment of the bar's animation: length 2 and value 0.25 give time 0.5.
    // Without an animation the length is 0, so the time is 0 for any value.
    for (int i = 0; i < mThumbsMarker->getTrackCount(); ++i) {
        const AE::MarkerTrack* track = mThumbsMarker->getTrack(i);
        if (track != nullptr && track->node != nullptr)
            track->node->setTime(mLength * mValue, track->recursive);
    }
}

void ScrollBar::update(float dt)
{
    (void)dt;
    if (!mActive || mNode == nullptr || mThumb == nullptr || !ZK::InputManager::hasInstance())
        return;
    // A drag begun on a black bar of the screen fit moves no slider.
    if (ZK::isLeftHoldFromBar())
        return;
    const ZK::MouseInput& mouse = ZK::InputManager::getInstance()->getMouseInput();
    // A press is judged where it was made.
    const Point at = mouse.getLeftButtonPosition();
    if (!mouse.isLeftButtonDown() || !mNode->hitTest(at.x, at.y, false))
        return;
    const AE::ISceneNode* parent = mThumb->getParent();
    const ZK::Vector2 origin = parent != nullptr ? parent->getWorldPosition() : ZK::Vector2();
    // The thumb's keys are relative to its parent, so the pointer is made so too. With keys from
    // 100 to 300, a pointer 150 from the parent gives (150 - 100) / 200 = 0.25.
    const float pos = mVertical ? static_cast<float>(at.y) - origin.y : static_cast<float>(at.x) - origin.x;
    const int keys = mThumb->getKeyFramesCount();
    if (keys < 1)
        return;
    const char* parameter = mVertical ? "posY" : "posX";
    const float first = mThumb->getFloatKey(0, parameter);
    const float last = mThumb->getFloatKey(keys - 1, parameter);
    const float span = std::fabs(last - first);
    // A single key, or equal end keys, would mean a division by zero below.
    if (span <= 0.0f)
        return;
    // The bar's hit area may reach past the thumb's last key: the value
    // stays within 0..1, as the volumes it sets.
    mValue = std::clamp((pos - first) / span, 0.0f, 1.0f);
    if (mListener != nullptr)
        mListener->onScrollBarChanged(this, mValue);
    showValue();
}

VolumeBars::VolumeBars(AE::ISceneNode* root, ScrollBarListener* listener)
    : mMusicBar(std::make_unique<ScrollBar>(root != nullptr ? root->findChild("#musicBar") : nullptr)),
      mSoundBar(std::make_unique<ScrollBar>(root != nullptr ? root->findChild("#soundBar") : nullptr))
{
    mMusicBar->setListener(listener);
    mSoundBar->setListener(listener);
}

VolumeBars::~VolumeBars() = default;

void VolumeBars::open()
{
    if (Profile* p = profile()) {
        mSavedMusicVolume = p->getMusicVolume();
        mSavedSoundVolume = p->getSoundVolume();
    }
    // setValue does not tell the listener, so showing the saved volumes writes nothing to the
    // profile.
    mSoundBar->setValue(mSavedSoundVolume);
    mMusicBar->setValue(mSavedMusicVolume);
}

void VolumeBars::restore()
{
    if (Profile* p = profile()) {
        p->setMusicVolume(mSavedMusicVolume);
        p->setSoundVolume(mSavedSoundVolume);
    }
}

void VolumeBars::update(bool active, float dt)
{
    mSoundBar->setActive(active);
    mMusicBar->setActive(active);
    mSoundBar->update(dt);
    mMusicBar->update(dt);
}

void VolumeBars::volumeChanged(ScrollBar* bar, float value)
{
    Profile* p = profile();
    if (p == nullptr)
        return;
    // The bar is recognised by its address; one that belongs to neither member is ignored.
    if (bar == mSoundBar.get())
        p->setSoundVolume(value);
    else if (bar == mMusicBar.get())
        p->setMusicVolume(value);
}
