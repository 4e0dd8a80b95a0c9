#include "config_manager.h"
#include "object_factory.h"
#include "particle_emitter.h"
#include "particle_fx.h"
#include "particle_system.h"
#include "sprite_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The effects the game asks for by name, as shipped in media/.
const char* const kShippedEffects[] = {"hint_fx",    "explosion_orange_tile_fx", "wave_hor_fx",
                                       "wave_ver_fx", "wave_tl_fx",              "wave_tr_fx",
                                       "light_fx",   "meteorite_fx",             "remove_mark_effect_fx"};

class ParticleMediaTest : public SpriteFixture
{
};

TEST_F(ParticleMediaTest, EveryShippedEffectLoadsAndRunsWithFinitePositions)
{
    const ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    ZK::ConfigManager config;
    fileSystem->loadLocations();
    ZK::ObjectFactory factory;
    {
        ZK::ParticleSystem system;
        for (const char* name : kShippedEffects) {
            ZK::ParticleFX* fx = system.createParticleFX(name, true);
            ASSERT_NE(fx, nullptr) << name;
            ASSERT_FALSE(fx->mParticleEmitters.empty()) << name;
            fx->setPosition(ZK::Vector2(32.0f, 24.0f));
            int drawnFrames = 0;
            for (int frame = 0; frame * 0.016f < 5.0f; ++frame) {
                fx->update(0.016f);
                for (const ZK::ParticleEmitter* e : fx->mParticleEmitters) {
                    EXPECT_NE(e->mSprite, nullptr) << name;
                    for (int i = 0; i < e->mCapacity; ++i) {
                        const ZK::Particle& p = e->mParticles[i];
                        if (p.mDead)
                            continue;
                        ASSERT_TRUE(std::isfinite(p.mPosition.x) && std::isfinite(p.mPosition.y))
                            << name << " frame " << frame;
                        ASSERT_TRUE(std::isfinite(p.mAngle)) << name;
                    }
                }
                if (frame % 60 == 0 && !queued([&] { fx->render(); }).empty())
                    ++drawnFrames;
            }
            EXPECT_GT(drawnFrames, 0) << name << " never drew a particle";
            system.releaseParticleFX(fx);
        }
    }
}

} // namespace
