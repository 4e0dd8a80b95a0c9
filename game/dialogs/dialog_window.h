#pragma once
#include "alloc_operators.h"
#include "animationeditor/markers/marker.h"
#include "function.h"
#include "ui/ui_widget.h"

#include <string>
#include <vector>

namespace AE {
class ISceneNode;
}

class DialogWindow;

// Told when a dialog has finished opening or closing. A listener that owns
// several dialogs tells them apart by the pointer, then reads the result.
class DialogWindowListener
{
public:
    virtual ~DialogWindowListener() = default;
    // The dialog is drawn opened (its "show" has faded it in, though still
    // frames of it may follow): it takes clicks from now on.
    virtual void onShown(DialogWindow* dialog) { (void)dialog; }
    // The dialog begins to close: its result says which button closes it.
    virtual void onHiding(DialogWindow* dialog) { (void)dialog; }
    // The "hide" animation has ended: the dialog is off screen and its result
    // says which button closed it.
    virtual void onHidden(DialogWindow* dialog) { (void)dialog; }
};

// The base of every dialog: the widget tree of a Lua UI layout whose picture
// is one scene-node widget (the root child, "gui" for every dialog of the
// game). That scene's markers give the dialog its resting pose ("init"), its
// opening ("show") and its closing ("hide"). The dialog goes hidden ->
// showing -> shown -> hiding -> hidden, keeps the result code of the button
// that closed it and tells its listeners when it has opened or closed. It is
// shown from the frame it is drawn opaque (or the end of "show", whichever
// comes first); every control of it (buttons, check boxes, scene lists, and
// what a dialog reads from the mouse itself) takes input only while shown.
//
// Every dialog registers with the DialogWindowManager when it is made (the
// manager must exist). An owner creates its dialogs once and, when it goes,
// calls release() instead of deleting them: the manager drops and deletes a
// released dialog at its next update, so none is deleted while it reports.
//
// A dialog may be constructed on a loading job (the layout load and the
// registration are locked); everything else runs on the main thread.
class DialogWindow : public AE::MarkerListener
{
public:
    enum State
    {
        kShown = 0,
        kHidden = 1,
        kShowing = 2,
        kHiding = 3,
    };

    // Loads the layout `uiTable` of `uiScript` (package "default") as a hidden
    // top-level tree, finds the scene-node widget `rootChild` in it, rests the
    // scene at "init", registers with the manager and lays the tree out for
    // the current orientation. A missing script or table is the UI manager's
    // fatal error; a missing "init" is only logged.
    DialogWindow(const std::string& uiScript, const std::string& uiTable, const std::string& rootChild);
    // Hands the widget tree back to the UI manager (deleted at its next
    // update) and unregisters from the manager.
    ~DialogWindow() override;
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    // The end of "show" while still showing makes the dialog shown; the end
    // of "hide" while hiding makes it hidden. Listeners hear of it over a copy
    // of the list, so one may remove itself or open another dialog.
    void onMarkerFinished(AE::Marker* marker) override;
    // Nothing while shown or showing. Non-exclusive: the widget appears and
    // "show" plays at once (also from hiding, which is then cancelled without
    // onHidden). Exclusive: the manager opens it at once when no dialog is up,
    // otherwise closes the top one and lets this one wait for it.
    virtual void show(bool exclusive);
    // Only while shown: "hide" plays and the listeners hear onHiding. A dialog
    // cannot be closed while it is still opening.
    virtual void hide();
    // Lays every scene of the tree out from its "#hor:" or "#ver:" markers.
    virtual void updateLayout();
    // Once a frame while on screen; dialogs with timers or counters use it.
    virtual void update(float dt);
    // Once a frame from the manager, after the scenes have moved and before
    // the frame is drawn: a showing dialog that "show" has faded in to the
    // eye (every node it plays at 250 of 255 or more, which a "show" that
    // fades nothing is from its first frame) is shown from now on, so a
    // click made while the player sees it whole is taken in the next frame.
    void settleOpening();

    // Appends unless present; not owned.
    void addListener(DialogWindowListener* listener);
    // Removes the first occurrence.
    void removeListener(DialogWindowListener* listener);

    void setResult(int result) { mResult = result; }
    int getResult() const { return mResult; }
    int getState() const { return mState; }
    bool isReleased() const { return mReleased; }
    // The owner is done with the dialog: it is never shown, updated or laid
    // out again, and the manager deletes it at its next update.
    void release() { mReleased = true; }
    // The last of the dialogs on screen.
    bool isTopWindow() const;

    // The scene node of the root child: the dialogs find their texts, sprites
    // and markers under it. Null when the layout has no such scene widget.
    AE::ISceneNode* getRoot() const { return mRoot; }
    // The top-level widget: the dialogs find their buttons under it.
    ZK::UIWidget* getWidget() const { return mWidget; }

protected:
    // Enters the state; on a change every control of the tree (button,
    // check box, scene list) is enabled in kShown and disabled otherwise,
    // and none keeps the mouse capture.
    void setState(int state);
    // kShown, then the listeners hear onShown. A dialog may do more as it
    // opens, or tell nobody.
    virtual void becomeShown();
    // Every node the "show" marker plays is opaque to the eye.
    bool isDrawnOpaque() const;
    // Only while shown: the dialog leaves the screen at once, without its
    // "hide" animation, and stays hiding (on the manager's list, taking no
    // clicks) until finishHiding.
    void hideUnseen();
    // Only while hiding: the dialog is hidden and its listeners hear onHidden.
    void finishHiding();

    // Binds the "clicked" event of the button `name` (found under the widget)
    // to a member of the dialog; the button owns the callback. False, with
    // nothing bound, when there is no such widget.
    template <class T>
    bool bindButton(const std::string& name, T* object, void (T::*method)())
    {
        ZK::UIWidget* button = mWidget != nullptr ? mWidget->findChild(name) : nullptr;
        if (button == nullptr)
            return false;
        button->bindEvent("clicked", ZK_NEW ZK::Function<T>(object, method));
        return true;
    }

    ZK::UIWidget* mWidget = nullptr;
    AE::ISceneNode* mRoot = nullptr;
    int mState = kHidden;
    std::vector<DialogWindowListener*> mListeners;
    AE::Marker* mShowMarker = nullptr;
    AE::Marker* mHideMarker = nullptr;
    bool mReleased = false;
    int mResult = 0;
};
