#pragma once
#include "game_level/game_helper.h"
#include "vector2.h"

#include <cstdint>
#include <string>

namespace AE {
class ISceneNode;
class Marker;
class TextSceneNode;
}

// The score bar: the level's score, the number shown counting up to it and a
// bar moving along the scene's time line, whose key frames of "#timeNode"
// stand for the three star thresholds. When the bar passes a star the scene
// plays "#star1" to "#star3". The mode owns it for its whole life, resets it
// for every level and feeds it the points scored. Main thread only.
class ProgressHelper : public GameHelper
{
public:
    // The seconds the number and the bar take to reach a new score.
    static constexpr float kAnimationTime = 0.9f;

    // Loads the bar scene. A missing scene, or one without the marker
    // "thumb", the text "#textScore" or the node "#timeNode" with three key
    // frames, is a fatal error naming what is missing.
    explicit ProgressHelper(const std::string& sceneId);
    // Deletes the scene.
    ~ProgressHelper() override;

    // The level's star thresholds, in order.
    void setStarScores(int first, int second, int third);
    // Places the scene's root.
    void setPosition(const ZK::Vector2& position);
    // The new score: the number and the bar move to it over 0.9 s (the
    // number at once when `immediate`).
    void setScore(int score, bool immediate);
    int getScore() const { return mScore; }
    // The number the bar shows now.
    int getShownScore() const { return mShownScore; }
    // The bar's place on the scene's time line, in seconds.
    float getBarTime() const { return mBarTime; }
    int getStarsShown() const { return mStarsShown; }
    AE::ISceneNode* getScene() const { return mScene; }

    // Score 0; the next update shows 0 and an empty bar at once. Plays "init".
    void reset() override;
    void update(float dt) override;
    void drawOverField() override;

private:
    int32_t mScore = 0;
    int32_t mShownScore = 0;
    int32_t mStartScore = 0;
    float mAnimationTimeLeft = 0.0f;
    float mBarTargetTime = 0.0f;
    float mBarStartTime = 0.0f;
    float mBarTime = 0.0f;
    AE::ISceneNode* mScene = nullptr;
    AE::Marker* mThumb = nullptr;
    AE::TextSceneNode* mText = nullptr;
    // The first threshold and the two steps to the next ones.
    int32_t mStarScores[3] = {0, 0, 0};
    // The first star time and the two steps to the next ones, in seconds.
    float mStarTimes[3] = {0.0f, 0.0f, 0.0f};
    int32_t mStarsShown = 0;
};
