/*
 * Ties one particle effect to a scene node, whose tracks and flags decide when, where and how
 * strongly it plays. updateDerived hands the play value and world position to the effect and steps
 * it; render draws it inside optional stencil and distortion brackets. Inserting, copying and
 * capturing keys end in addKeyFrame, which writes one key across the tracks. The effect is
 * obtained by name or by cloning and goes back through releaseEffect; its pointer may be null, and
 * then the node animates without drawing.
 */
#include "animationeditor/particlescenenode.h"

#include "animationeditor/scene_node_animation.h"
#include "animationeditor/sprite_xml_cache_mode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/vector_stream.h"
#include "particle_fx.h"
#include "particle_system.h"
#include "render_system.h"

namespace AE {

namespace {

const char* const kShearNames[2][2] = {{"shear00", "shear01"}, {"shear10", "shear11"}};

// Answers null while no particle system exists, so a node can be built, loaded and destroyed
// without one and simply has no effect.
ZK::ParticleSystem* particleSystem()
{
    return ZK::ParticleSystem::hasInstance() ? ZK::ParticleSystem::getInstance() : nullptr;
}

} // namespace

ParticleSceneNode::ParticleSceneNode()
{
    mPosition = ZK::Vector2(0.0f, 0.0f);
    mRotation = 0.0f;
    bindParticleParameters();
    if (ZK::ParticleSystem* system = particleSystem())
        system->setUpdateEnabled(false);
}

ParticleSceneNode::ParticleSceneNode(const ParticleSceneNode& source, ISceneNode* parent)
    : ISceneNode(source, parent)
    , mEmitCoef(source.mEmitCoef)
    , mStencil(source.mStencil)
    , mDistortion(source.mDistortion)
{
    if (source.mParticleFX != nullptr)
        if (ZK::ParticleSystem* system = particleSystem()) {
            // The copy gets an effect of its own, because each node releases the one it holds.
            mParticleFX = system->cloneParticleFX(source.mParticleFX);
            if (mParticleFX != nullptr) {
                // The world under the new parent.
                updateTransform();
                mParticleFX->setPosition(mWorldMatrix.getTranslation());
            }
        }
    // A cloned track carries its keys but no targets. addParameter finds an existing track by name
    // and adds this node's own field to it.
    bindParticleParameters();
    mPlay = source.mPlay != 0 ? 1 : 0;
}

ParticleSceneNode::~ParticleSceneNode()
{
    releaseEffect();
}

void ParticleSceneNode::bindParticleParameters()
{
    // The tracks write straight into these two fields. emitCoef blends between keys, while play
    // holds the earlier key's value: with 0 at frame 0 and 1 at frame 30, it stays 0 through frame
    // 29.
    mAnimation->addParameter<float>("emitCoef", &mEmitCoef, true);
    mAnimation->addParameter<int>("play", &mPlay, false);
}

void ParticleSceneNode::releaseEffect()
{
    if (mParticleFX != nullptr)
        if (ZK::ParticleSystem* system = particleSystem())
            system->releaseParticleFX(mParticleFX);
    // The pointer is cleared in either case, so a second call does nothing.
    mParticleFX = nullptr;
}

bool ParticleSceneNode::setParticleFX(const std::string& name)
{
    releaseEffect();
    if (ZK::ParticleSystem* system = particleSystem())
        mParticleFX = system->createParticleFX(name, true);
    // The name is kept even when no effect was obtained; the return value tells the caller which
    // it was.
    mFileName = name;
    return mParticleFX != nullptr;
}

ISceneNode* ParticleSceneNode::clone(ISceneNode* parent)
{
    return new ParticleSceneNode(*this, parent);
}

// ---- per frame ----

void ParticleSceneNode::updateDerived(float dt)
{
    ISceneNode::updateDerived(dt);
    if (mParticleFX == nullptr)
        return;
    // The play value is handed over on every update, also while the node is hidden or stopped;
    // moving and stepping the effect need both visible and playing.
    mParticleFX->setPlaying(mPlay != 0);
    if (mVisible && mPlaying) {
        mParticleFX->setPosition(mWorldMatrix.getTranslation());
        mParticleFX->update(dt);
    }
}

void ParticleSceneNode::render()
{
    if (mParticleFX == nullptr || !mVisible)
        return;
    const unsigned char alpha = mEffectiveColor.getAlphaByte();
    // In a non-zero cache mode, alpha bytes 0 and 1 count as invisible and drawing starts at 2. In
    // mode 0 nothing is skipped for its alpha.
    if (gSpriteXmlCacheMode != 0 && (alpha == 0 || alpha == 1))
        return;
    ZK::RenderSystem* renderer = ZK::RenderSystem::hasInstance() ? ZK::RenderSystem::getInstance() : nullptr;
    // Without a renderer both brackets are left out and the effect is still drawn.
    if (mStencil && renderer != nullptr)
        SpriteSceneNode::beginMaskedDraw(mParent, renderer);
    if (mDistortion && renderer != nullptr)
        renderer->beginDistortion();
    applyCamera();
    // The byte becomes a fraction, so 128 gives about 0.502. In other modes the effect keeps the
    // alpha it has.
    if (gSpriteXmlCacheMode > 0)
        mParticleFX->setAlpha(static_cast<float>(alpha) / 255.0f);
    mParticleFX->setEmitCoef(mEmitCoef);
    mParticleFX->render();
    // The tests repeat those before the draw, so that each begin call is matched by its end call.
    if (mStencil && renderer != nullptr)
        renderer->endStencilTest();
    if (mDistortion && renderer != nullptr)
        renderer->endDistortion();
}

void ParticleSceneNode::setTime(float seconds, bool recursive)
{
    ISceneNode::setTime(seconds, recursive);
    if (mParticleFX != nullptr) {
        // The reset makes the result start from zero and not from wherever the effect stood before
        // the jump.
        mParticleFX->reset();
        mParticleFX->update(seconds);
    }
}

void ParticleSceneNode::setRotation(float degrees)
{
    mRotation = degrees;
}

void ParticleSceneNode::setScaleX(float x)
{
    mScaleX = x;
}

void ParticleSceneNode::setScaleY(float y)
{
    mScaleY = y;
}

// ---- key frames ----

void ParticleSceneNode::addKeyFrame(float posX, float posY, float posZ, float emitCoef, const ZK::Vector2& pivot,
                                    int play, int frame)
{
    // The pivot may live in this animation's keys, which adding a key moves.
    const ZK::Vector2 v = pivot;
    // For a frame that already has a key this adds nothing, and the values below overwrite that
    // key.
    mAnimation->addKeyFrame(frame);
    int index = 0;
    if (!mAnimation->findKeyFrame(frame, &index))
        return;
    // One index serves every track, because adding a key gives each track one and sorts them all
    // in the same order.
    const unsigned k = static_cast<unsigned>(index);
    SceneNodeAnimation& a = *mAnimation;
    a.getValue<float>("posX", k) = posX;
    a.getValue<float>("posY", k) = posY;
    a.getValue<float>("emitCoef", k) = emitCoef;
    a.getValue<ZK::Vector2>("pivotPoint", k) = v;
    a.getValue<float>("posZ", k) = posZ;
    a.getValue<int>("play", k) = play;
    a.getValue<float>("scaleX", k) = 1.0f;
    a.getValue<float>("scaleY", k) = 1.0f;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            a.getValue<float>(kShearNames[r][c], k) = mShear.m[r][c];
}

void ParticleSceneNode::addKeyFrameAt(float frame)
{
    addKeyFrame(mPosition.x, mPosition.y, mPosZ, mEmitCoef, mPivot, mPlay, static_cast<int>(frame));
}

void ParticleSceneNode::captureKeyFrame(int frame)
{
    // The base capture goes first, so the values written by addKeyFrame, scale 1 among them, are
    // the ones that stay.
    ISceneNode::captureKeyFrame(frame);
    addKeyFrame(mPosition.x, mPosition.y, mPosZ, mEmitCoef, mPivot, mPlay, frame);
}

void ParticleSceneNode::insertKeyFrame(int frame)
{
    if (isKeyFrame(frame))
        return;
    // Without keys there is nothing to sample, so the node's own values make the first key.
    if (mAnimation->getKeyFramesCount() == 0) {
        addKeyFrameAt(static_cast<float>(frame));
        return;
    }
    SceneNodeAnimation& a = *mAnimation;
    // The values are sampled before addKeyFrame changes the tracks they come from.
    const float posX = a.getCurrentValue<float>("posX");
    const float posY = a.getCurrentValue<float>("posY");
    const ZK::Vector2 pivot = a.getCurrentValue<ZK::Vector2>("pivotPoint");
    const float posZ = a.getCurrentValue<float>("posZ");
    const float emitCoef = a.getCurrentValue<float>("emitCoef");
    const int play = a.getCurrentValue<int>("play");
    addKeyFrame(posX, posY, posZ, emitCoef, pivot, play, frame);
}

void ParticleSceneNode::copyKeyFrame(int from, int to)
{
    int index = 0;
    // An existing key at `to` is left untouched, and without a key at `from` nothing happens.
    if (isKeyFrame(to) || !mAnimation->findKeyFrame(from, &index))
        return;
    const unsigned k = static_cast<unsigned>(index);
    SceneNodeAnimation& a = *mAnimation;
    // Read out before the new key is added, since that can shift the index: copying 20 to 5 with
    // keys 10 and 20 moves the source from index 1 to 2.
    const float posX = a.getValue<float>("posX", k);
    const float posY = a.getValue<float>("posY", k);
    const ZK::Vector2 pivot = a.getValue<ZK::Vector2>("pivotPoint", k);
    const float posZ = a.getValue<float>("posZ", k);
    const float emitCoef = a.getValue<float>("emitCoef", k);
    const int play = a.getValue<int>("play", k);
    addKeyFrame(posX, posY, posZ, emitCoef, pivot, play, to);
}

void ParticleSceneNode::setKeyFrameData(int frame, IFrameData* data)
{
    if (data == nullptr)
        return;
    ISceneNode::setKeyFrameData(frame, data);
    int index = 0;
    if (!mAnimation->findKeyFrame(frame, &index))
        return;
    const unsigned k = static_cast<unsigned>(index);
    // These starting values stand only when the record is of another kind and the key is the first
    // one.
    float emitCoef = mEmitCoef;
    int play = mPlay;
    if (const auto* particle = dynamic_cast<const ParticleFrameData*>(data)) {
        emitCoef = particle->mEmitCoef;
        play = particle->mPlay;
    } else if (k > 0) {
        // Keys are in frame order, so k - 1 is the key just before this one in time.
        emitCoef = mAnimation->getValue<float>("emitCoef", k - 1);
        play = mAnimation->getValue<int>("play", k - 1);
    }
    mAnimation->getValue<float>("emitCoef", k) = emitCoef;
    mAnimation->getValue<int>("play", k) = play;
}

// ---- records and snapshots ----

IFrameData* ParticleSceneNode::createFrameData(int frame, bool worldSpace)
{
    auto* data = new ParticleFrameData;
    data->read(this, frame, worldSpace);
    // This is the latest key at or before the frame, not a blend: with keys 10 and 20, frame 15
    // uses the key at 10. A frame before the first key uses the first, and -1 means there are no
    // keys.
    const int key = mAnimation->getKeyIndexAtFrame(frame);
    if (key >= 0) {
        data->mEmitCoef = mAnimation->getValue<float>("emitCoef", static_cast<unsigned>(key));
        data->mPlay = mAnimation->getValue<int>("play", static_cast<unsigned>(key));
    }
    return data;
}

void ParticleSceneNode::setData(const ISceneNodeData* data)
{
    ISceneNode::setData(data);
    // Data of another kind sets only the base part.
    if (const auto* particle = dynamic_cast<const ParticleSceneNodeData*>(data)) {
        mEmitCoef = particle->mEmitCoef;
        mPlay = particle->mPlay;
        mStencil = particle->mStencil;
        mDistortion = particle->mDistortion;
    }
}

ISceneNodeData* ParticleSceneNode::createData(bool worldSpace)
{
    // The caller owns the returned object.
    auto* data = new ParticleSceneNodeData;
    getData(data, worldSpace);
    return data;
}

void ParticleSceneNode::getData(ISceneNodeData* data, bool worldSpace)
{
    ISceneNode::getData(data, worldSpace);
    if (auto* particle = dynamic_cast<ParticleSceneNodeData*>(data)) {
        particle->mEmitCoef = mEmitCoef;
        particle->mPlay = mPlay;
        particle->mStencil = mStencil;
        particle->mDistortion = mDistortion;
    }
}

void ParticleSceneNode::save(DataStream& stream, bool worldSpace)
{
    ISceneNode::save(stream, worldSpace);
    // load reads these four in the same order, with play as 32 bits whatever the size of int.
    stream << mEmitCoef << static_cast<int32_t>(mPlay) << mStencil << mDistortion;
}

void ParticleSceneNode::load(DataStream& stream)
{
    ISceneNode::load(stream);
    int32_t play = 0;
    stream >> mEmitCoef >> play >> mStencil >> mDistortion;
    mPlay = play;
    // The old effect goes back before one is created for the file name the node now has.
    releaseEffect();
    // A node saved without an effect has no name to ask for.
    if (!mFileName.empty())
        if (ZK::ParticleSystem* system = particleSystem())
            mParticleFX = system->createParticleFX(mFileName, true);
}

} // namespace AE
