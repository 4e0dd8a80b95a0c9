/*
 * Runs the options dialog: open copies the profile's flags into the check boxes, and onAccept
 * copies them back and saves. Volume changes go through mVolumes as the bars move, so onClose has
 * to restore them while onAccept simply leaves them. The reset question is a separate dialog this
 * one listens to; its answer comes back through onHidden. The button handlers do nothing unless
 * the dialog is in kShown.
 */
#include "dialogs/options_window.h"

#include "animationeditor/text_scene_node.h"
#include "dialogs/authors_window.h"
#include "dialogs/dialog_nodes.h"
#include "dialogs/reset_question_window.h"
#include "facebook/ui/facebook_message_wnd.h"
#include "function.h"
#include "game_properties.h"
#include "profile.h"
#include "progress_saver.h"
#include "tutorial/tutorial_manager.h"
#include "ui/ui_check_box.h"

namespace {

// Null while GameProperties does not exist; open and onAccept then skip the check boxes and carry
// on.
Profile* profile()
{
    return GameProperties::hasInstance() ? GameProperties::getInstance()->getProfile() : nullptr;
}

// Null for a missing widget, a missing child or a child of another type, so callers test only the
// result.
ZK::UICheckBox* checkBox(ZK::UIWidget* widget, const char* name)
{
    return widget != nullptr ? dynamic_cast<ZK::UICheckBox*>(widget->findChild(name)) : nullptr;
}

} // namespace

OptionsWindow::OptionsWindow() : DialogWindow("options_window_ui", "OptionsWindow", "gui")
{
    mVolumes = std::make_unique<VolumeBars>(getRoot(), this);
    mSocialMessage = new FacebookMessageWnd();
    mAuthorsWindow = new AuthorsWindow();
    mSocialButtonText = findNode<AE::TextSceneNode>(getRoot(), "#facebook_btn_text");
    setKey(mSocialButtonText, "FACEBOOK_BTN_TEXT_CONNECT");
    // The button starts hidden although its text key has just been set.
    setNodeVisible(getRoot(), "facebook_btn", false);
    mResetWindow = new ResetQuestionWindow();
    mResetWindow->addListener(this);
    bindButton("btnReset", this, &OptionsWindow::onReset);
    bindButton("btnAccept", this, &OptionsWindow::onAccept);
    bindButton("btnClose", this, &OptionsWindow::onClose);
    bindButton<AuthorsWindow>("btnAuthors", mAuthorsWindow, &AuthorsWindow::open);
}

OptionsWindow::~OptionsWindow()
{
    // The manager frees them once it has dropped them; they may be reporting.
    mResetWindow->removeListener(this);
    // The listener is taken off before the release, so a question still closing cannot call back
    // into this dialog.
    mResetWindow->release();
    mAuthorsWindow->release();
    mSocialMessage->release();
}

void OptionsWindow::open(bool exclusive, bool inGame)
{
    // The boxes are set from the profile at each opening, which drops ticks left over from a visit
    // closed without accepting.
    if (const Profile* p = profile()) {
        if (ZK::UICheckBox* box = checkBox(getWidget(), "checkFullScreen"))
            box->setChecked(p->isFullScreen());
        if (ZK::UICheckBox* box = checkBox(getWidget(), "checkGameCursor"))
            box->setChecked(p->isGameCursor());
    }
    if (getRoot() != nullptr)
        getRoot()->playMarkerIfExists(inGame ? "ingame_menu" : "main_menu", true);
    mVolumes->open();
    show(exclusive);
}

void OptionsWindow::showFacebookMessage(int mode)
{
    if (mSocialMessage == nullptr)
        return;
    mSocialMessage->setMode(mode);
    mSocialMessage->show(false);
}

void OptionsWindow::update(float dt)
{
    mVolumes->update(isTopWindow() && getState() == kShown, dt);
}

void OptionsWindow::onScrollBarChanged(ScrollBar* bar, float value)
{
    mVolumes->volumeChanged(bar, value);
}

void OptionsWindow::onHidden(DialogWindow* dialog)
{
    // The question closes for a refusal too; only kReset goes on to wipe the progress.
    if (dialog != mResetWindow || mResetWindow->getResult() != ResetQuestionWindow::kReset)
        return;
    if (GameProperties::hasInstance())
        GameProperties::getInstance()->resetProgress();
    TutorialManager::getInstance()->reset();
    // Saved last, so that what is written already holds the reset progress and tutorial.
    if (ProgressSaver::hasInstance())
        ProgressSaver::getInstance()->save();
}

void OptionsWindow::onReset()
{
    if (getState() == kShown)
        mResetWindow->show(false);
}

void OptionsWindow::onAccept()
{
    if (getState() != kShown)
        return;
    // Without a profile, or without one of the boxes, that flag keeps its value and the save and
    // the closing still follow.
    if (Profile* p = profile()) {
        if (const ZK::UICheckBox* box = checkBox(getWidget(), "checkFullScreen"))
            p->setFullScreen(box->isChecked());
        if (const ZK::UICheckBox* box = checkBox(getWidget(), "checkGameCursor"))
            p->setGameCursor(box->isChecked());
    }
    if (ProgressSaver::hasInstance())
        ProgressSaver::getInstance()->save();
    hide();
}

void OptionsWindow::onClose()
{
    if (getState() != kShown)
        return;
    // Undoes the volume changes already heard; the check boxes need no undoing, as only onAccept
    // writes them to the profile.
    mVolumes->restore();
    hide();
}
