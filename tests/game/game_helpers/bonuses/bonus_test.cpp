/*
 * Drives the five bonuses through their public calls on a small test field and reads back what
 * they changed in the profile, level, panel, field and effects. A table of kinds lets two tests
 * put the same demands on each bonus: a use spends one, locks the level and shows an announcement,
 * and after the work play returns, while a bonus not owned touches nothing. The remaining tests
 * cover the lookups by id, the class-wide sounds, which must follow the current sound manager, and
 * the particle counts over many uses.
 */
#include "game_helpers/bonuses/bonus.h"

#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "bonus_fixture.h"
#include "game_helpers/bonuses/arrow_bonus.h"
#include "game_helpers/bonuses/comet_bonus.h"
#include "game_helpers/bonuses/detonate_bonus.h"
#include "game_helpers/bonuses/group_bonus.h"
#include "game_helpers/bonuses/light_bonus.h"
#include "particle_system.h"
#include "random.h"
#include "sound_system/sound_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using ZKTest::BonusField;

// One bonus and the ways it differs from the others while it starts. The marker name also labels
// the trace, so a failure in a loop tells which bonus it came from.
struct Kind
{
    int id;
    const char* marker;
    // A factory and not a ready object, because each bonus has to be built while the field of its
    // own loop pass is alive. The caller owns the result.
    std::function<Bonus*()> make;
    // The panel goes off at activation (the group's task switches it off).
    bool panelOffAtOnce;
    // Falling and refill are held while the bonus works.
    bool holdsFalling;
};

std::vector<Kind> kinds()
{
    return {
        {CometBonusId, "meteor", [] { return new CometBonus(0, 0); }, true, true},
        {GroupBonusId, "group", [] { return new GroupBonus(); }, false, false},
        {LightBonusId, "light", [] { return new LightBonus(); }, true, true},
        {ArrowBonusId, "artem", [] { return new ArrowBonus(0, 0); }, true, true},
        {DetonateBonusId, "ares", [] { return new DetonateBonus(); }, true, false},
    };
}

// A 6 x 4 field (five rows with the spawn row: the announcement is lowered by
// a cell) with a bomb in its bottom row.
const char* const kBombLevel = "{Type = 'Bomb_R', PosX = 0, PosY = 4}";

// Activation and its aftermath are checked in three stages: right after activate(), after 20 steps
// when the work is under way, and once the level unlocks. The order matters, since the group bonus
// leaves the panel on in the first stage and has it off in the second.
TEST(BonusTest, EachBonusSpendsOneAnnouncesItselfHoldsPlayAndGivesItBack)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.marker);
        ZK::srand(7);
        BonusField b(6, 4);
        ASSERT_TRUE(b.load(BonusField::level(kBombLevel)));
        // Two are granted so that exactly one is left after use: a count of 1 tells a single spend
        // from none at all and from emptying the stock.
        b.profile().changeBonusCount(kind.id, true);
        b.profile().changeBonusCount(kind.id, true);
        std::unique_ptr<Bonus> bonus(kind.make());
        bonus->setPanel(&b.panel);
        EXPECT_EQ(bonus->getId(), kind.id);
        EXPECT_EQ(bonus->getLevel(), &b.level());

        ASSERT_TRUE(bonus->activate());
        EXPECT_EQ(b.profile().getBonusCount(kind.id), 1);
        EXPECT_TRUE(b.level().isLocked());
        EXPECT_EQ(b.panel.enabled, !kind.panelOffAtOnce);
        EXPECT_EQ(b.field().isFallingEnabled(), !kind.holdsFalling);
        EXPECT_EQ(b.field().isRefillEnabled(), !kind.holdsFalling);

        const auto announcements = b.effects<SceneEffect>();
        ASSERT_EQ(announcements.size(), 1u);
        ASSERT_NE(announcements[0]->getScene(), nullptr);
        const ZK::Vector2 at = announcements[0]->getScene()->getPosition();
        // Six columns of 43 give the middle x = 129. Five rows are an odd number, so y is the
        // middle 107.5 plus one cell, 150.5.
        EXPECT_FLOAT_EQ(at.x, 6 * 43 * 0.5f);
        EXPECT_FLOAT_EQ(at.y, 5 * 43 * 0.5f + 43.0f);
        // A step of zero length lets the effect update once without using up any of the
        // announcement's time before the markers are read.
        b.step(1, 0.0f);
        // Only the bonus's own marker may play; the other four must be present in the scene but
        // idle. The std::string makes the comparison go by text and not by pointer.
        for (const char* marker : {"meteor", "group", "light", "artem", "ares"})
            EXPECT_EQ(announcements[0]->getScene()->findMarker(marker)->isPlaying(), marker == std::string(kind.marker))
                << marker;

        // The announcement plays, the bonus works, and play comes back.
        b.step(20);
        EXPECT_FALSE(b.panel.enabled) << "off while the bonus works";
        // A negative answer means the level did not unlock in the time allowed.
        EXPECT_GE(b.runUntilUnlocked(), 0.0f);
        EXPECT_FALSE(b.level().isLocked());
        EXPECT_TRUE(b.panel.enabled);
        EXPECT_FALSE(b.panel.calls.empty());
        EXPECT_EQ(b.panel.calls.back(), "refresh");
        EXPECT_TRUE(b.field().isFallingEnabled());
        EXPECT_TRUE(b.field().isRefillEnabled());
        // Still 1, so the end of the work does not spend a second one.
        EXPECT_EQ(b.profile().getBonusCount(kind.id), 1);
    }
}

// A refused activation must leave no trace: no lock, panel call, held falling or refill, effect or
// task. Anything left behind would have no finishing bonus to undo it.
TEST(BonusTest, WithNoneOwnedActivationChangesNothingAndAnswersFalse)
{
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.marker);
        BonusField b(6, 4);
        ASSERT_TRUE(b.load(BonusField::level(kBombLevel)));
        std::unique_ptr<Bonus> bonus(kind.make());
        bonus->setPanel(&b.panel);

        EXPECT_FALSE(bonus->activate());
        EXPECT_EQ(b.profile().getBonusCount(kind.id), 0) << "never below zero";
        EXPECT_FALSE(b.level().isLocked());
        EXPECT_TRUE(b.panel.calls.empty());
        EXPECT_TRUE(b.field().isFallingEnabled());
        EXPECT_TRUE(b.field().isRefillEnabled());
        EXPECT_TRUE(b.effects<GameFieldEffect>().empty());
        EXPECT_FALSE(b.tasks().hasTasks());
    }
}

// The names are indexed by id, so reordering the ids breaks this test. Ids outside the table, on
// either side, give nullptr and not a neighbouring name.
TEST(BonusTest, NamesAndAnnouncementPointsFollowTheIds)
{
    const char* names[] = {"gefest", "afrodita", "zeus", "artemida", "ares"};
    for (int id = 0; id < kActiveBonusCount; ++id)
        EXPECT_STREQ(getBonusName(id), names[id]);
    EXPECT_EQ(getBonusName(5), nullptr);
    EXPECT_EQ(getBonusName(-1), nullptr);
    EXPECT_EQ(Bonus::getAnnouncementMarker(7), nullptr);

    // An odd number of rows lowers the point by one cell and an even number does not: 11 rows give
    // 236.5 + 43, 10 rows give just 215.
    struct Case
    {
        int columns, rows;
        float x, y;
    } cases[] = {{8, 11, 172.0f, 236.5f + 43.0f}, {8, 10, 172.0f, 215.0f}, {1, 1, 21.5f, 21.5f + 43.0f}};
    for (const Case& c : cases) {
        const ZK::Vector2 at = Bonus::getAnnouncementPoint(c.columns, c.rows, 43);
        EXPECT_FLOAT_EQ(at.x, c.x) << c.columns << "x" << c.rows;
        EXPECT_FLOAT_EQ(at.y, c.y) << c.columns << "x" << c.rows;
    }
}

TEST(BonusTest, TheClassWideSoundIsFetchedAgainFromANewSoundManager)
{
    // Kept outside the block so that the id outlives the first field and can be compared with the
    // one from the second.
    unsigned firstId = 0;
    {
        BonusField b(6, 4, {"comet_bonus_sound"});
        CometBonus comet(0, 0);
        firstId = CometBonus::sound().getId();
        EXPECT_NE(firstId, 0u);
        const SoundDescription description("comet_bonus_sound", 0, 1.0f, false, 1000);
        // Retaining the same description yields the id already in use, which shows that the class
        // holds the real sound. The release below balances this retain.
        const unsigned held = ZK::SoundManager::getInstance()->retainResource(description);
        EXPECT_EQ(held, firstId);
        ZK::SoundManager::getInstance()->releaseResource(held);
    }
    // Another manager holds other sounds under the ids the first one gave.
    BonusField b(6, 4, {"light_bonus_sound", "wrong_click_sound", "comet_bonus_sound"});
    // The comet sound comes third in this list, so it should get another id than before. The
    // assertion on loaded and firstId guards that: with equal ids a stale cached id would pass
    // unnoticed.
    const SoundDescription description("comet_bonus_sound", 0, 1.0f, false, 1000);
    const unsigned loaded = ZK::SoundManager::getInstance()->retainResource(description);
    ZK::SoundManager::getInstance()->releaseResource(loaded);
    ASSERT_NE(loaded, firstId);
    CometBonus comet(0, 0);
    EXPECT_EQ(CometBonus::sound().getId(), loaded);
    GroupBonus group;
    EXPECT_EQ(GroupBonus::sound().getId(), loaded) << "the group's own id of the same sound";
    LightBonus light;
    EXPECT_NE(LightBonus::sound().getId(), 0u);
    EXPECT_NE(LightBonus::sound().getId(), loaded);
}

// Compares particle counts before and after 100 further uses of both bonuses, so a system left
// behind by even one use shows up as growth.
TEST(BonusTest, ManyCometsAndLightningsLeaveTheParticleSystemAsTheyFoundIt)
{
    ZK::srand(3);
    BonusField b(6, 5);
    ASSERT_TRUE(b.load(BonusField::level("")));
    CometBonus comet(0, 0);
    LightBonus light;
    comet.setPanel(&b.panel);
    light.setPanel(&b.panel);
    ZK::ParticleSystem* particles = ZK::ParticleSystem::getInstance();

    // One complete use: grant, activate, wait for the unlock, then 100 steps of 0.05 s, five
    // seconds, for the late flights. The field must be settled before the next use starts.
    auto use = [&](Bonus& bonus) {
        b.profile().changeBonusCount(bonus.getId(), true);
        ASSERT_TRUE(bonus.activate());
        ASSERT_GE(b.runUntilUnlocked(30.0f, 0.05f), 0.0f);
        // The flights outlast the unlock by a little.
        b.step(100, 0.05f);
        ASSERT_TRUE(b.effects<GameFieldEffect>().empty());
        ASSERT_TRUE(b.f.settle());
    };
    // Four warm-up rounds come before the baseline, so whatever the first uses set up is already
    // part of the counts.
    for (int i = 0; i < 4; ++i) {
        use(comet);
        use(light);
    }
    const size_t active = particles->getActiveCount();
    const size_t released = particles->getReleasedCount();
    for (int i = 0; i < 100; ++i) {
        use(comet);
        use(light);
    }
    EXPECT_EQ(particles->getActiveCount(), active);
    EXPECT_EQ(particles->getReleasedCount(), released);
}

} // namespace
