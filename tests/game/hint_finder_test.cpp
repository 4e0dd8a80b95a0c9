#include "hint_finder.h"

#include "field_particle_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class HintFinderTest : public FieldParticleFixture
{
protected:
    void SetUp() override
    {
        FieldParticleFixture::SetUp();
        addEffect("hint_fx", endlessEffect());
    }
};

using HintFinderDeathTest = HintFinderTest;

TEST_F(HintFinderTest, TakesItsEffectWithItAndGivesItBackWhenItGoes)
{
    auto* field = reinterpret_cast<GameField*>(0x1000);
    float idle = 0.0f;
    auto hint = std::make_unique<HintFinder>(field, &idle);
    EXPECT_EQ(hint->getField(), field);
    ZK::ParticleFX* effect = hint->getEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->mName, "hint_fx");
    EXPECT_TRUE(particles->isActive(effect));
    EXPECT_FALSE(hint->isShown());
    EXPECT_FALSE(hint->isMovesChecked());
    EXPECT_TRUE(hint->getHintPositions().empty());

    hint.reset();
    EXPECT_FALSE(particles->isActive(effect));
    EXPECT_EQ(particles->getActiveCount(), 0u);
    EXPECT_EQ(particles->getReleasedCount("hint_fx"), 1u);

    // The next field's hint gets the same effect back from the cache.
    HintFinder next(field, &idle);
    EXPECT_EQ(next.getEffect(), effect);
}

TEST_F(HintFinderTest, ResetRestartsTheFieldsTimeAtRest)
{
    float idle = 7.5f;
    HintFinder hint(nullptr, &idle);
    hint.reset();
    EXPECT_EQ(idle, 0.0f);
    EXPECT_FALSE(hint.isShown());
    EXPECT_FALSE(hint.isMovesChecked());
    EXPECT_TRUE(hint.getHintPositions().empty());
    idle = 2.0f;
    hint.reset();
    EXPECT_EQ(idle, 0.0f);
}

TEST_F(HintFinderDeathTest, AMissingHintEffectIsFatal)
{
    ZKTest::answerFatalWithCancel();
    fileSystem->setFileLocation("hint_fx", "/gone.xml", "default");
    float idle = 0.0f;
    EXPECT_EXIT({ HintFinder hint(nullptr, &idle); }, testing::ExitedWithCode(255), "hint_fx");
}

} // namespace
