#pragma once
#include "animationeditor/frame_data.h"
#include "animationeditor/scenenode.h"

#include <string>

namespace ZK {
class ParticleFX;
}

namespace AE {

// A scene node (kind 2) that shows one particle effect. The effect follows
// the node's world position, plays while the stepped int track "play" is
// non-zero (a zero freezes it, still drawn), emits at the interpolated float
// track "emitCoef", fades with the effective colour's alpha, and can be
// clipped by the nearest masking sprite ancestor or drawn into the distortion
// target. The effect comes from the particle system and goes back to it when
// the node is destroyed, reloaded or given another effect.
//
// Building the first particle node switches the particle system's automatic
// update off for good: from then on an effect advances only when its owner
// updates it.
class ParticleSceneNode : public ISceneNode
{
public:
    ParticleSceneNode();
    // The copy that clone() makes: a copy of the source's effect (when it has
    // one) at the new node's world position, and play 1 or 0.
    ParticleSceneNode(const ParticleSceneNode& source, ISceneNode* parent);
    // Gives the effect back to the particle system.
    ~ParticleSceneNode() override;

    int getType() const override { return 2; }
    // The base update; then the effect plays or freezes with "play" and,
    // while the node is visible and playing, moves to the node's world
    // translation and advances by dt.
    void updateDerived(float dt) override;
    // These store the value only; the transform pass picks it up.
    void setRotation(float degrees) override;
    void setScaleX(float x) override;
    void setScaleY(float y) override;
    ZK::Vector2 getSize() override { return ZK::Vector2(64.0f, 64.0f); }
    // The base capture, then position, depth, emission coefficient, pivot and
    // play value with scale 1.
    void captureKeyFrame(int frame) override;
    // The base values, then emission coefficient and play value from a
    // particle record, else from the previous key, else from the node.
    void setKeyFrameData(int frame, IFrameData* data) override;
    // The base time, then the effect restarts and advances by `seconds` in
    // one step.
    void setTime(float seconds, bool recursive) override;
    ISceneNode* clone(ISceneNode* parent) override;
    void copyKeyFrame(int from, int to) override;
    void insertKeyFrame(int frame) override;
    IFrameData* createFrameData(int frame, bool worldSpace) override;
    void setData(const ISceneNodeData* data) override;
    ISceneNodeData* createData(bool worldSpace) override;
    void getData(ISceneNodeData* data, bool worldSpace) override;
    // The base record, then emission coefficient, play value, stencil and
    // distortion flags.
    void save(DataStream& stream, bool worldSpace) override;
    // The same fields; the effect is taken again by the node's file name (a
    // node without a file name is left without an effect).
    void load(DataStream& stream) override;
    void render() override;
    // A key at `frame` truncated toward zero with the node's position, depth,
    // emission coefficient, pivot and play value (no base capture).
    virtual void addKeyFrameAt(float frame);
    // Kept for the editor's tools; nothing asks it and it answers false.
    virtual bool query() const { return false; }

    // Gives the current effect back and takes one of `name` from the particle
    // system (a missing file is fatal); the name becomes the node's file
    // name. True when an effect was obtained.
    bool setParticleFX(const std::string& name);
    ZK::ParticleFX* getParticleFX() const { return mParticleFX; }

    bool getPlay() const { return mPlay != 0; }
    int getPlayValue() const { return mPlay; }
    void setEmitCoef(float coefficient) { mEmitCoef = coefficient; }
    float getEmitCoef() const { return mEmitCoef; }
    void setStencil(bool stencil) { mStencil = stencil; }
    bool getStencil() const { return mStencil; }
    void setDistortion(bool distortion) { mDistortion = distortion; }
    bool getDistortion() const { return mDistortion; }

    using ISceneNode::addKeyFrame;
    // Makes sure a key exists at `frame` and writes position, depth, emission
    // coefficient, pivot and play value into it, with scale 1 and the node's
    // shear; rotation and colour keep the key's values.
    void addKeyFrame(float posX, float posY, float posZ, float emitCoef, const ZK::Vector2& pivot, int play,
                     int frame);

private:
    void bindParticleParameters();
    void releaseEffect();

    ZK::ParticleFX* mParticleFX = nullptr;
    float mEmitCoef = 1.0f;
    int mPlay = 1;
    bool mStencil = false;
    bool mDistortion = false;
};

} // namespace AE
