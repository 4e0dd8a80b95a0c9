#pragma once
#include "game_helpers/bonuses/bonus.h"
#include "game_level/game_field_effect.h"

#include <cstdint>
#include <vector>

namespace AE {
class ISceneNode;
}
class Chip;

// "artemida": up to five arrows, each at a chip of its own, preferring what
// the level's goals ask for. Falling goals, rising chips and chip generators
// are never hit.
class ArrowBonus : public Bonus, public SceneEffectListener
{
public:
    static constexpr int kMaxArrows = 5;

    // The chip kinds of the level's first two goals; loads the arrow scene
    // "bonus_arrow_effect_xml".
    ArrowBonus(int32_t goalKind0, int32_t goalKind1);
    // Deletes the arrow scene.
    ~ArrowBonus() override;

    bool activate() override;
    int getId() const override { return ArrowBonusId; }
    // The announcement is over: the arrows fly.
    void onSceneEffectFinished(SceneEffect* effect) override;

    // The live chips sorted into the preferred targets and the ordinary ones,
    // in the chip manager's order.
    void sortTargets(GameField& field, std::vector<Chip*>& preferred, std::vector<Chip*>& ordinary) const;
    // The arrow's marker for a chip at row position `y`.
    static const char* getArrowMarker(float y);

    // The arrow scene (owned), null when it is missing.
    AE::ISceneNode* getArrowScene() const { return mArrowScene; }

private:
    int32_t mGoalKinds[2];
    AE::ISceneNode* mArrowScene = nullptr;
};
