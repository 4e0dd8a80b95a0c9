/*
 * Draws a particle effect as a Drawable, creating it by name on first need and handing it back to
 * the particle system on destruction. The public work all goes through effect(), so a drawable
 * built with Unstarted gets its effect at the first draw, visible update or isAlive call.
 */
#include "particle_fx_drawable.h"

#include "alloc_operators.h"
#include "particle_fx.h"
#include "particle_system.h"
#include "report_assert.h"
#include "string_utils.h"

ParticleFXDrawable::ParticleFXDrawable(const std::string& effectName, int layer)
    : Drawable(layer), mEffectName(effectName)
{
    effect();
}

ParticleFXDrawable::ParticleFXDrawable(const std::string& effectName, int layer, Unstarted)
    : Drawable(layer), mEffectName(effectName)
{
}

ParticleFXDrawable::~ParticleFXDrawable()
{
    // Without the particle system its effects, this one among them, are gone already.
    if (mEffect != nullptr && ZK::ParticleSystem::hasInstance())
        ZK::ParticleSystem::getInstance()->releaseParticleFX(mEffect);
}

ZK::ParticleFX* ParticleFXDrawable::effect() const
{
    if (mEffect == nullptr) {
        mEffect = ZK::ParticleSystem::getInstance()->createParticleFX(mEffectName, true);
        if (mEffect == nullptr)
            ZK_FATAL(ZK::formatString("Fail to load particle from %s", mEffectName.c_str()));
    }
    return mEffect;
}

void ParticleFXDrawable::draw(const FieldDrawContext* /*context*/, int x, int y)
{
    ZK::ParticleFX* fx = effect();
    if (mVisible && mVisible != mWasVisible)
        fx->reset();
    fx->setPosition(ZK::Vector2(static_cast<float>(x), static_cast<float>(y)))->setAlpha(mAlpha)->render();
}

// The copy shares no effect with this object and makes its own when first used. Alpha and
// visibility are not carried over.
Drawable* ParticleFXDrawable::clone() const
{
    auto* copy = ZK_NEW ParticleFXDrawable(mEffectName, mLayer, Unstarted{});
    copy->setRestartOnShow(mRestartOnShow);
    return copy;
}

bool ParticleFXDrawable::isAlive() const
{
    return !effect()->isFinished();
}

// While hidden, the effect's time stands still.
void ParticleFXDrawable::update(float dt)
{
    if (mVisible)
        effect()->update(dt);
}
