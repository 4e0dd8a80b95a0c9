/*
 * Tests a drawable that plays a named particle effect: when it restarts, advances and dies, when a
 * clone takes its effect, and how one is built from a Lua entry or from direct arguments. The
 * fixture registers an endless and a finite effect under the names the tests use. Who holds an
 * effect is checked through the particle system's active and released counts, and what is drawn
 * through the number of queued vertices.
 */
#include "particle_fx_drawable.h"

#include "field_particle_fixture.h"
#include "lua_script_2.h"
#include "support/chip_content.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class ParticleFXDrawableTest : public FieldParticleFixture
{
protected:
    void SetUp() override
    {
        FieldParticleFixture::SetUp();
        addEffect("sparks_fx", endlessEffect());
        addEffect("burst_fx", burstEffect());
    }

    // Vertices the drawable sends to the device when drawn at (x, y).
    size_t drawn(Drawable& drawable, int x = 0, int y = 0)
    {
        return queued([&] { drawable.draw(nullptr, x, y); }).size();
    }
};

using ParticleFXDrawableDeathTest = ParticleFXDrawableTest;

TEST_F(ParticleFXDrawableTest, RestartsOnTurningVisibleRunsOnlyWhileVisibleAndDrawsEvenHidden)
{
    ParticleFXDrawable drawable("sparks_fx", 5);
    ZK::ParticleFX* fx = drawable.getEffect();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->mName, "sparks_fx");
    EXPECT_EQ(drawable.getLayer(), 5);

    // Hidden from the start: time does not move it.
    drawable.update(1.0f);
    // Exact float comparison holds here because a skipped update adds nothing to the starting 0.
    EXPECT_EQ(fx->mParticleEmitters[0]->mTime, 0.0f);

    drawable.setVisible(true);
    drawable.setAlpha(0.5f);
    drawn(drawable, 30, 40);
    EXPECT_EQ(fx->mPosition, ZK::Vector2(30.0f, 40.0f));
    drawable.update(0.5f);
    // Kept as the reference: a restart would drop the count to 0, so an equal count later shows
    // that neither the repeated setVisible(true) nor the hidden phase touched the particles.
    const int emitted = aliveParticles(fx);
    EXPECT_GT(emitted, 0);

    // Still visible: the next draw does not restart it.
    drawable.setVisible(true);
    EXPECT_GT(drawn(drawable), 0u);
    EXPECT_EQ(aliveParticles(fx), emitted);

    // Hidden: drawn all the same, and it stands still.
    drawable.setVisible(false);
    EXPECT_GT(drawn(drawable, 7, 9), 0u);
    EXPECT_EQ(fx->mPosition, ZK::Vector2(7.0f, 9.0f));
    // Read after the hidden draw, so the comparison below covers the update alone.
    const float time = fx->mParticleEmitters[0]->mTime;
    drawable.update(0.5f);
    EXPECT_EQ(fx->mParticleEmitters[0]->mTime, time);
    EXPECT_EQ(aliveParticles(fx), emitted);

    // Shown again: it starts over.
    drawable.setVisible(true);
    // No vertices although the same call drew some before: the old particles are gone, and no
    // update has run since to emit new ones.
    EXPECT_EQ(drawn(drawable), 0u);
    EXPECT_EQ(aliveParticles(fx), 0);
    EXPECT_EQ(fx->mParticleEmitters[0]->mTime, 0.0f);
}

TEST_F(ParticleFXDrawableTest, IsDeadOnceItsEffectHasPlayedOut)
{
    ParticleFXDrawable drawable("burst_fx", 0);
    drawable.setVisible(true);
    drawn(drawable);
    float played = 0.0f;
    // The 2.0 limit ends the loop for an effect that never dies, and the upper bound below then
    // fails instead of the test hanging.
    while (drawable.isAlive() && played < 2.0f) {
        drawable.update(0.05f);
        played += 0.05f;
    }
    EXPECT_FALSE(drawable.isAlive());
    // Steps of 0.05 put the end between about four and twenty updates, so dying on the first
    // update fails as well as lasting too long.
    EXPECT_GE(played, 0.2f);
    EXPECT_LT(played, 1.0f);

    // The endless kind never is.
    ParticleFXDrawable endless("sparks_fx", 0);
    endless.setVisible(true);
    // 100 steps of 0.05 are 5 seconds, several times what the burst may last.
    for (int i = 0; i < 100; ++i)
        endless.update(0.05f);
    EXPECT_TRUE(endless.isAlive());
}

TEST_F(ParticleFXDrawableTest, AClonesEffectIsTakenAtItsFirstUseAndEveryEffectGoesBackWithItsDrawable)
{
    auto original = std::make_unique<ParticleFXDrawable>("sparks_fx", 7);
    // The first test restarts without setting this flag, so false is not the default, and finding
    // it on the clone shows that it was copied. Visibility and alpha are changed too, to show that
    // the clone starts with its own: hidden, alpha 1.
    original->setRestartOnShow(false);
    original->setVisible(true);
    original->setAlpha(0.25f);
    EXPECT_EQ(particles->getActiveCount(), 1u);

    struct Use
    {
        const char* name;
        void (*use)(Drawable&);
    } uses[] = {
        {"draw", [](Drawable& d) { d.draw(nullptr, 1, 2); }},
        {"isAlive", [](Drawable& d) { EXPECT_TRUE(d.isAlive()); }},
        {"update while visible",
         [](Drawable& d) {
             // A hidden drawable skips its update, so the clone must be shown for this to count as
             // a use.
             d.setVisible(true);
             d.update(0.1f);
         }},
    };
    for (const Use& u : uses) {
        // The caller owns what clone() returns.
        std::unique_ptr<Drawable> copy(original->clone());
        auto* clone = dynamic_cast<ParticleFXDrawable*>(copy.get());
        ASSERT_NE(clone, nullptr) << u.name;
        EXPECT_EQ(clone->getEffect(), nullptr) << u.name;
        EXPECT_EQ(particles->getActiveCount(), 1u) << u.name;
        EXPECT_EQ(clone->getEffectName(), "sparks_fx");
        EXPECT_EQ(clone->getLayer(), 7);
        EXPECT_FALSE(clone->isRestartOnShow());
        EXPECT_FALSE(clone->isVisible());
        EXPECT_EQ(clone->getAlpha(), 1.0f);

        queued([&] { u.use(*clone); });
        ASSERT_NE(clone->getEffect(), nullptr) << u.name;
        EXPECT_NE(clone->getEffect(), original->getEffect()) << u.name;
        EXPECT_EQ(clone->getEffect()->mName, "sparks_fx") << u.name;
        EXPECT_EQ(particles->getActiveCount(), 2u) << u.name;

        // Deleting it gives its effect back to the cache of its name.
        copy.reset();
        EXPECT_EQ(particles->getActiveCount(), 1u) << u.name;
        // Still 1 after each of the three passes, not 1, 2, 3: effects given back do not pile up.
        EXPECT_EQ(particles->getReleasedCount("sparks_fx"), 1u) << u.name;
    }

    // A clone never used has nothing to give back.
    delete original->clone();
    EXPECT_EQ(particles->getReleasedCount("sparks_fx"), 1u);

    // Taken before the drawable goes; afterwards the pointer only serves to ask isActive about it.
    ZK::ParticleFX* fx = original->getEffect();
    original.reset();
    EXPECT_EQ(particles->getActiveCount(), 0u);
    EXPECT_FALSE(particles->isActive(fx));
    EXPECT_GE(particles->getReleasedCount("sparks_fx"), 1u);
}

TEST_F(ParticleFXDrawableTest, AParticleEntryNamesItsEffectByItsFileWhateverTheTableAndSuffix)
{
    // The layer is the fourth value, cut to an integer (12.9 gives 12) and 0 when absent. The
    // third value and the suffix differ between the cases without changing the effect's name.
    struct Case
    {
        const char* entry;
        const char* suffix;
        int layer;
    } cases[] = {
        {"{ \"ParticleFX\", \"sparks_fx\", \"spark\", 3 }", "_G", 3},
        {"{ \"ParticleFX\", \"sparks_fx\", \"\", 12.9, 1 }", "_R", 12},
        {"{ \"ParticleFX\", \"sparks_fx\" }", "", 0},
    };
    for (const Case& c : cases) {
        ZK::LuaScript script;
        ASSERT_TRUE(ZKTest::openLuaTable(script, std::string("Entry = ") + c.entry, "Entry")) << c.entry;
        // The entry's table must still be open here, as the values are read from it; it is closed
        // right after.
        std::unique_ptr<Drawable> drawable(createDrawableFromLua(script, c.suffix));
        script.closeTable();
        auto* particle = dynamic_cast<ParticleFXDrawable*>(drawable.get());
        ASSERT_NE(particle, nullptr) << c.entry;
        EXPECT_EQ(particle->getEffectName(), "sparks_fx") << c.entry;
        ASSERT_NE(particle->getEffect(), nullptr) << c.entry;
        EXPECT_EQ(particle->getEffect()->mName, "sparks_fx") << c.entry;
        EXPECT_EQ(particle->getLayer(), c.layer) << c.entry;
    }
    std::unique_ptr<Drawable> direct(createDrawable("ParticleFX", "burst_fx", "burst", "_B", 4));
    auto* particle = dynamic_cast<ParticleFXDrawable*>(direct.get());
    ASSERT_NE(particle, nullptr);
    EXPECT_EQ(particle->getEffectName(), "burst_fx");
    EXPECT_EQ(particle->getLayer(), 4);
    // The type name has to match in full: "Particle" makes nothing.
    EXPECT_EQ(createDrawable("Particle", "burst_fx", "", "", 0), nullptr);
}

TEST_F(ParticleFXDrawableDeathTest, AnEffectWithoutItsFileIsFatalForAnOriginalAtOnceAndForACloneAtItsFirstUse)
{
    ZKTest::answerFatalWithCancel();
    EXPECT_EXIT({ ParticleFXDrawable drawable("missing_fx", 0); }, testing::ExitedWithCode(255), "missing_fx");

    // Declared outside the block so that it outlives its original. It has not been used, so it
    // holds no effect when the particle system is replaced below.
    std::unique_ptr<Drawable> clone;
    {
        ParticleFXDrawable drawable("sparks_fx", 0);
        clone.reset(drawable.clone());
    }
    // A new particle system reads the file again, and it is gone.
    particles.reset();
    particles = std::make_unique<ZK::ParticleSystem>();
    fileSystem->setFileLocation("sparks_fx", "/gone.xml", "default");
    EXPECT_EXIT(clone->isAlive(), testing::ExitedWithCode(255), "sparks_fx");
}

} // namespace
