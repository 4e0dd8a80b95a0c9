#include "movies/movie_state.h"

#include "alloc_operators.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "input_manager_sdl.h"
#include "key_release.h"
#include "log_system.h"
#include "mesh_anim/mesh_scene_node.h"
#include "orientation_layout.h"
#include "string_utils.h"
#include "press_clock.h"
#include "ui/text_manager.h"
#include "ui/ui_manager.h"
#include "video_player.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

bool videoPlaying()
{
    return ZK::VideoPlayer::hasInstance() && ZK::VideoPlayer::getInstance()->isPlaying();
}

// A moment to find a new line, then about seventeen characters a second: a
// slow reader's pace, so that nobody loses a line that goes on by itself.
constexpr float kReadingBaseSeconds = 1.5f;
constexpr float kReadingSecondsPerCharacter = 0.06f;

// Whether the node and every node above it are shown, with some alpha left.
bool isShown(AE::ISceneNode* node)
{
    if (node->getEffectiveColor().getAlphaByte() == 0)
        return false;
    for (AE::ISceneNode* up = node; up != nullptr; up = up->getParent())
        if (!up->isVisible())
            return false;
    return true;
}

// A page's text counts as shown once it is at least half opaque: fading in
// fainter, over the page before still fading out, it is not yet read, and a
// click then is meant for the page before.
constexpr uint8_t kReadableTextAlpha = 128;

bool isReadable(AE::ISceneNode* node)
{
    return isShown(node) && node->getEffectiveColor().getAlphaByte() >= kReadableTextAlpha;
}

// Every text under `node` (itself included), each once; only the shown ones
// when `shownOnly`.
void collectTexts(AE::ISceneNode* node, std::vector<AE::TextSceneNode*>& texts, bool shownOnly)
{
    auto* text = dynamic_cast<AE::TextSceneNode*>(node);
    if (text != nullptr && (!shownOnly || isShown(text)) && std::find(texts.begin(), texts.end(), text) == texts.end())
        texts.push_back(text);
    for (int i = 0; i < node->getChildrenCount(); ++i)
        collectTexts(node->getChild(i), texts, shownOnly);
}

void collectShownTexts(AE::ISceneNode* node, std::vector<AE::TextSceneNode*>& texts)
{
    collectTexts(node, texts, true);
}

// A page whose own text never shows (its animation loops, or the text is
// left transparent) counts as shown this long after it began.
constexpr float kLongestEntranceSeconds = 2.0f;

// The characters of a text as the player reads it: a localised text by its
// translation.
size_t readCharacters(const AE::TextSceneNode* text)
{
    if (!text->getLocaleEnabled())
        return text->getText().size();
    if (!ZK::TextManager::hasInstance())
        return 0;
    return ZK::TextManager::getInstance()->getText(ZK::wstringToString(text->getText())).size();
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
    mPartAtPress = -1;
    mParts.clear();
    mEmptyReported = false;
    mReadingLeft = 0.0f;
    mPageTexts.clear();
    mPartSeconds = 0.0f;
    mPageShownSeconds = -1.0f;
    mPageShownAtKnown = false;
    mPartPlayed = false;
    mRoot = AE::ISceneNode::loadScene(mScene.c_str());
    // The backdrop's flag and water wave as the main menu's do; left as
    // plain pictures they would stand still.
    setupMeshNodes(mRoot);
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
    // The page's own texts: those its marker moves that the page before
    // left shown are not. Nothing shows before the first page: its texts
    // may read as shown until the scene first moves.
    std::vector<AE::TextSceneNode*> before;
    if (mCurrentPart != 0)
        collectShownTexts(mRoot, before);
    mPageTexts.clear();
    for (int i = 0; i < marker->getTrackCount(); ++i)
        collectTexts(marker->getTrack(i)->node, mPageTexts, false);
    std::erase_if(mPageTexts, [&](AE::TextSceneNode* text) {
        return std::find(before.begin(), before.end(), text) != before.end();
    });
    mPartSeconds = 0.0f;
    mPageShownSeconds = -1.0f;
    mPageShownAtKnown = false;
    mPartPlayed = false;
    marker->addListener(this);
    marker->play(true);
}

void MovieState::followPageEntrance(float dt)
{
    mPartSeconds += dt;
    if (mPageShownSeconds >= 0.0f) {
        mPageShownSeconds += dt;
        return;
    }
    const bool textShows = std::any_of(mPageTexts.begin(), mPageTexts.end(), [](AE::TextSceneNode* text) {
        return isReadable(text);
    });
    // A page without texts of its own shows as it begins.
    if (mPageTexts.empty() || textShows || mPartPlayed || mPartSeconds >= kLongestEntranceSeconds) {
        mPageShownSeconds = 0.0f;
        mPageShowsFrom = ZK::getClockMilliseconds();
    }
}

bool MovieState::pageShownAt(uint32_t& time) const
{
    if (mPageShownSeconds < 0.0f)
        return false;
    if (mPageShownAtKnown) {
        time = mPageShownAt;
        return true;
    }
    // The frame drawn after the update that showed the text; until it is
    // shown, the text is not on the screen.
    uint32_t shown = 0;
    const ZK::MouseDeviceSDL* mouse =
        ZK::InputManager::hasInstance() ? ZK::InputManager::getInstance()->getMouseDevice() : nullptr;
    if (mouse == nullptr || !mouse->getFrameShownTime(shown) ||
        static_cast<int32_t>(shown - mPageShowsFrom) < 0)
        return false;
    time = shown;
    return true;
}

bool MovieState::takesClickMadeAt(uint32_t time) const
{
    uint32_t shown = 0;
    return pageShownAt(shown) &&
           static_cast<int32_t>(time - shown) >= static_cast<int32_t>(ZK::InputManager::kReactionMilliseconds);
}

bool MovieState::takesClicks() const
{
    return takesClickMadeAt(ZK::getClockMilliseconds());
}

void MovieState::unload()
{
    if (!isLoaded())
        return;
    setLoaded(false);
    mPageTexts.clear();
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
    // A click answers the page it was pressed on: a page that goes on by
    // itself between the press and the release takes the click along,
    // instead of a second page going too.
    const int partAtFrameStart = mCurrentPart;
    // The frame that first showed the page's text has been shown by now.
    if (!mPageShownAtKnown)
        mPageShownAtKnown = pageShownAt(mPageShownAt);
    // A press made before the page could be read belongs to none.
    if (ZK::InputManager::hasInstance() && ZK::InputManager::getInstance()->getMouseInput().isLeftButtonPressed()) {
        const ZK::MouseDeviceSDL* mouse = ZK::InputManager::getInstance()->getMouseDevice();
        mPartAtPress = takesClickMadeAt(mouse->getLeftPressTime()) ? partAtFrameStart : -1;
    }
    if (mWaitingForVideo && !videoPlaying()) {
        startScene();
        mWaitingForVideo = false;
    }
    // Counted down before the scene moves, so a run-on part stands its whole
    // reading time from the frame its marker ended.
    if (mReadingLeft > 0.0f) {
        mReadingLeft -= dt;
        if (mReadingLeft <= 0.0f)
            nextPart();
    }
    mRoot->update(dt);
    if (!mWaitingForVideo)
        followPageEntrance(dt);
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
        if (mCurrentPart == partAtFrameStart && mPartAtPress == partAtFrameStart)
            nextPart();
    }
#ifdef ZK_CHEATS
    if (isLoaded() && isKeyReleasedThisFrame('R')) {
        unload();
        loadMovie();
    }
#endif
}

float MovieState::readingSeconds(size_t characters)
{
    if (characters == 0)
        return 0.0f;
    return kReadingBaseSeconds + kReadingSecondsPerCharacter * static_cast<float>(characters);
}

void MovieState::nextPart()
{
    mReadingLeft = 0.0f;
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
    if (!mParts.empty() && mParts[static_cast<size_t>(mCurrentPart)].marker == marker)
        mPartPlayed = true;
    if (mParts.empty() || !mParts[static_cast<size_t>(mCurrentPart)].autoAdvance)
        return;
    // The texts the part leaves on screen; a part that shows none goes on at once.
    std::vector<AE::TextSceneNode*> texts;
    for (int i = 0; i < marker->getTrackCount(); ++i)
        collectShownTexts(marker->getTrack(i)->node, texts);
    size_t characters = 0;
    for (const AE::TextSceneNode* text : texts)
        characters += readCharacters(text);
    mReadingLeft = readingSeconds(characters);
    if (mReadingLeft <= 0.0f)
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
