/*
 * Drives a score display made of a counting number and a moving bar, both animated from one
 * countdown. The constructor reads three star times from the scene, setStarScores() gives the
 * matching scores, and setScore() maps a score between two thresholds to a time between the two
 * matching star times. update() then carries the bar from its old place to the new one and plays a
 * marker when the star count changes. Star scores must be set before setScore(), which works out
 * the target at once.
 */
#include "game_helpers/progress_helper.h"

#include "animationeditor/markers/marker.h"
#include "animationeditor/scene_node_animation.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "report_assert.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int kTextNodeType = 4;

} // namespace

ProgressHelper::ProgressHelper(const std::string& sceneId) : mScene(AE::ISceneNode::loadScene(sceneId.c_str()))
{
    // The bar cannot show anything without these; say which one is missing
    // rather than fail later on a null.
    if (mScene == nullptr)
        ZK_FATAL("Score bar scene " + sceneId + " not found");
    mThumb = mScene->findMarker("thumb");
    if (mThumb == nullptr)
        ZK_FATAL("Score bar scene " + sceneId + " has no marker thumb");
    AE::ISceneNode* text = mScene->findChild("#textScore");
    // The type is tested first because the static_cast below checks nothing itself.
    if (text == nullptr || text->getType() != kTextNodeType)
        ZK_FATAL("Score bar scene " + sceneId + " has no text node #textScore");
    mText = static_cast<AE::TextSceneNode*>(text);
    AE::ISceneNode* timeNode = mScene->findChild("#timeNode");
    if (timeNode == nullptr)
        ZK_FATAL("Score bar scene " + sceneId + " has no node #timeNode");
    if (timeNode->getKeyFramesCount() < 3 || timeNode->getAnimation() == nullptr)
        ZK_FATAL("Score bar scene " + sceneId + ": #timeNode needs three key frames");
    // Key frames become seconds and are stored as steps: frames 10, 25 and 40 at 0.1 s each give
    // 1.0, 1.5 and 1.5.
    const float frameTime = timeNode->getAnimation()->getFrameTime();
    float before = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float time = static_cast<float>(timeNode->getKeyFrame(i)) * frameTime;
        mStarTimes[i] = time - before;
        before = time;
    }
}

ProgressHelper::~ProgressHelper()
{
    delete mScene;
}

void ProgressHelper::setStarScores(int first, int second, int third)
{
    mStarScores[0] = first;
    mStarScores[1] = second - first;
    mStarScores[2] = third - second;
}

void ProgressHelper::setPosition(const ZK::Vector2& position)
{
    mScene->setPosition(position);
}

void ProgressHelper::setScore(int score, bool immediate)
{
    mStartScore = mShownScore;
    mScore = score;

    // With score steps 100, 150 and 250, a score of 300 passes two stars and leaves 50 of the last
    // step, a fraction of 0.2. With time steps 1.0, 1.5 and 1.5 the target is 2.5 + 0.3 = 2.8 s. A
    // score past the third star is held at the third star's time.
    int passed = 0;
    int64_t threshold = 0;
    while (passed < 3) {
        threshold += mStarScores[passed];
        if (threshold > score)
            break;
        ++passed;
    }
    const int level = std::min(passed, 2);
    int64_t rest = score;
    float targetTime = 0.0f;
    for (int i = 0; i < level; ++i) {
        rest -= mStarScores[i];
        targetTime += mStarTimes[i];
    }
    // Two equal thresholds (or a first one of 0) make a step of nothing: the
    // bar stands at that star rather than at a time of NaN.
    const float fraction = mStarScores[level] > 0
                               ? std::min(1.0f, static_cast<float>(rest) / static_cast<float>(mStarScores[level]))
                               : 1.0f;

    // The bar sets out from where it stands now, so a score arriving in mid-move causes no jump.
    mBarStartTime = mBarTime;
    mBarTargetTime = mStarTimes[level] * fraction + targetTime;
    mAnimationTimeLeft = kAnimationTime;
    if (immediate)
        mShownScore = score;
}

void ProgressHelper::reset()
{
    mScore = 0;
    mStartScore = 0;
    mBarTargetTime = 0.0f;
    mBarStartTime = 0.0f;
    // A value other than 0 lets update() enter its animation block; -1 is clamped to 0 there, so
    // number and bar land on their targets in one call.
    mAnimationTimeLeft = -1.0f;
    mScene->playMarker("init", true);
    update(0.0f);
}

void ProgressHelper::update(float dt)
{
    if (mAnimationTimeLeft != 0.0f) {
        mAnimationTimeLeft = std::max(mAnimationTimeLeft - dt, 0.0f);
        // The share of the move still to go, from 1 down to 0. With 0.45 s left it is 0.5, and a
        // bar going from 1.0 to 2.8 stands at 1.9.
        const float f = mAnimationTimeLeft / kAnimationTime;
        mShownScore = mScore - static_cast<int32_t>(std::trunc(static_cast<float>(mScore - mStartScore) * f));
        mText->setText(std::to_string(mShownScore));

        mBarTime = mBarTargetTime - (mBarTargetTime - mBarStartTime) * f;
        for (int i = 0; i < mThumb->getTrackCount(); ++i) {
            const AE::MarkerTrack* track = mThumb->getTrack(i);
            if (track != nullptr && track->node != nullptr)
                track->node->setTime(mBarTime, track->recursive);
        }

        int stars = 0;
        float starTime = 0.0f;
        while (stars < 3) {
            starTime += mStarTimes[stars];
            if (starTime > mBarTime)
                break;
            ++stars;
        }
        // When one update passes several stars, only the marker of the final count is played.
        if (stars != mStarsShown) {
            mStarsShown = stars;
            mScene->playMarkerIfExists("#star" + std::to_string(stars), true);
        }
    }
    // Kept outside the block so that playing markers go on after the bar has stopped.
    mScene->update(dt);
}

void ProgressHelper::drawOverField()
{
    mScene->renderTree();
}
