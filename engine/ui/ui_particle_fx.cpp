/*
 * Draws and advances a particle effect at its widget's place, handing over alpha and position
 * right before each render.
 */
#include "ui/ui_particle_fx.h"

#include "particle_fx.h"
#include "particle_system.h"

namespace ZK {

UIParticleFX::UIParticleFX(const std::string& name, ParticleFX* effect, UIWidget* parent)
    : UIWidget(name, parent), mEffect(effect)
{
}

UIParticleFX::~UIParticleFX()
{
    // The effect goes back only while the particle system still exists; otherwise the pointer is
    // simply dropped.
    if (mEffect != nullptr && ParticleSystem::hasInstance())
        ParticleSystem::getInstance()->releaseParticleFX(mEffect);
    mEffect = nullptr;
}

void UIParticleFX::draw()
{
    if (mEffect == nullptr || getTransparency() <= 0.01f)
        return;
    mEffect->setAlpha(getColor().getAlpha() * getTransparency());
    mEffect->setPosition(getAbsolutePosition());
    mEffect->render();
}

void UIParticleFX::update(float dt)
{
    if (mEffect != nullptr && getTransparency() > 0.0f)
        mEffect->update(dt);
}

} // namespace ZK
