/*
 * Checks the bonus that sets off the bonus chips lying on the field: when it is offered, in what
 * rhythm the chips go, and how its markers move. The bonus flies a marker onto each chip, then a
 * task sets them off one at a time and waits for the field to settle in between. The full run is
 * watched frame by frame, whereas the marker effect is also driven alone. Chips are pooled
 * objects, so a chip is recognised by pointer and serial together.
 */
#include "game_helpers/bonuses/detonate_bonus.h"

#include "animationeditor/scenenode.h"
#include "bonus_fixture.h"
#include "chip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using ZKTest::BonusField;

// Gives null both for a place without a cell and for a cell without a chip.
Chip* chipAt(BonusField& b, int x, int y)
{
    Cell* cell = b.field().getCell(x, y);
    return cell != nullptr ? cell->mChip : nullptr;
}

TEST(DetonateBonusTest, OfferedOnlyWhileABonusChipLies)
{
    // One field at a time: the chip manager is the process's.
    {
        BonusField b(4, 3);
        ASSERT_TRUE(b.load(BonusField::level("")));
        DetonateBonus detonate;
        detonate.setPanel(&b.panel);
        EXPECT_FALSE(detonate.isAvailable());
    }
    BonusField b(4, 3);
    ASSERT_TRUE(b.load(BonusField::level("{Type = 'Bomb_G', PosX = 2, PosY = 3}")));
    DetonateBonus detonate;
    detonate.setPanel(&b.panel);
    EXPECT_TRUE(detonate.isAvailable());
    chipAt(b, 2, 3)->mDead = true;
    EXPECT_FALSE(detonate.isAvailable()) << "a dead one does not count";
    // The flag was set by hand and not by destroying the chip, so it is put back before the field
    // is torn down.
    chipAt(b, 2, 3)->mDead = false;
}

// Two bombs are enough to show the rhythm: one goes, the field falls and refills, then the other
// goes. The unlock must come after the second.
TEST(DetonateBonusTest, BonusChipsGoOffOnePerSettledFieldAndPlayComesBackWhenNoneIsLeft)
{
    BonusField b(4, 3);
    ASSERT_TRUE(b.load(BonusField::level("{Type = 'Bomb_R', PosX = 0, PosY = 3}, {Type = 'Bomb_B', PosX = 3, PosY = 3}")));
    Chip* first = chipAt(b, 0, 3);
    Chip* second = chipAt(b, 3, 3);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Taken before anything goes off, since the pool may reuse a chip's object and the pointer
    // would then lead to a new chip.
    const uint64_t firstSerial = first->getSerial();
    const uint64_t secondSerial = second->getSerial();
    DetonateBonus detonate;
    detonate.setPanel(&b.panel);
    b.profile().changeBonusCount(DetonateBonusId, true);
    ASSERT_TRUE(detonate.activate());
    EXPECT_TRUE(b.field().isFallingEnabled()) << "the field keeps falling and refilling";

    const float dt = ZKTest::FieldFixture::kStep;
    float time = 0.0f;
    float firstGone = -1.0f;
    float secondGone = -1.0f;
    float unlocked = -1.0f;
    bool unsettledBetween = false;
    bool markersFlew = false;
    // Stops at the unlock, or after 1200 frames if it does not come; unlocked then stays -1 and
    // the later comparison fails.
    for (int frame = 0; frame < 1200 && unlocked < 0.0f; ++frame) {
        b.step(1, dt);
        time += dt;
        // Latched, because the two markers are in flight together for only part of the run.
        markersFlew = markersFlew || b.effects<ChipSceneEffect>().size() == 2;
        // Dead, or already replaced by another chip in the same object. Checking mDead alone would
        // miss a chip whose object was reused between two looks.
        auto gone = [](Chip* chip, uint64_t serial) { return chip->mDead || chip->getSerial() != serial; };
        if (firstGone < 0.0f && gone(first, firstSerial))
            firstGone = time;
        if (secondGone < 0.0f && gone(second, secondSerial))
            secondGone = time;
        // True while exactly one of the two is gone; in that span the field must have been seen
        // unsettled at least once.
        if ((firstGone < 0.0f) != (secondGone < 0.0f) && b.field().hasEmptyOrFallingCells())
            unsettledBetween = true;
        if (!b.level().isLocked())
            unlocked = time;
    }
    EXPECT_TRUE(markersFlew) << "a marker flies onto each bomb";
    // The announcement plays a quarter second, then the task waits a second;
    // which bomb goes first is the chip manager's order.
    const float earlier = std::min(firstGone, secondGone);
    const float later = std::max(firstGone, secondGone);
    EXPECT_NEAR(earlier, BonusField::kAnnouncement + 1.0f, 3 * dt);
    EXPECT_GT(later, earlier + 2 * dt);
    EXPECT_TRUE(unsettledBetween) << "the second waits for the field to refill";
    EXPECT_GT(unlocked, later);
    EXPECT_FALSE(b.field().hasEmptyOrFallingCells());
    EXPECT_TRUE(b.panel.enabled);
    EXPECT_EQ(b.panel.calls.back(), "refresh");
    EXPECT_FALSE(b.tasks().hasTasks());
    EXPECT_EQ(b.profile().getBonusCount(DetonateBonusId), 0);
}

// The marker moves in a straight line for 0.7 s, then stays on its chip. The chip's death finishes
// the effect both before and after arrival.
TEST(DetonateBonusTest, TheMarkerFliesOntoItsChipFollowsItAndEndsWithIt)
{
    BonusField b(4, 3);
    ASSERT_TRUE(b.load(BonusField::level("{Type = 'Bomb_R', PosX = 1, PosY = 2}")));
    Chip* bomb = chipAt(b, 1, 2);
    ASSERT_NE(bomb, nullptr);
    // Handed to the effect; this pointer is read only while the effect is alive.
    auto* node = new AE::ISceneNode();
    ChipSceneEffect effect(ZK::Vector2(86.0f, 86.0f), 0.7f, node, bomb, 43.0f, 1000);
    EXPECT_EQ(node->getPosition().x, 86.0f);

    effect.update(0.35f);
    // The chip's position counts in cells and the node's in pixels. A bomb resting at (1.5, 2.5)
    // gives the target (64.5, 107.5), and half the flight from (86, 86) puts the marker at (75.25,
    // 96.75).
    const ZK::Vector2 target = bomb->mPosition * 43.0f;
    EXPECT_NEAR(node->getPosition().x, (86.0f + target.x) / 2, 1e-3f);
    EXPECT_NEAR(node->getPosition().y, (86.0f + target.y) / 2, 1e-3f);
    EXPECT_FALSE(effect.hasArrived());
    // The total is now 0.75 s, past the 0.7 s flight, and the marker must stop on the target
    // without overshooting.
    effect.update(0.4f);
    EXPECT_TRUE(effect.hasArrived());
    EXPECT_NEAR(node->getPosition().x, target.x, 1e-3f);
    EXPECT_NEAR(node->getPosition().y, target.y, 1e-3f);

    bomb->mPosition.y += 0.25f;
    effect.update(0.1f);
    EXPECT_NEAR(node->getPosition().y, bomb->mPosition.y * 43.0f, 1e-3f) << "it follows the chip";
    EXPECT_FALSE(effect.isFinished());
    bomb->mPosition.y -= 0.25f;

    // Dying in mid-flight ends a fresh one at once.
    ChipSceneEffect flying(ZK::Vector2(0.0f, 0.0f), 0.7f, new AE::ISceneNode(), bomb, 43.0f, 1000);
    flying.update(0.2f);
    EXPECT_FALSE(flying.isFinished());
    bomb->mDead = true;
    flying.update(0.01f);
    EXPECT_TRUE(flying.isFinished());
    // The first effect had arrived and was following; it watches the same chip, so it ends too.
    effect.update(0.01f);
    EXPECT_TRUE(effect.isFinished());
    bomb->mDead = false;
}

} // namespace
