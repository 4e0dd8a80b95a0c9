#pragma once
#include "game_helpers/bonuses/bonus.h"
#include "game_level/game_field_effect.h"

#include <cstdint>

namespace AE {
class ISceneNode;
}
class Chip;

// Whether the chip carries a bonus behaviour (a bomb, a wave, a cross, a
// star and their super kinds).
bool hasBonusBehavior(const Chip& chip);

// "ares": every bonus chip on the field goes off, one after another, each
// once the field has settled from the one before. Offered only while the
// field holds a bonus chip.
class DetonateBonus : public Bonus, public SceneEffectListener
{
public:
    static constexpr float kFlightTime = 0.7f;

    // Loads the marker scene "bonus_detonate_effect_xml".
    DetonateBonus();
    // Deletes the marker scene.
    ~DetonateBonus() override;

    // Announces, switches the panel off, locks and spends; the field keeps
    // falling and refilling.
    bool activate() override;
    int getId() const override { return DetonateBonusId; }
    // A live chip of the field has a bonus behaviour.
    bool isAvailable() const override;
    // The announcement is over: a marker flies onto each bonus chip, and the
    // detonations are queued.
    void onSceneEffectFinished(SceneEffect* effect) override;

    AE::ISceneNode* getMarkerScene() const { return mScene; }

private:
    AE::ISceneNode* mScene = nullptr;
};

// A small scene flying from a point onto a chip (field pixels) and then
// following it until the chip is gone; it ends when the chip dies.
class ChipSceneEffect : public GameFieldEffect
{
public:
    // Takes the node (owned) and plays its "init" when it has one; the chip
    // is not owned. The chip's cells are `cellSize` pixels. The node's clock
    // runs with the effect.
    ChipSceneEffect(const ZK::Vector2& start, float duration, AE::ISceneNode* node, Chip* chip, float cellSize,
                    int order);
    ~ChipSceneEffect() override;

    void update(float dt) override;
    void render() override;

    AE::ISceneNode* getNode() const { return mNode; }
    bool hasArrived() const { return mArrived; }
    float getTimeLeft() const { return mTimeLeft; }

private:
    float mDuration;
    float mTimeLeft;
    ZK::Vector2 mStart;
    AE::ISceneNode* mNode;
    Chip* mChip;
    // The chip's pool slot may take another chip once this one has gone.
    uint64_t mSerial;
    float mCellSize;
    bool mArrived = false;
};

// Sets the bonus chips off one per settled field and gives play back on the
// first settled frame with none left. It blocks neither while waiting nor
// while running: the field falls and refills between the detonations.
class DetonateTask : public Task
{
public:
    static constexpr float kDelay = 1.0f;

    DetonateTask(BonusPanel* panel, DetonateBonus* bonus);
    bool run(float dt) override;

private:
    BonusPanel* mPanel;
    DetonateBonus* mBonus;
};
