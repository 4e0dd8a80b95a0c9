/*
 * Plays one of four markers on a small scene and passes the per-frame update and render calls on
 * to it. While mWaiting is nonzero, a message of type 1 or 3 switches the scene to success or
 * failure and ends the waiting.
 */
#include "facebook/ui/ff_icon.h"

#include "animationeditor/scenenode.h"

namespace {

// Indexed by the state constants, so the order must follow kWait to kHide: state 2 plays "failed".
const char* const kStateMarkers[] = {"wait", "suc", "failed", "hide"};

} // namespace

FFIcon::FFIcon() : FacebookMessageListener(true)
{
    mScene = AE::ISceneNode::loadScene("loading_fb_xml");
    if (mScene != nullptr)
        setState(kHide);
}

FFIcon::~FFIcon()
{
    delete mScene;
}

void FFIcon::setState(int state)
{
    // The range check also keeps the index inside kStateMarkers.
    if (mScene == nullptr || state < kWait || state > kHide)
        return;
    mScene->playMarkerIfExists(kStateMarkers[state], true);
}

void FFIcon::update(float dt)
{
    if (mScene != nullptr)
        mScene->update(dt);
}

void FFIcon::render()
{
    if (mScene != nullptr)
        mScene->renderTree();
}

void FFIcon::onFacebookMessage(const FacebookMessage& message)
{
    if (mWaiting == 0)
        return;
    if (message.type == 1) {
        setState(kSuccess);
        mWaiting = 0;
    } else if (message.type == 3) {
        setState(kFailed);
        mWaiting = 0;
    }
}
