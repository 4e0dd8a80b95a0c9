// 10,000 live particles a frame in eight emitters of the four shapes, one of
// them drawing trails, each moved by gravity and turned by the rotate-sprite
// or auto-rotate affector; the effect is a layer entry of the particle system,
// which updates it in its layer pass and draws its layer into the batch of a
// device that only takes the vertices: the engine's own CPU cost, update and
// drawing apart.
#include "null_render_device.h"
#include "object_factory.h"
#include "particle_affectors/particle_auto_rotate_affector.h"
#include "particle_affectors/particle_gravity_affector.h"
#include "particle_affectors/particle_rotate_sprite_affector.h"
#include "particle_emitter.h"
#include "particle_fx.h"
#include "particle_system.h"
#include "render_system.h"
#include "sprite_manager.h"
#include "texture_manager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// Eight emitters run through the four shapes twice. `BM_ParticleUpdate` and the other timings
// scale with this times `kPerEmitter`.
constexpr int kEmitters = 8;
constexpr int kPerEmitter = 1250;  // 10,000 in all
constexpr float kFrame = 1.0f / 60.0f;

// Sets a curve by two keys, at 0 and at 100. Equal values hold it level, as 700 and 700 do for the
// emit rate, while different ones give it two ends, as 1.0 and 0.25 do for the scale.
void constant(ZK::TimedValueInterval<float>& curve, float from, float to)
{
    curve.addValue(0, 0, from);
    curve.addValue(0, 100, to);
}

// The services and one effect of eight emitters, every slot alive.
class Scene
{
public:
    Scene()
        : mDevice(kWidth, kHeight)
    {
        mSettings.designWidth = kWidth;
        mSettings.designHeight = kHeight;
        // The override is given the address of `mSettings`, so the destructor clears it before
        // that member goes.
        ZK::RenderSystem::setScreenFitOverride(&mSettings);
        mTextures = std::make_unique<ZK::TextureManager>();
        mSprites = std::make_unique<ZK::SpriteManager<ZK::Sprite>>();
        mRenderer = std::make_unique<ZK::RenderSystem>(nullptr);
        mRenderer->initialize(&mDevice);
        mFactory = std::make_unique<ZK::ObjectFactory>();
        mSystem = std::make_unique<ZK::ParticleSystem>();
        // 16 x 16 pixels of four bytes, 1,024 bytes in all, each 255.
        std::vector<unsigned char> pixels(16 * 16 * 4, 255);
        ZK::Texture* texture =
            mTextures->createTexture(ZK::Platform::PixelFormat::RGBA8, 16, 16, pixels, "spark", "bench");
        mTextures->processUploads();

        mFx = std::make_unique<ZK::ParticleFX>();
        mFx->mPosition = ZK::Vector2(512.0f, 384.0f);
        for (int i = 0; i < kEmitters; ++i) {
            ZK::ParticleEmitter* e = nullptr;
            // The remainder picks the shape: 0 and 4 are points, 1 and 5 boxes, 2 and 6 quads, 3
            // and 7 circles. Shape fields are set through the derived pointer before it is kept as
            // the base `e`.
            switch (i % 4) {
            case 0:
                e = new ZK::ParticlePointEmitter();
                break;
            case 1: {
                auto* box = new ZK::ParticleBoxEmitter();
                box->mRect = ZK::Rect(-200.0f, -100.0f, 200.0f, 100.0f);
                box->mRectAngle = 30.0f;
                e = box;
                break;
            }
            case 2: {
                auto* quad = new ZK::ParticleQuadEmitter();
                quad->mPointLeftTop = ZK::Vector2(-150.0f, -120.0f);
                quad->mPointRightTop = ZK::Vector2(180.0f, -90.0f);
                quad->mPointLeftBottom = ZK::Vector2(-170.0f, 130.0f);
                quad->mPointRightBottom = ZK::Vector2(160.0f, 110.0f);
                e = quad;
                break;
            }
            default: {
                auto* circle = new ZK::ParticleCircleEmitter();
                circle->mRadius = 250.0f;
                e = circle;
                break;
            }
            }
            // Life 2 s at a rate that would keep 1,400 alive: the slots stay
            // full, with deaths and births every frame.
            constant(e->mEmitRate, 700.0f, 700.0f);
            constant(e->mInitialLifeTime, 2.0f, 2.0f);
            e->mParticleColor.addValue(0, 0, ZK::Color(255, 255, 255, 255));
            e->mParticleColor.addValue(0, 100, ZK::Color(255, 128, 0, 0));
            constant(e->mInitialScaleX, 1.0f, 0.25f);
            constant(e->mInitialScaleY, 1.0f, 0.25f);
            e->mMaxParticlesCount = kPerEmitter;
            e->mEmitterLifeTime = -1.0f;
            e->mLooped = true;
            // Cycles through modes 0, 1 and 2, so neighbouring emitters differ: emitters 0, 3 and
            // 6 get 0, emitters 1, 4 and 7 get 1, and 2 and 5 get 2.
            e->mBlendMode = i % 3;
            e->mGlobalCoords = i % 2 == 0;
            // The trails belong to the last emitter, number 7, a circle with `mGlobalCoords`
            // false. `trailSegments` looks only at the last emitter, so the two must change
            // together.
            if (i == kEmitters - 1) {
                // Trails: each particle's ribbon follows the moving effect.
                e->mUseTails = true;
                e->mTailSettings.mHeadSize = 8;
                e->mTailSettings.mHeadSizeTex = 4;
                e->mTailSettings.mMaxSegments = 8;
                e->mTailSettings.mMinDistSegments = 6.0f;
                e->mTailSettings.mFadeSpeed = 40.0f;
            }
            auto* gravity = new ZK::ParticleGravityAffector();
            constant(gravity->mForce, 40.0f, 10.0f);
            gravity->mDirection = ZK::Vector2(0.3f, 1.0f);
            e->mParticleAffectors.push_back(gravity);
            // Even emitters spin their sprites and odd ones take the auto-rotate affector. Either
            // is pushed after gravity, so each list holds two affectors with gravity first.
            if (i % 2 == 0) {
                auto* spin = new ZK::ParticleRotateSpriteAffector();
                constant(spin->mInitialAngleVelocity, 180.0f, 30.0f);
                spin->mInitialMaxAngle = 360.0f;
                spin->mInitialRotateCoeffMin = -1.0f;
                spin->mInitialRotateCoeffMax = 1.0f;
                e->mParticleAffectors.push_back(spin);
            } else {
                auto* heading = new ZK::ParticleAutoRotateAffector();
                heading->mDiffAngle = 90.0f;
                e->mParticleAffectors.push_back(heading);
            }
            e->mSprite = mSprites->createFromTexture(texture);
            mFx->mParticleEmitters.push_back(e);
        }
        // Runs once all emitters are in the template and before the clone is made from it. From
        // here on the scene moves and reads only the clone.
        mFx->init();
        mSystem->setUpdateEnabled(false);
        mLive = mSystem->cloneParticleFX(mFx.get());
        mSystem->addToLayer(mLive, 0);
        // 240 steps of 1/60 s simulate 4 s, twice a particle's life. At 700 births a second the
        // 1,250 slots of an emitter need about 1.8 s to fill, so they are full before timing
        // starts.
        for (int i = 0; i < 240; ++i)
            update();
    }

    ~Scene()
    {
        // The system goes first and takes the clone with it, leaving `mLive` dangling, so nothing
        // may use it after this. The renderer drops its render data before the sprites and
        // textures go. The factory is not reset here and so outlives both the system and the
        // template.
        mSystem.reset();
        mFx.reset();
        mRenderer->clearRenderData();
        mSprites.reset();
        mTextures.reset();
        mRenderer.reset();
        ZK::RenderSystem::setScreenFitOverride(nullptr);
    }

    // One frame's update; the effect circles, so the local particles and the
    // trails move.
    void update()
    {
        mClock += kFrame;
        // The angle is three radians per second, so a turn of the 150-unit circle takes about 2.1
        // s, or 126 frames. The effect moves about 7.5 units a frame, more than the 6.0 set as
        // `mMinDistSegments`. The position is set before the layer pass so that the step sees the
        // new one.
        mLive->setPosition(
            ZK::Vector2(512.0f + 150.0f * std::cos(mClock * 3.0f), 384.0f + 150.0f * std::sin(mClock * 3.0f)));
        mSystem->updateLayers(kFrame);
    }

    void draw()
    {
        mRenderer->beginFrame();
        // Layer 0 is the one the constructor added the clone to; the two numbers must agree.
        mSystem->renderLayer(0, 1.0f);
        mRenderer->flush();
        mRenderer->endFrame();
        mRenderer->present();
    }

    // Sums the clone's counters, not the template's. With every slot filled this gives 8 x 1,250 =
    // 10,000, which lets a reader check the load behind a timing.
    int alive() const
    {
        int n = 0;
        for (const ZK::ParticleEmitter* e : mLive->mParticleEmitters)
            n += e->mAliveCount;
        return n;
    }

    int trailSegments() const
    {
        int n = 0;
        const ZK::ParticleEmitter* e = mLive->mParticleEmitters.back();
        // Walks every slot up to the capacity instead of stopping at the alive count, skipping
        // dead particles and those without a tail.
        for (int i = 0; i < e->mCapacity; ++i) {
            if (!e->mParticles[i].mDead && e->mParticles[i].mTail != nullptr)
                n += e->mParticles[i].mTail->mCount;
        }
        return n;
    }

private:
    // Declared before the renderer, which is given its address, so it is destroyed later.
    NullRenderDevice mDevice;
    ZK::ScreenFitSettings mSettings;
    std::unique_ptr<ZK::TextureManager> mTextures;
    std::unique_ptr<ZK::SpriteManager<ZK::Sprite>> mSprites;
    std::unique_ptr<ZK::RenderSystem> mRenderer;
    std::unique_ptr<ZK::ObjectFactory> mFactory;
    std::unique_ptr<ZK::ParticleSystem> mSystem;
    std::unique_ptr<ZK::ParticleFX> mFx;  // the template the system clones
    ZK::ParticleFX* mLive = nullptr;      // the clone in layer 0, owned by the system
    float mClock = 0.0f;
};

void BM_ParticleUpdate(benchmark::State& state)
{
    // Built outside the timed loop, so the 240 warm-up steps are not measured. The counters are
    // read after the loop and describe the last state reached.
    Scene scene;
    for (auto _ : state)
        scene.update();
    state.counters["alive"] = scene.alive();
    state.counters["trail_segments"] = scene.trailSegments();
}
BENCHMARK(BM_ParticleUpdate)->Unit(benchmark::kMillisecond);

void BM_ParticleDraw(benchmark::State& state)
{
    // The loop never updates the effect, so each iteration draws the same particles as the warm-up
    // left them.
    Scene scene;
    for (auto _ : state)
        scene.draw();
    state.counters["alive"] = scene.alive();
    state.counters["trail_segments"] = scene.trailSegments();
}
BENCHMARK(BM_ParticleDraw)->Unit(benchmark::kMillisecond);

void BM_ParticleFrame(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        // Updating before drawing makes each iteration draw fresh positions, unlike the draw
        // benchmark, which repeats one state.
        scene.update();
        scene.draw();
    }
    state.counters["alive"] = scene.alive();
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMillisecond);

} // namespace
