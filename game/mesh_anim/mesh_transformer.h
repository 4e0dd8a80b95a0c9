#pragma once
#include <string>

namespace AE {
class ISceneNode;
}
class MeshSceneNode;

// Moves the vertices of a mesh node's grid every frame. A transformer
// belongs to its node (which deletes it) and reads the node's world
// position, size, grid and vertex buffer; it keeps only its own time. Main
// thread, once built.
class MeshTransformer
{
public:
    explicit MeshTransformer(MeshSceneNode* node) : mNode(node) {}
    MeshTransformer(const MeshTransformer&) = delete;
    MeshTransformer& operator=(const MeshTransformer&) = delete;
    virtual ~MeshTransformer() = default;

    // Advances the time by `dt` seconds and rewrites every vertex position.
    virtual void update(float dt) = 0;
    // Sets the time; the positions follow at the next update.
    virtual void setTime(float time) = 0;

protected:
    MeshSceneNode* mNode;
};

// Waves on water: with "#location:0" every vertex rises and falls with the
// sine of its own x, with "#location:1" whole columns do, each column with a
// phase of its own; any other location, or none, keeps the grid flat.
class WaterMeshTransformer : public MeshTransformer
{
public:
    // Reads "#location:" from the markers of `markers`.
    WaterMeshTransformer(MeshSceneNode* node, const AE::ISceneNode* markers);

    void update(float dt) override;
    void setTime(float time) override { mTime = time; }

    float getTime() const { return mTime; }
    int getLocation() const { return mLocation; }

private:
    float mTime = 0.0f;
    // No marker: a location that moves nothing.
    int mLocation = -1;
};

// Wind: the grid bends with the node's world rotation about its top-right
// corner, less where the stiffness holds it, and sways in travelling sine
// waves; the left edge sways most, the right edge only turns.
class WindMeshTransformer : public MeshTransformer
{
public:
    // Reads "#speed:", "#phase:", "#stiffness:" and "#fixedTopEdge" from the
    // markers of `markers`.
    WindMeshTransformer(MeshSceneNode* node, const AE::ISceneNode* markers);

    void update(float dt) override;
    void setTime(float time) override { mTime = time; }

    float getTime() const { return mTime; }
    float getSpeed() const { return mSpeed; }
    float getPhase() const { return mPhase; }
    float getStiffness() const { return mStiffness; }
    bool hasFixedTopEdge() const { return mFixedTopEdge; }

private:
    float mTime = 0.0f;
    float mSpeed = 1.25f;
    float mPhase = 0.0f;
    float mStiffness = 1.0f;
    bool mFixedTopEdge = false;
};

// "Wind" and "Water" make their transformer for `node`, reading its
// parameters from the markers of `markers`; any other name gives null.
MeshTransformer* createMeshTransformer(const std::string& name, MeshSceneNode* node, const AE::ISceneNode* markers);
