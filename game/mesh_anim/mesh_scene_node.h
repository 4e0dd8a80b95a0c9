#pragma once
#include "animationeditor/scenenode.h"
#include "color.h"
#include "vector2.h"

#include <string>

namespace ZK {
class RenderData;
class Sprite;
} // namespace ZK

class MeshTransformer;

// A scene node that draws a sprite node's picture as a grid of quads whose
// vertices a transformer moves every frame: grass and flags swaying in the
// wind, water whose surface waves. It is made in place of a sprite node and
// reads its settings from that node's marker names:
//   "#segments:<columns>,<rows>"  the grid (16 x 1 without it)
//   "#transformer:<name>"         "Wind" or "Water" (createMeshTransformer),
// and the transformer reads its own ("#speed:", "#location:", ...).
//
// The vertices hold world (design-space) positions, so drawing applies only
// the scene camera, not the node's own transform: quad q = row x columns +
// column owns vertices 4q .. 4q + 3, top-left, top-right, bottom-right,
// bottom-left. The node owns its sprite (given back to the sprite manager),
// its render data and its transformer. It is built on a loading job or the
// main thread, and updated and drawn on the main thread; nothing is
// allocated per frame. Its kind stays 0, a plain node's.
class MeshSceneNode : public AE::ISceneNode
{
public:
    // Largest columns or rows a segments marker may ask for.
    static constexpr unsigned kMaxSegments = 256;

    // A mesh node showing `source`'s sprite (its sprite file and table, in
    // "default"; a missing one is the sprite loader's fatal error), with a
    // copy of its fields, animation, markers and children. When `source` has
    // a parent the mesh node takes its place there under its name, keeping
    // the local transform, and `source` is deleted; otherwise the caller
    // still owns `source`. Callers play the node afterwards.
    explicit MeshSceneNode(AE::ISceneNode* source);
    ~MeshSceneNode() override;

    // Effective colour and markers, then the transformer; without one the
    // grid stays flat at the node's world position.
    void updateDerived(float dt) override;
    // The animation's time, then the transformer's.
    void setTime(float seconds, bool recursive) override;
    // The scene camera, then the grid in one draw between two flushes with
    // culling off (a mirrored grid turns its quads over), in the node's
    // effective colour as a sprite node draws its sprite.
    void render() override;

    // Fills the grid from the sprite: its textures, texture coordinates
    // spanning the sprite's source rectangle, white colours and the flat
    // positions at the node's world position.
    void buildMesh();
    // Writes the flat grid's positions at the node's world position.
    void placeBaseGrid();

    unsigned getColumns() const { return mColumns; }
    unsigned getRows() const { return mRows; }
    // The drawn size: the sprite's size times the node's scale.
    const ZK::Vector2& getMeshSize() const { return mSize; }
    ZK::RenderData* getRenderData() const { return mRenderData; }
    ZK::Sprite* getSprite() const { return mSprite; }
    // Null when no marker named a known transformer.
    MeshTransformer* getTransformer() const { return mTransformer; }

    // The corner offsets of a cell, in vertex order: (0, 0), (1, 0), (1, 1), (0, 1).
    static constexpr int kCornerX[4] = {0, 1, 1, 0};
    static constexpr int kCornerY[4] = {0, 0, 1, 1};

private:
    void readMarkers(const AE::ISceneNode* source);

    ZK::RenderData* mRenderData = nullptr;
    unsigned mColumns = 16;
    unsigned mRows = 1;
    ZK::Vector2 mSize;
    ZK::Sprite* mSprite = nullptr;
    MeshTransformer* mTransformer = nullptr;
    // The colour the vertices hold.
    ZK::Color mVertexColor = ZK::Color::fromValue(0xFFFFFFFFu);
};

// Turns the "#mesh:" nodes below `scene` into mesh nodes and plays each of
// them (recursively). The search looks at a node's direct children for names
// beginning with "#mesh:" and descends into every other child; a "#mesh:"
// node is not searched further. Returns how many nodes it replaced; nothing
// for a null scene.
int setupMeshNodes(AE::ISceneNode* scene);
