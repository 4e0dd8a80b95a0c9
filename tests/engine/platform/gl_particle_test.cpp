// Particles drawn through the OpenGL device: where their pixels land.
#include "support/gl_render_fixture.h"
#include "object_factory.h"
#include "particle_emitter.h"
#include "particle_fx.h"
#include "particle_system.h"
#include "support/particle_setup.h"

namespace {

using ZKTest::GLRenderTest;
using ZKTest::Rgb;

// The particles' white comes through the colour curve's cache, which loses
// a unit per channel (254), and is then blended by its own alpha.
constexpr int kLit = 3;

class GLParticleTest : public GLRenderTest
{
protected:
    void SetUp() override
    {
        GLRenderTest::SetUp();
        factory = std::make_unique<ZK::ObjectFactory>();
        ZK::ParticleSystem::registerFactories();
    }
    void TearDown() override
    {
        fx.reset();
        factory.reset();
        GLRenderTest::TearDown();
    }

    // An effect with one point emitter drawn with a white w x h sprite.
    ZK::ParticleEmitter* makeEmitter(int w, int h, bool global, bool tails)
    {
        ZK::Texture* white = texture(ZK::Platform::PixelFormat::RGBA8, w, h,
                                 std::vector<unsigned char>(static_cast<size_t>(w * h * 4), 255));
        fx = std::make_unique<ZK::ParticleFX>();
        ZKTest::EmitterSetup setup;
        setup.rate = 0.0f;
        setup.maxParticles = 4;
        setup.globalCoords = global;
        setup.useTails = tails;
        auto* e = ZKTest::configure(new ZK::ParticlePointEmitter(), setup);
        e->mSprite = sprites->createFromTexture(white);
        fx->mParticleEmitters.push_back(e);
        fx->init();
        return e;
    }

    // Brings `count` particles to life at once.
    static void emit(ZK::ParticleEmitter* e)
    {
        e->mEmitAccumulator = 1e12f;
        e->emitParticles(0.0f);
        e->updateParticles(0.0f);
    }

    std::unique_ptr<ZK::ObjectFactory> factory;
    std::unique_ptr<ZK::ParticleFX> fx;
};

TEST_F(GLParticleTest, ParticlesLandOnTheirPixels)
{
    ZK::ParticleEmitter* e = makeEmitter(4, 4, false, false);
    emit(e);
    ASSERT_EQ(e->mAliveCount, 4);
    e->mParticles[0].mPosition = ZK::Vector2(2.0f, 2.0f);
    e->mParticles[1].mPosition = ZK::Vector2(30.0f, 10.0f);
    e->mParticles[2].mPosition = ZK::Vector2(-10.0f, 28.0f);
    e->mParticles[3].mPosition = ZK::Vector2(12.0f, 28.0f);
    e->mParticles[3].mScale = ZK::Vector2(2.0f, 2.0f);
    fx->mPosition = ZK::Vector2(20.0f, 10.0f);
    frame([&] { e->render(fx->mPosition); });

    const Rgb white{255, 255, 255};
    const Rgb black{0, 0, 0};
    // 4 x 4 squares centred on effect + particle: (22, 12), (50, 20), (10, 38);
    // the scaled one is 8 x 8 about (32, 38).
    for (int dy = -2; dy < 2; ++dy) {
        for (int dx = -2; dx < 2; ++dx) {
            expectNear(ws(22 + dx, 12 + dy), white, kLit, "particle 0");
            expectNear(ws(50 + dx, 20 + dy), white, kLit, "particle 1");
            expectNear(ws(10 + dx, 38 + dy), white, kLit, "particle 2");
        }
    }
    expectNear(ws(32 - 4, 38 - 4), white, kLit, "scaled particle, top left");
    expectNear(ws(32 + 3, 38 + 3), white, kLit, "scaled particle, bottom right");
    expectNear(ws(32 + 4, 38), black, 0, "right of the scaled particle");
    expectNear(ws(22 + 2, 12), black, 0, "right of particle 0");
    expectNear(ws(22, 12 - 3), black, 0, "above particle 0");
    expectNear(ws(40, 30), black, 0, "between the particles");
}

TEST_F(GLParticleTest, RibbonLiesOnThePathOfTheEffect)
{
    // A local particle of an effect moved along y = 24: its trail is fed the
    // world point, and the ribbon (half width 0.25 * 16 = 4) must lie on it,
    // not shifted by the particle's point or turned by its angle.
    ZK::ParticleEmitter* e = makeEmitter(16, 16, false, true);
    ZKTest::setConstant(e->mInitialScaleY, 0.25f);
    e->mTailSettings.mHeadSize = 4;
    e->mTailSettings.mHeadSizeTex = 4;
    e->mTailSettings.mMinDistSegments = 2.0f;
    e->mTailSettings.mMaxSegments = 40;
    e->mPosition = ZK::Vector2(5.0f, 3.0f);
    e->reset();
    emit(e);
    for (int i = 0; i < 4; ++i)
        e->mParticles[i].mAngle = 45.0f;
    for (int x = 0; x <= 48; x += 2) {
        fx->mPosition = ZK::Vector2(static_cast<float>(x), 21.0f);
        e->updateParticles(0.05f);
    }
    ASSERT_GE(e->mParticles[0].mTail->mCount, 4);
    frame([&] { e->render(fx->mPosition); });

    const Rgb white{255, 255, 255};
    const Rgb black{0, 0, 0};
    for (int x = 14; x <= 50; x += 4) {
        expectNear(ws(x, 24), white, kLit, "on the path at x " + std::to_string(x));
        expectNear(ws(x, 24 - 7), black, 0, "above the path at x " + std::to_string(x));
        expectNear(ws(x, 24 + 7), black, 0, "below the path at x " + std::to_string(x));
    }
    expectNear(ws(60, 24), black, 0, "ahead of the head");
}

} // namespace
