#include "hint_finder.h"

#include "particle_system.h"

namespace {
// Room for the largest group a hint is expected to show without growing.
constexpr size_t kReservedPositions = 32;
}

HintFinder::HintFinder(GameField* field, float* idleTime) : mField(field), mIdleTime(idleTime)
{
    mHintPositions.reserve(kReservedPositions);
    mEffect = ZK::ParticleSystem::getInstance()->createParticleFX("hint_fx", true);
}

HintFinder::~HintFinder()
{
    // Without the particle system its effects, this one among them, are gone already.
    if (mEffect != nullptr && ZK::ParticleSystem::hasInstance())
        ZK::ParticleSystem::getInstance()->releaseParticleFX(mEffect);
}

void HintFinder::reset()
{
    mShown = false;
    mHintPositions.clear();
    if (mIdleTime != nullptr)
        *mIdleTime = 0.0f;
    mMovesChecked = false;
}
