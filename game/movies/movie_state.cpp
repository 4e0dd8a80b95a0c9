#include "movies/movie_state.h"

#include "alloc_operators.h"
#include "animationeditor/scenenode.h"
#include "input_manager_sdl.h"
#include "key_release.h"
#include "log_system.h"
#include "orientation_layout.h"
#include "ui/ui_manager.h"
#include "video_player.h"

#include <string>

namespace {

bool videoPlaying()
{
    return ZK::VideoPlayer::hasInstance() && ZK::VideoPlayer::getInstance()->isPlaying();
}

} // namespace

MovieState::~MovieState()
{
    unload();
}

void MovieState::load()
{
    initializeAsync();
}

void MovieState::onActivate()
{
    // A load that ended after the state was left (the player moved on while
    // the job ran) would otherwise show that stale scene in place of the
    // one set since.
    unload();
    initializeAsync();
}

void MovieState::onDeactivate()
{
    unload();
}

void MovieState::initializeAsync()
{
    ZK::logMessage("void MovieState::initializeAsync() -begin");
    startLoading<MovieState, &MovieState::loadMovie>();
    ZK::logMessage("void MovieState::initializeAsync() -end");
}

void MovieState::loadMovie()
{
    if (isLoaded())
        return;
    mCurrentPart = 0;
    mParts.clear();
    mEmptyReported = false;
    mRoot = AE::ISceneNode::loadScene(mScene.c_str());
    if (mRoot != nullptr) {
        for (int n = 1;; ++n) {
            Part part;
            part.marker = mRoot->findMarker("#part:" + std::to_string(n));
            if (part.marker == nullptr) {
                part.marker = mRoot->findMarker("#part:" + std::to_string(n) + "a");
                part.autoAdvance = true;
            }
            if (part.marker == nullptr)
                break;
            mParts.push_back(part);
        }
    }
    mWaitingForVideo = videoPlaying();
    if (!mWaitingForVideo)
        startScene();
    // Laid out before the flag: once it is set the main thread updates the
    // scene, and laying it out from here then would race with that.
    applyOrientationLayout(mRoot);
    // Last: the main thread touches nothing of the movie before it sees it.
    setLoaded(true);
}

void MovieState::startScene()
{
    // A scene without parts starts nothing; its first update reports it.
    if (mRoot == nullptr || mParts.empty())
        return;
    mRoot->playMarkerIfExists("init", true);
    playPart(mParts[static_cast<size_t>(mCurrentPart)].marker);
}

void MovieState::playPart(AE::Marker* marker)
{
    marker->addListener(this);
    marker->play(true);
}

void MovieState::unload()
{
    if (!isLoaded())
        return;
    setLoaded(false);
    delete mRoot;
    mRoot = nullptr;
    mParts.clear();
}

void MovieState::update(float dt)
{
    if (!isLoaded())
        return;
    if (mParts.empty()) {
        // A scene that did not load, or has no first part, would otherwise
        // leave the player on an empty screen with nothing to click on.
        if (!mEmptyReported) {
            mEmptyReported = true;
            ZK::logMessage("MovieState: the scene '" + mScene + "' has no parts");
            if (mListener != nullptr)
                mListener->onMovieFinished();
        }
        return;
    }
    const bool wasWaiting = mWaitingForVideo;
    if (mWaitingForVideo && !videoPlaying()) {
        startScene();
        mWaitingForVideo = false;
    }
    mRoot->update(dt);
    if (mSkipNextClick && !wasWaiting && ZK::InputManager::hasInstance()) {
        const ZK::MouseInput& mouse = ZK::InputManager::getInstance()->getMouseInput();
        // Only a click still held down from the video is skipped: one let go
        // while the video played or the scene loaded, a video that ended by
        // itself, or a press made once the scene shows would otherwise
        // swallow the player's first click on the first part.
        const bool noClickToSkip = !mouse.isLeftButtonDown() && !mouse.isLeftButtonReleased();
        if (mouse.isLeftButtonPressed() || noClickToSkip)
            mSkipNextClick = false;
    }
    if (ZK::InputManager::hasInstance() && ZK::InputManager::getInstance()->getMouseInput().isLeftButtonReleased()) {
        if (mSkipNextClick) {
            mSkipNextClick = false;
            return;
        }
        nextPart();
    }
#ifdef ZK_CHEATS
    if (isLoaded() && isKeyReleasedThisFrame('R')) {
        unload();
        loadMovie();
    }
#endif
}

void MovieState::nextPart()
{
    if (mCurrentPart + 1 >= static_cast<int>(mParts.size())) {
        if (mListener != nullptr)
            mListener->onMovieFinished();
        return;
    }
    AE::Marker* previous = mParts[static_cast<size_t>(mCurrentPart)].marker;
    ++mCurrentPart;
    previous->removeListener(this);
    // The old part's last pose stays for the new part to start from.
    previous->resume();
    previous->stop(false);
    playPart(mParts[static_cast<size_t>(mCurrentPart)].marker);
}

void MovieState::onMarkerFinished(AE::Marker* marker)
{
    marker->removeListener(this);
    if (!mParts.empty() && mParts[static_cast<size_t>(mCurrentPart)].autoAdvance)
        nextPart();
}

void MovieState::render()
{
    if (!isLoaded())
        return;
    if (mRoot != nullptr)
        mRoot->renderTree();
    if (ZK::UIManager::hasInstance())
        ZK::UIManager::getInstance()->render();
}

void MovieState::onOrientationChanged(int orientation)
{
    (void)orientation;
    if (isLoaded())
        applyOrientationLayout(mRoot);
}
