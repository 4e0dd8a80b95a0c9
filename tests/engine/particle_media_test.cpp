#include "config_manager.h"
#include "memory_manager.h"
#include "object_factory.h"
#include "particle_emitter.h"
#include "particle_fx.h"
#include "particle_system.h"
#include "sprite_fixture.h"
#include "support/heap_in_use.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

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

// The field clones its tile-break effect for every broken tile and gives it
// back through the layer pass; scenes copy their effects and give the copies
// back when they go. Both go on all session long: once the cache holds as many
// as were ever out at once, neither the heap nor the engine's count of its
// own allocations grows.
TEST_F(ParticleMediaTest, ClonesGivenBackAllSessionLongKeepMemoryFlat)
{
    const ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    ZK::ConfigManager config;
    fileSystem->loadLocations();
    ZK::ObjectFactory factory;
    ZK::MemoryManager memory;
    ZK::ParticleSystem system;
    system.setUpdateEnabled(false);
    struct Case
    {
        const char* effect;
        bool throughLayer;  // given back by the layer pass once finished
        int cycles;         // of one to four clones out at once
    };
    // 20,000 clones of "hint_fx" given back (10,000 under a sanitizer).
    const Case cases[] = {{"hint_fx", false, ZKTest::kSanitizerHeap ? 4000 : 8000},
                          {"explosion_orange_tile_fx", true, ZKTest::kSanitizerHeap ? 300 : 1200}};
    for (const Case& c : cases) {
        ZK::ParticleFX* source = system.createParticleFX(c.effect, true);
        source->setPosition(ZK::Vector2(32.0f, 24.0f));
        std::vector<ZK::ParticleFX*> out;
        out.reserve(4);
        auto cycles = [&](int count) {
            for (int i = 0; i < count; ++i) {
                for (int k = 0; k <= i % 4; ++k) {
                    out.push_back(system.cloneParticleFX(source));
                    out.back()->update(0.016f);
                }
                for (ZK::ParticleFX* clone : out) {
                    if (c.throughLayer)
                        system.addToLayer(clone, 1);
                    else
                        system.releaseParticleFX(clone);
                }
                out.clear();
                for (int step = 0; step < 100 && system.getLayerCount() > 0; ++step)
                    system.updateLayers(0.1f);
                ASSERT_EQ(system.getLayerCount(), 0u) << c.effect;
            }
        };
        cycles(100);
        const size_t heap = ZKTest::heapInUse();
        const size_t tracked = memory.getRamBytes();
        cycles(c.cycles);
        EXPECT_LE(memory.getRamBytes(), tracked) << c.effect;
        // One effect kept more a cycle would be megabytes.
        EXPECT_LE(ZKTest::heapInUse(), heap + 64 * 1024) << c.effect;
        // The source and four clones were out at once.
        EXPECT_EQ(system.getReleasedCount(c.effect), 5u) << c.effect;
        system.releaseParticleFX(source);
    }
    EXPECT_EQ(system.getActiveCount(), 0u);
}

} // namespace
