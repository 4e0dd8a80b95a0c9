#pragma once
#include <memory>

namespace AE {
class ISceneNode;
class Marker;
} // namespace AE

class ScrollBar;

// Told while the player drags a bar.
class ScrollBarListener
{
public:
    virtual ~ScrollBarListener() = default;
    virtual void onScrollBarChanged(ScrollBar* bar, float value) = 0;
};

// A value from 0 to 1 that the player sets by holding the left button over a
// bar of a dialog's scene. The bar node's key-frame animation gives the time
// scale; its child "#thumb" (else "#thumb1") moves along its "posX" keys
// ("posY" when the bar has a marker "#ver"); the tracks of the bar's marker
// "#thumbs" are the nodes that show the value, each set to the time that
// stands for it. A bar over a missing node, or without a thumb of two
// different keys, never changes by itself. Owned by its dialog; main thread
// only.
class ScrollBar
{
public:
    explicit ScrollBar(AE::ISceneNode* node);

    // The value, kept within 0..1, shown by the "#thumbs" tracks. The
    // listener is not told.
    void setValue(float value);
    float getValue() const { return mValue; }
    // Every frame from the dialog: while active and the left button is held
    // over the bar, the value follows the pointer along the thumb's keys;
    // the listener hears of it, then the tracks show it.
    void update(float dt);
    void setActive(bool active) { mActive = active; }
    bool isActive() const { return mActive; }
    void setListener(ScrollBarListener* listener) { mListener = listener; }
    bool isVertical() const { return mVertical; }
    AE::ISceneNode* getNode() const { return mNode; }

private:
    void showValue();

    AE::ISceneNode* mNode = nullptr;
    AE::ISceneNode* mThumb = nullptr;
    AE::Marker* mThumbsMarker = nullptr;
    float mLength = 0.0f;
    bool mVertical = false;
    float mValue = 0.0f;
    bool mActive = false;
    ScrollBarListener* mListener = nullptr;
};

// The sound and music bars of a menu ("#soundBar", "#musicBar" under the
// dialog's root) and the volumes found when it opened, which closing without
// accepting puts back. The bars report to the menu, which hands the change
// to volumeChanged.
class VolumeBars
{
public:
    VolumeBars(AE::ISceneNode* root, ScrollBarListener* listener);
    ~VolumeBars();
    VolumeBars(const VolumeBars&) = delete;
    VolumeBars& operator=(const VolumeBars&) = delete;

    // The profile's volumes are kept, and each bar shows its own.
    void open();
    // The kept volumes back into the profile (heard at once).
    void restore();
    // Every frame: the bars react only while `active` (their dialog is shown
    // and on top, as its buttons take clicks); the sound bar, then the music
    // bar.
    void update(bool active, float dt);
    // The sound bar sets the profile's sound volume, the music bar its music
    // volume, heard at once.
    void volumeChanged(ScrollBar* bar, float value);

    ScrollBar* getSoundBar() const { return mSoundBar.get(); }
    ScrollBar* getMusicBar() const { return mMusicBar.get(); }

private:
    std::unique_ptr<ScrollBar> mMusicBar;
    std::unique_ptr<ScrollBar> mSoundBar;
    float mSavedMusicVolume = 0.0f;
    float mSavedSoundVolume = 0.0f;
};
