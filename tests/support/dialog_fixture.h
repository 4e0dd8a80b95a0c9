#pragma once
// Dialogs as the game runs them, headless: the level fixture's services (UI
// manager, game-state manager for the orientation, dialog manager, content
// in a temporary media root), a frame clock stepped by hand, and clicks
// through a hand-set pointer routed as the game's input controller routes
// them (HandRoutingController). Frames run as the application runs them: the UI manager (which
// plays the dialogs' scenes), then the dialog manager.
#include "dialogs/dialog_window.h"
#include "dialogs/dialog_window_manager.h"
#include "support/hand_controller.h"
#include "support/level_fixture.h"
#include "support/scene_writer.h"
#include "timer_manager.h"
#include "ui/ui_manager.h"

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZKTest {

// Records what the dialogs tell it, as "shown:<name>" and "hidden:<name>"
// with the name given at addDialog (or "?" for another dialog).
class RecordingDialogListener : public DialogWindowListener
{
public:
    void onShown(DialogWindow* dialog) override { log.push_back("shown:" + nameOf(dialog)); }
    void onHidden(DialogWindow* dialog) override
    {
        log.push_back("hidden:" + nameOf(dialog));
        if (onHiddenHook)
            onHiddenHook(dialog);
    }
    std::string nameOf(DialogWindow* dialog) const
    {
        for (const auto& [d, name] : names)
            if (d == dialog)
                return name;
        return "?";
    }

    std::vector<std::string> log;
    std::vector<std::pair<DialogWindow*, std::string>> names;
    std::function<void(DialogWindow*)> onHiddenHook;
};

// A button of a test dialog and its layout letters after "#hor:" and "#ver:".
struct DialogButtonPlace
{
    std::string name;
    std::string landscape;
    std::string portrait;
};

// A dialog of the fixture's standard layout (DialogFixture::addStandardDialog):
// "btnOk" sets result 0 and closes it, "btnCancel" result 1. It counts its
// clicks, updates and re-layouts, and its destruction in `destroyed`.
class TestDialog : public DialogWindow
{
public:
    explicit TestDialog(const std::string& uiScript, int* destroyed = nullptr);
    ~TestDialog() override;

    void onOk();
    void onCancel();
    void update(float dt) override;
    void updateLayout() override;

    int clicks = 0;
    int updates = 0;
    int layouts = 0;

private:
    int* mDestroyed;
};

class DialogFixture
{
public:
    // Where the standard layout's buttons stand (64 x 64 squares, by their
    // centres) in landscape and portrait.
    static constexpr ZK::Vector2 kOk{432.0f, 532.0f};
    static constexpr ZK::Vector2 kCancel{632.0f, 532.0f};
    static constexpr ZK::Vector2 kOkPortrait{132.0f, 732.0f};
    static constexpr ZK::Vector2 kCancelPortrait{332.0f, 732.0f};

    // One frame of the stepped clock (an exact number of its milliseconds).
    static constexpr float kFrame = 0.025f;

    DialogFixture();
    ~DialogFixture();
    DialogFixture(const DialogFixture&) = delete;
    DialogFixture& operator=(const DialogFixture&) = delete;

    // Writes the scene `<uiScript>_scene_xml` and the layout `uiScript` with
    // the table `table` (the dialog's scene and buttons).
    void addDialog(const std::string& uiScript, const std::string& table, const DialogScene& scene);
    // A scene of a panel and the given buttons (64 x 64 squares), each at
    // the landscape and portrait anchors given; fading in and out in
    // `fadeFrames` frames (24 a second).
    static DialogScene simpleScene(const std::vector<DialogButtonPlace>& buttons, int fadeFrames = 8,
                                            bool withInit = true);

    // The layout `uiScript` (table "Dialog") with "btnOk" and "btnCancel".
    void addStandardDialog(const std::string& uiScript, int fadeFrames = 8, bool withInit = true);

    // `count` frames of kFrame seconds.
    void frames(int count = 1);
    // Frames until `done` holds, at most `limit`; false when it never did.
    template <class Done>
    bool framesUntil(Done done, int limit = 400)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            frames();
        }
        return done();
    }
    // From now on the game's own input controller reads the fixture's input
    // manager, as the application runs it: each frame takes the input
    // sample, fed with the window events given to send(), before the UI
    // manager's update. press() and release() are no longer used.
    void useInputManager();
    // A window event for the next frame's input sample.
    void send(const SDL_Event& event) { mEvents.push_back(event); }
    // The pointer comes to `point`, is pressed and let go between two
    // samples: one frame takes all three.
    void quickClick(const ZK::Vector2& point);
    // The pointer comes to `point` and rests there a frame, is pressed,
    // held for `heldFrames` frames and let go: a frame for each.
    void slowClick(const ZK::Vector2& point, int heldFrames = 2);

    // A press at `point` (taken as the button's capture when it lies on an
    // enabled one), without the release.
    void press(const ZK::Vector2& point);
    // The release at `point` (a click when the press was on the same button).
    void release(const ZK::Vector2& point);
    void click(const ZK::Vector2& point)
    {
        press(point);
        release(point);
    }

    LevelFixture& level() { return mLevel; }
    ZK::UIManager& ui() { return mLevel.ui(); }
    DialogsForTests& dialogs() { return mLevel.dialogs(); }
    GameStateManager& states() { return mLevel.manager(); }

private:
    LevelFixture mLevel;
    std::unique_ptr<ZK::TimerManager> mTimers;
    // Owned by the UI manager.
    HandRoutingController* mHand = nullptr;
    bool mInputManager = false;
    std::vector<SDL_Event> mEvents;
    int64_t mTicks = 1000;
};

} // namespace ZKTest
