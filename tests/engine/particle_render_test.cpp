#include "memory_manager.h"
#include "object_factory.h"
#include "particle_emitter.h"
#include "particle_fx.h"
#include "particle_system.h"
#include "pool_poison.h"
#include "random.h"
#include "sprite_fixture.h"
#include "support/particle_setup.h"
#include "xml_iarchive.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const kSprites = R"(
spark = { Image0 = "tex32" }
streak = { Image0 = "tex64x16" }
)";

// Emitters drawn with a real sprite on the recording device.
class ParticleRenderTest : public SpriteFixture
{
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        factory = std::make_unique<ZK::ObjectFactory>();
        ZK::ParticleSystem::registerFactories();
        texture("tex32", 32, 32);
        texture("tex64x16", 64, 16);
        addScript("sparks_lua", kSprites);
        // Held for the whole test, so the in-memory textures outlive the
        // emitters' sprites (a texture nobody uses is unloaded).
        sprites->create("sparks_lua", "spark");
        sprites->create("sparks_lua", "streak");
    }
    void TearDown() override
    {
        fx.reset();
        factory.reset();
        SpriteFixture::TearDown();
    }

    // An effect with one point emitter: a particle every update of 0.1 s.
    ZK::ParticlePointEmitter* makeEmitter(const char* table, bool global = false, bool tails = false)
    {
        fx = std::make_unique<ZK::ParticleFX>();
        ZKTest::EmitterSetup setup;
        setup.rate = 10.0f;
        setup.maxParticles = 8;
        setup.globalCoords = global;
        setup.useTails = tails;
        auto* e = ZKTest::configure(new ZK::ParticlePointEmitter(), setup);
        e->mSpriteFileName = "sparks_lua";
        e->mSpriteTableName = table;
        fx->mParticleEmitters.push_back(e);
        fx->init();
        return e;
    }

    std::vector<QueuedVertex> draw(ZK::ParticleEmitter* e)
    {
        return queued([&] { e->render(fx->mPosition); });
    }

    // An effect read from its file, as the particle system reads one.
    static std::unique_ptr<ZK::ParticleFX> readEffect(const std::string& text)
    {
        ZK::XmlIArchive archive(text.data(), text.size(), "test_fx");
        ZK::ParticleFX* read = nullptr;
        archive & ZK::nvp("ParticleFX", &read);
        return std::unique_ptr<ZK::ParticleFX>(read);
    }

    // An effect of one emitter read from its file, drawn with a sprite made
    // from `texture`; `extra` adds members to the emitter.
    std::unique_ptr<ZK::ParticleFX> effectOn(ZK::Texture* texture, int maxParticles, const std::string& extra = "")
    {
        std::string text = ZKTest::pointEmitterEffect(maxParticles, 10, 100, "", "");
        text.insert(text.find("<mEmitterLifeTime"), extra);
        std::unique_ptr<ZK::ParticleFX> effect = readEffect(text);
        effect->mParticleEmitters.at(0)->mSprite = sprites->createFromTexture(texture);
        effect->init();
        return effect;
    }

    // One particle that lives for ever, its trail drawn with a sprite made
    // from `texture`: the effect is moved from (100, 200) to (300, 200) in 18
    // steps, a segment each, so the ribbon has 21 segments.
    std::vector<QueuedVertex> drawRibbon(ZK::Texture* texture)
    {
        std::unique_ptr<ZK::ParticleFX> ribbon =
            effectOn(texture, 1,
                     "<mUseTails v=\"1\"/><mMaxSegments v=\"40\"/><mHeadSize v=\"8\"/>"
                     "<mHeadSizeTex v=\"8\"/><mMinDistSegments v=\"2\"/>");
        ribbon->setPosition(ZK::Vector2(100.0f, 200.0f));
        ribbon->update(0.15f);
        for (int i = 1; i <= 18; ++i) {
            ribbon->setPosition(ZK::Vector2(100.0f + 200.0f * static_cast<float>(i) / 18.0f, 200.0f));
            ribbon->update(0.05f);
        }
        const ZK::ParticleEmitter* e = ribbon->mParticleEmitters[0];
        EXPECT_EQ(e->mAliveCount, 1);
        EXPECT_EQ(e->mParticles[0].mTail->mCount, 21);
        return queued([&] { ribbon->render(); });
    }

    std::unique_ptr<ZK::ObjectFactory> factory;
    std::unique_ptr<ZK::ParticleFX> fx;
};

TEST_F(ParticleRenderTest, ParticleIsASpriteCentredOnItsPoint)
{
    ZK::ParticlePointEmitter* e = makeEmitter("spark");
    ASSERT_NE(e->mSprite, nullptr);
    EXPECT_TRUE(draw(e).empty()) << "nothing alive yet";
    e->update(0.1f);
    e->update(0.1f);
    ASSERT_EQ(e->mAliveCount, 1);
    e->mParticles[0].mPosition = ZK::Vector2(10.0f, 20.0f);
    fx->mPosition = ZK::Vector2(100.0f, 0.0f);
    const auto v = draw(e);
    ASSERT_EQ(v.size(), 4u);
    expectVertex(v[0], 94, 4, 0, 0, "top-left");
    expectVertex(v[1], 126, 4, 1, 0, "top-right");
    expectVertex(v[2], 126, 36, 1, 1, "bottom-right");
    expectVertex(v[3], 94, 36, 0, 1, "bottom-left");

    // Scaled and turned about its own centre.
    e->mParticles[0].mScale = ZK::Vector2(2.0f, 0.5f);
    e->mParticles[0].mAngle = 90.0f;
    const auto turned = draw(e);
    ASSERT_EQ(turned.size(), 4u);
    // A 64 x 16 box about (110, 20), turned a quarter: 16 wide, 64 high.
    EXPECT_NEAR(turned[0].x, 118.0f, 1e-3f);
    EXPECT_NEAR(turned[0].y, -12.0f, 1e-3f);
    EXPECT_NEAR(turned[2].x, 102.0f, 1e-3f);
    EXPECT_NEAR(turned[2].y, 52.0f, 1e-3f);
}

TEST_F(ParticleRenderTest, LocalParticlesFollowTheEffectGlobalOnesStay)
{
    for (bool global : {false, true}) {
        ZK::ParticlePointEmitter* e = makeEmitter("spark", global);
        e->mPosition = ZK::Vector2(4.0f, 0.0f);
        fx->mPosition = ZK::Vector2(50.0f, 50.0f);
        e->update(0.1f);
        e->update(0.1f);
        ASSERT_EQ(e->mAliveCount, 1);
        fx->mPosition = ZK::Vector2(150.0f, 60.0f);
        const auto v = draw(e);
        ASSERT_EQ(v.size(), 4u);
        // The centre: born at the emitter, drawn where the effect is now or
        // where it was at the birth.
        const float x = (v[0].x + v[2].x) / 2.0f;
        const float y = (v[0].y + v[2].y) / 2.0f;
        EXPECT_FLOAT_EQ(x, global ? 54.0f : 154.0f) << "global " << global;
        EXPECT_FLOAT_EQ(y, global ? 50.0f : 60.0f) << "global " << global;
    }
}

TEST_F(ParticleRenderTest, AlphaMultiplierScalesOnlyTheAlpha)
{
    ZK::ParticlePointEmitter* e = makeEmitter("spark");
    e->update(0.1f);
    e->update(0.1f);
    ASSERT_EQ(e->mAliveCount, 1);
    e->mParticles[0].mColor = ZK::Color(10, 20, 30, 255);
    struct Case
    {
        float multiplier;
        unsigned alpha;
    };
    // Above 1 the alpha is held at 255 instead of wrapping (1.2 would give 50).
    const Case cases[] = {{1.0f, 255}, {0.5f, 127}, {0.1f, 25}, {0.0f, 0}, {1.2f, 255}, {-1.0f, 0}, {1e30f, 255}};
    for (const Case& c : cases) {
        e->setAlpha(c.multiplier);
        const auto v = draw(e);
        if (c.alpha == 0) {
            // The batch drops what cannot be seen.
            for (const QueuedVertex& q : v)
                EXPECT_EQ(q.argb >> 24, 0u) << c.multiplier;
            continue;
        }
        ASSERT_EQ(v.size(), 4u);
        EXPECT_EQ(v[0].argb, (c.alpha << 24) | 0x0A141Eu) << c.multiplier;
    }
}

TEST_F(ParticleRenderTest, LayerIsDrawnInItsOrderAtItsAlpha)
{
    ZK::ParticleSystem system;
    makeEmitter("spark");
    struct Entry
    {
        float x;
        int layer;
    };
    const Entry entries[] = {{100.0f, 1}, {200.0f, 0}, {300.0f, 1}};
    std::vector<ZK::ParticleFX*> clones;
    for (const Entry& entry : entries) {
        ZK::ParticleFX* clone = system.cloneParticleFX(fx.get());
        clone->setPosition(ZK::Vector2(entry.x, 0.0f));
        clone->update(0.1f);
        clone->update(0.1f);
        system.addToLayer(clone, entry.layer);
        clones.push_back(clone);
    }
    const auto v = queued([&] { system.renderLayer(1, 0.5f); });
    ASSERT_EQ(v.size(), 8u);
    EXPECT_NEAR(v[0].x, 84.0f, 1e-3f);
    EXPECT_NEAR(v[4].x, 284.0f, 1e-3f);
    for (const QueuedVertex& q : v)
        EXPECT_EQ(q.argb >> 24, 127u);
    EXPECT_EQ(clones[1]->mParticleEmitters[0]->mAlpha, 1.0f);
    EXPECT_TRUE(queued([&] { system.renderLayer(5, 1.0f); }).empty());
}

TEST_F(ParticleRenderTest, ParticleThatDiesInItsOwnUpdateIsNeverDrawn)
{
    ZK::ParticlePointEmitter* e = makeEmitter("spark");
    ZKTest::setConstant(e->mInitialLifeTime, 0.1f);
    for (int i = 0; i < 5; ++i) {
        e->update(0.1f);
        EXPECT_TRUE(draw(e).empty());
    }
}

TEST_F(ParticleRenderTest, OneSpritePerEmitterGivenBackByItsDestructor)
{
    const size_t before = sprites->getCount();
    ZK::ParticlePointEmitter* e = makeEmitter("spark");
    EXPECT_EQ(sprites->getCount(), before + 1);
    // A copy of the effect's emitter clones the sprite; init keeps it.
    ZK::ParticlePointEmitter* copy = new ZK::ParticlePointEmitter(*e);
    EXPECT_EQ(sprites->getCount(), before + 2);
    ASSERT_NE(copy->mSprite, nullptr);
    EXPECT_NE(copy->mSprite, e->mSprite);
    ZK::Sprite* cloned = copy->mSprite;
    copy->mOwner = fx.get();
    copy->init();
    EXPECT_EQ(copy->mSprite, cloned);
    EXPECT_EQ(sprites->getCount(), before + 2);
    delete copy;
    EXPECT_EQ(sprites->getCount(), before + 1);
    fx.reset();
    EXPECT_EQ(sprites->getCount(), before);

    // Many updates and draws with live particles make no sprite.
    e = makeEmitter("spark");
    for (int i = 0; i < 50; ++i) {
        e->update(0.1f);
        draw(e);
    }
    EXPECT_EQ(sprites->getCount(), before + 1);
}

TEST_F(ParticleRenderTest, RunningAndDrawingAllocateNothingOnceInitialised)
{
    for (bool tails : {false, true}) {
        ZK::ParticlePointEmitter* e = makeEmitter("streak", false, tails);
        // Deaths and births every few updates.
        ZKTest::setConstant(e->mInitialLifeTime, 0.35f);
        ZKTest::setConstant(e->mEmitRate, 40.0f);
        ZK::MemoryManager memory;
        const unsigned before = memory.getAllocationCount();
        for (int i = 0; i < 60; ++i) {
            fx->mPosition = ZK::Vector2(static_cast<float>(i * 5 % 200), static_cast<float>(i % 7));
            e->update(0.05f);
            draw(e);
        }
        EXPECT_GT(e->mAliveCount, 0);
        EXPECT_EQ(memory.getAllocationCount(), before) << "trails " << tails;
    }
}

TEST_F(ParticleRenderTest, TrailIsOneQuadPerSegmentAlongThePath)
{
    ZK::ParticlePointEmitter* e = makeEmitter("streak", true, true);
    ZKTest::setConstant(e->mInitialScaleY, 0.25f);  // half width 0.25 * 16 = 4
    e->mTailSettings.mHeadSize = 8;
    e->mTailSettings.mHeadSizeTex = 16;
    e->mTailSettings.mMinDistSegments = 4.0f;
    e->mTailSettings.mMaxSegments = 20;
    e->mTailSettings.mFadeSpeed = 0.0f;
    ZKTest::setConstant(e->mEmitRate, 0.0f);
    e->reset();
    EXPECT_EQ(e->mTailSettings.mTexSize, ZK::Vector2(64.0f, 16.0f));
    EXPECT_EQ(e->mTailSettings.mTexOrigin, ZK::Vector2(0.0f, 0.0f));

    // One particle flown along y = 24 by hand (in world coordinates).
    e->mEmitAccumulator = 1e12f;
    e->emitParticles(0.0f);
    ZK::Particle& p = e->mParticles[0];
    ASSERT_FALSE(p.mDead);
    p.mAngle = 30.0f;  // a turned particle draws the same ribbon
    for (int i = 1; i <= 20; ++i) {
        p.mPosition = ZK::Vector2(3.0f * static_cast<float>(i), 24.0f);
        e->updateParticles(0.1f);
    }
    const ZK::Tail& tail = *p.mTail;
    ASSERT_GE(tail.mCount, 4);
    const auto v = draw(e);
    ASSERT_EQ(v.size(), 4u * static_cast<size_t>(tail.mCount));
    for (const QueuedVertex& q : v) {
        EXPECT_GE(q.x, 0.0f);
        EXPECT_LE(q.x, 64.1f);
        EXPECT_NEAR(q.y, 24.0f, 4.01f);
    }
    // Texture: 0 at the far end of the oldest segment, TW - HT where the
    // body meets the head, the head shows the last HT texels.
    EXPECT_NEAR(v[0].u, 0.0f, 1e-4f);
    EXPECT_NEAR(v[3].u, 0.0f, 1e-4f);
    EXPECT_NEAR(v[0].v, 0.0f, 1e-5f);
    EXPECT_NEAR(v[3].v, 1.0f, 1e-5f);
    const size_t head = v.size() - 4;
    EXPECT_NEAR(v[head - 4 + 1].u, 48.0f / 64.0f, 1e-4f);
    EXPECT_NEAR(v[head].u, 48.0f / 64.0f, 1e-4f);
    EXPECT_NEAR(v[head + 1].u, 1.0f, 1e-4f);
}

// A texture that no one else holds is given back by every effect whose sprite
// was made from it, and taken up again by the next one: each effect must
// still draw, the ribbon as on fresh services.
TEST_F(ParticleRenderTest, EffectsDrawAfterOthersGaveBackTheirTexture)
{
    ZK::Texture* shared = texture("shared", 16, 16);
    for (int round = 0; round < 3; ++round) {
        std::unique_ptr<ZK::ParticleFX> sparks = effectOn(shared, 8);
        for (int i = 0; i < 5; ++i)
            sparks->update(0.1f);
        ASSERT_EQ(sparks->mParticleEmitters[0]->mAliveCount, 4);
        EXPECT_EQ(queued([&] { sparks->render(); }).size(), 16u) << "sprite effect " << round;
    }
    const auto ribbon = drawRibbon(shared);
    ASSERT_EQ(ribbon.size(), 84u);
    // It lies on the path: 2 x 16 x 1 wide about y = 200.
    for (const QueuedVertex& v : ribbon) {
        EXPECT_NEAR(v.y, 200.0f, 16.01f);
        EXPECT_GE(v.x, 99.0f);
        EXPECT_LE(v.x, 304.01f);
    }
}

// Many effects come and go on every kind of sprite (a texture given back and
// taken up again, textures of their own, a sprite description) and as clones
// that the particle system hands out and takes back; every ribbon drawn in
// between is the same as the first.
TEST_F(ParticleRenderTest, RibbonsDrawTheSameAfterManyEffectsCameAndWent)
{
    ZK::ParticleSystem system;
    ZK::Texture* shared = texture("shared", 16, 16);
    const auto first = drawRibbon(shared);
    ASSERT_EQ(first.size(), 84u);
    for (int round = 0; round < 24; ++round) {
        std::unique_ptr<ZK::ParticleFX> effect;
        switch (round % 4) {
        case 0:
            effect = effectOn(shared, 8);
            break;
        case 1:
            effect = effectOn(texture("own" + std::to_string(round), 8, 8), 8);
            break;
        case 2:
            effect = readEffect(ZKTest::pointEmitterEffect(8, 10, 100, "sparks_lua", "spark"));
            effect->init();
            break;
        default:
            effect = effectOn(nullptr, 8);
            break;
        }
        ZK::ParticleFX* clone = system.cloneParticleFX(effect.get());
        for (int i = 0; i < 5; ++i) {
            effect->update(0.1f);
            clone->update(0.1f);
        }
        EXPECT_EQ(queued([&] { effect->render(); }).size(), 16u) << "round " << round;
        EXPECT_EQ(queued([&] { clone->render(); }).size(), 16u) << "round " << round;
        system.releaseParticleFX(clone);
        effect.reset();

        const auto ribbon = drawRibbon(shared);
        ASSERT_EQ(ribbon.size(), first.size()) << "round " << round;
        for (size_t i = 0; i < ribbon.size(); ++i) {
            EXPECT_EQ(ribbon[i].x, first[i].x) << "round " << round << " vertex " << i;
            EXPECT_EQ(ribbon[i].y, first[i].y) << "round " << round << " vertex " << i;
            EXPECT_EQ(ribbon[i].u, first[i].u) << "round " << round << " vertex " << i;
            EXPECT_EQ(ribbon[i].argb, first[i].argb) << "round " << round << " vertex " << i;
        }
    }
}

// An effect given back after its user faded it, scaled its emission and had
// it in a layer until its path ended (the layer pass stops its looping and
// drops its animation) comes out of the cache drawing its first frames
// exactly as a new copy of the prototype draws them.
TEST_F(ParticleRenderTest, EffectTakenFromTheCacheDrawsAsANewCopy)
{
    addScript("path_anim", "Animation = { Frames = { { duration = 1, pos = {0, 0} }, "
                           "{ duration = 1, pos = {10, 20} } } }\n");
    std::string text = ZKTest::pointEmitterEffect(8, 10, 100, "sparks_lua", "spark");
    text.replace(text.find("ParticlePointEmitter"), 20, "ParticleCircleEmitter");
    text.insert(text.find("<mMaxParticlesCount"), "<mRadius v=\"6\"/>");
    text.insert(text.find("</ParticleFX>"),
                "<mPosition x=\"30\" y=\"5\"/><mAnimationFilename v=\"path_anim\"/><mLoopedAnimation v=\"0\"/>");
    root.write("walk_fx.xml", text);
    fileSystem->setFileLocation("walk_fx", "/walk_fx.xml", "default");
    ZK::ParticleSystem system;
    system.setUpdateEnabled(false);

    // The position before the first update, then four frames.
    auto firstFrames = [&](ZK::ParticleFX* effect) {
        std::vector<std::vector<QueuedVertex>> frames;
        EXPECT_EQ(effect->mPosition, ZK::Vector2(30.0f, 5.0f));
        ZK::srand(7);
        for (int i = 0; i < 4; ++i) {
            effect->update(0.1f);
            frames.push_back(queued([&] { effect->render(); }));
        }
        return frames;
    };
    const auto expected = firstFrames(system.createParticleFX("walk_fx", true));
    ASSERT_EQ(expected.back().size(), 12u);

    ZK::ParticleFX* used = system.createParticleFX("walk_fx", true);
    used->setAlpha(0.25f)->setPosition(ZK::Vector2(400.0f, 10.0f));
    used->setEmitCoef(3.0f);
    const ZK::ParticleEmitter* emitter = used->mParticleEmitters[0];
    system.addToLayer(used, 0);
    for (int i = 0; i < 30 && system.getLayerCount() > 0; ++i)
        system.updateLayers(0.1f);
    ASSERT_EQ(system.getReleasedCount("walk_fx"), 1u);
    ASSERT_FALSE(emitter->mLooped);
    // The effect waits in the cache, poisoned under AddressSanitizer: the
    // test opens it for its look.
    ZK::unpoisonSlot(used, sizeof(ZK::ParticleFX));
    ASSERT_EQ(used->mAnimation, nullptr);
    ZK::poisonSlot(used, sizeof(ZK::ParticleFX));

    ZK::ParticleFX* reused = system.createParticleFX("walk_fx", true);
    ASSERT_EQ(reused, used);
    const auto frames = firstFrames(reused);
    ASSERT_EQ(frames.size(), expected.size());
    for (size_t f = 0; f < frames.size(); ++f) {
        ASSERT_EQ(frames[f].size(), expected[f].size()) << "frame " << f;
        for (size_t i = 0; i < frames[f].size(); ++i) {
            EXPECT_EQ(frames[f][i].x, expected[f][i].x) << "frame " << f << " vertex " << i;
            EXPECT_EQ(frames[f][i].y, expected[f][i].y) << "frame " << f << " vertex " << i;
            EXPECT_EQ(frames[f][i].argb, expected[f][i].argb) << "frame " << f << " vertex " << i;
        }
    }
}

} // namespace

namespace {

// Loading jobs copy and initialise effects while others run: every copy
// clones the emitter's sprite through the shared sprite manager and gives it
// back when it is deleted; nothing else is shared.
using ParticleEmitterConcurrencyTest = ParticleRenderTest;

TEST_F(ParticleEmitterConcurrencyTest, CopiesInitialiseAndRunOnSeveralThreads)
{
    ZK::ParticlePointEmitter* prototype = makeEmitter("spark", false, true);
    prototype->mMaxParticlesCount = 16;
    const size_t before = sprites->getCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([prototype, t] {
            for (int round = 0; round < 20; ++round) {
                ZK::ParticleFX owner;
                owner.mPosition = ZK::Vector2(static_cast<float>(t), static_cast<float>(round));
                auto* copy = new ZK::ParticlePointEmitter(*prototype);
                owner.mParticleEmitters.push_back(copy);
                owner.init();
                for (int i = 0; i < 30; ++i) {
                    owner.mPosition.x += 3.0f;
                    copy->update(0.05f);
                }
                EXPECT_GT(copy->mAliveCount, 0);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(sprites->getCount(), before);
}

} // namespace
