#include "game_field_renderer.h"

#include "alloc_operators.h"
#include "game_level/game_field_effect.h"
#include "particle_fx.h"
#include "particle_system.h"

namespace {
// Room that a busy frame is expected to fill without growing.
constexpr size_t kReservedDrawables = 1000;
constexpr size_t kReservedDistortions = 128;
}

GameFieldRenderer::GameFieldRenderer(GameField* field, int cellSize) : mField(field), mCellSize(cellSize)
{
    mTileBreakEffect = ZK::ParticleSystem::getInstance()->createParticleFX("explosion_orange_tile_fx", true);
    mEffectList = ZK_NEW GameFieldEffectList();
    mDrawQueue.reserve(kReservedDrawables);
    mDistortions.reserve(kReservedDistortions);
}

GameFieldRenderer::~GameFieldRenderer()
{
    // Without the particle system its effects, the template among them, are gone already.
    if (mTileBreakEffect != nullptr && ZK::ParticleSystem::hasInstance())
        ZK::ParticleSystem::getInstance()->releaseParticleFX(mTileBreakEffect);
    delete mEffectList;
}

void GameFieldRenderer::setPosition(const ZK::Vector2& position)
{
    mTransform.offset = position - ZK::Vector2(0.0f, static_cast<float>(mCellSize));
}

void GameFieldRenderer::addDrawable(Drawable* drawable, float x, float y)
{
    mDrawQueue.push_back({drawable, x, y, drawable->getLayer()});
}

void GameFieldRenderer::clearDrawQueue()
{
    mDrawQueue.clear();
}

void GameFieldRenderer::spawnTileBreak(const ZK::Vector2& position, int /*solidity*/)
{
    if (mTileBreakEffect == nullptr)
        return;
    ZK::ParticleSystem* particles = ZK::ParticleSystem::getInstance();
    ZK::ParticleFX* tileBreak = particles->cloneParticleFX(mTileBreakEffect);
    tileBreak->setPosition(position);
    // The layer pass updates it, gives it back once it has played out, and
    // the cache keeps no more of them than ever played at once.
    particles->addToLayer(tileBreak, 1);
}

void GameFieldRenderer::addDistortion(const ZK::Vector2& position, const ZK::Vector2& scale, float duration,
                                      int kind)
{
    mDistortions.push_back({position, scale, duration, duration, kind});
}

void GameFieldRenderer::reset()
{
    mDistortions.clear();
    mEffectList->clear();
}
