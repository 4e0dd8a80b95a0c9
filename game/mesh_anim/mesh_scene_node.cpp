/*
 * Replaces marked sprite nodes with nodes that draw the same picture as a grid of separate quads.
 * The constructor reads the markers, sizes the vertex buffer from them, takes the source's place
 * in the tree and fills the grid; after that each update rewrites the positions, through the
 * transformer or flat, and render() draws them. Texture coordinates are written only by
 * buildMesh(), while colours are refreshed when the effective colour changes. setupMeshNodes()
 * applies this to a whole scene.
 */
#include "mesh_anim/mesh_scene_node.h"

#include "alloc_operators.h"
#include "animationeditor/markers/marker.h"
#include "log_system.h"
#include "mesh_anim/mesh_transformer.h"
#include "orientation_layout.h"
#include "platform/texture_gl.h"
#include "render_data.h"
#include "render_system.h"
#include "sprite.h"
#include "sprite_manager.h"
#include "string_utils.h"

#include <algorithm>
#include <vector>

namespace {

const char kSegmentsPrefix[] = "#segments:";
const char kTransformerPrefix[] = "#transformer:";
const char kMeshPrefix[] = "#mesh:";

bool beginsWith(const std::string& text, const char* prefix)
{
    // A search from position 0 can match only at the start, so "x#mesh:" does not count.
    return text.rfind(prefix, 0) == 0;
}

// A grid count of a segments marker: at least one cell, so that a cell has a
// size, and at most kMaxSegments, so that a stray number cannot ask for
// billions of vertices.
unsigned segmentCount(int value)
{
    // Clamping comes before the cast, so -3 becomes 1 and not a huge unsigned number; 1000 becomes
    // 256.
    return static_cast<unsigned>(std::clamp(value, 1, static_cast<int>(MeshSceneNode::kMaxSegments)));
}

} // namespace

MeshSceneNode::MeshSceneNode(AE::ISceneNode* source) : AE::ISceneNode(*source, nullptr)
{
    mSprite = ZK::SpriteManager<ZK::Sprite>::getInstance()->create(source->getFileName(), source->getTableName(),
                                                                   "default");
    setPosition(source->getPosition());
    setScaleX(source->getScaleX());
    setScaleY(source->getScaleY());
    setPosZ(source->getPosZ());
    const ZK::Vector2& spriteSize = mSprite->getSize();
    // The scales must be set by now. The size is worked out only here, so a later change of scale
    // does not resize the grid.
    mSize = ZK::Vector2(spriteSize.x * mScaleX, spriteSize.y * mScaleY);
    // The markers come before the buffer because the grid counts decide its length: the default 16
    // x 1 needs 64 vertices, the largest grid 262144. A transformer is also created in here, while
    // mRenderData is still null, so its constructor must not touch the vertices.
    readMarkers(source);

    mRenderData = ZK_NEW ZK::RenderData();
    mRenderData->vertexBuffer = ZK_NEW ZK::VertexBuffer(mColumns * mRows * 4, ZK::configuredVertexFormat());

    if (AE::ISceneNode* parent = source->getParent()) {
        // The name and the parent are taken before the delete; past this block `source` may be
        // dangling.
        mName = source->getName();
        delete source;
        parent->addChild(this, true);
    }
    // The grid starts where the node stands in its tree.
    updateTransform();
    // This must follow updateTransform(), since the flat positions start from the world position.
    // The transformers rely on these positions too, because their first update reads the x already
    // stored in a vertex.
    buildMesh();
}

MeshSceneNode::~MeshSceneNode()
{
    // The sprite manager may already be gone at shutdown, so the sprite is handed back only while
    // the manager exists.
    if (mSprite != nullptr && ZK::SpriteManager<ZK::Sprite>::hasInstance())
        ZK::SpriteManager<ZK::Sprite>::getInstance()->destroy(mSprite);
    delete mRenderData;
    delete mTransformer;
}

void MeshSceneNode::readMarkers(const AE::ISceneNode* source)
{
    for (int i = 0; i < source->getMarkersCount(); ++i) {
        const std::string& name = source->getMarkerAt(i)->getName();
        if (beginsWith(name, kSegmentsPrefix)) {
            int columns = 0;
            int rows = 0;
            // sizeof counts the terminating zero, so the minus one lands just after the colon. In
            // "#segments:8,2" the first parse stops at the comma and the second reads 2.
            const char* p = parseInt(name.c_str() + sizeof(kSegmentsPrefix) - 1, columns);
            // The separator is skipped only when there is one, never the end of the name.
            if (*p != '\0')
                ++p;
            parseInt(p, rows);
            mColumns = segmentCount(columns);
            mRows = segmentCount(rows);
        } else if (beginsWith(name, kTransformerPrefix)) {
            const std::string kind = name.substr(sizeof(kTransformerPrefix) - 1);
            // A later transformer marker replaces an earlier one, and an unknown name after a good
            // one leaves no transformer, so the grid stays flat.
            delete mTransformer;
            mTransformer = createMeshTransformer(kind, this, source);
            if (mTransformer == nullptr)
                ZK::logMessage(ZK::formatString("ERROR: Not found mesh transformer by \"%s\" name!", kind.c_str()));
        }
    }
}

void MeshSceneNode::buildMesh()
{
    const ZK::Texture* texture = mSprite->getTexture(0);
    const float textureWidth = texture != nullptr ? static_cast<float>(texture->getWidth()) : 1.0f;
    const float textureHeight = texture != nullptr ? static_cast<float>(texture->getHeight()) : 1.0f;
    const ZK::Rect source = mSprite->getSrcRect(0);
    // Textures from an earlier build are released first, so that building again does not pile them
    // up.
    mRenderData->releaseTextures();
    if (const ZK::RenderData* spriteData = mSprite->getQuadRenderData()) {
        mRenderData->pairedTextures = spriteData->pairedTextures;
        mRenderData->addTextures(*spriteData);
    }

    ZK::VertexBuffer* vertices = mRenderData->vertexBuffer;
    unsigned index = 0;
    for (unsigned row = 0; row < mRows; ++row) {
        for (unsigned column = 0; column < mColumns; ++column) {
            // Cells share no vertices, so `index` simply runs on by four per cell. With 16
            // columns, corner 1 of column 3 has across = 4/16 = 0.25; for a source 0..64 in a
            // texture 128 wide that gives 16/128 = 0.125.
            for (int j = 0; j < 4; ++j, ++index) {
                // The corner's share of the grid, which is also its local
                // position over the size, even for a size of 0.
                const float across = static_cast<float>(column + kCornerX[j]) / static_cast<float>(mColumns);
                const float down = static_cast<float>(row + kCornerY[j]) / static_cast<float>(mRows);
                *vertices->getColor(index) = mVertexColor.getValue();
                float* uv = vertices->getTexCoord(index);
                uv[0] = (source.left + (source.right - source.left) * across) / textureWidth;
                uv[1] = (source.top + (source.bottom - source.top) * down) / textureHeight;
            }
        }
    }
    placeBaseGrid();
}

void MeshSceneNode::placeBaseGrid()
{
    ZK::VertexBuffer* vertices = mRenderData->vertexBuffer;
    const float cellWidth = mSize.x / static_cast<float>(mColumns);
    const float cellHeight = mSize.y / static_cast<float>(mRows);
    const ZK::Vector2 world = getWorldPosition();
    unsigned index = 0;
    for (unsigned row = 0; row < mRows; ++row) {
        for (unsigned column = 0; column < mColumns; ++column) {
            for (int j = 0; j < 4; ++j, ++index) {
                float* position = vertices->getPosition(index);
                // Neighbouring cells compute their common edge from the same whole number (column
                // 3 plus 1, column 4 plus 0), so no gap opens between them.
                position[0] = world.x + static_cast<float>(column + kCornerX[j]) * cellWidth;
                position[1] = world.y + static_cast<float>(row + kCornerY[j]) * cellHeight;
                position[2] = 1.0f;
            }
        }
    }
}

// The grid is rewritten even when nothing bends it: the vertices hold world positions, so a node
// that moves would otherwise leave its picture behind.
void MeshSceneNode::updateDerived(float dt)
{
    AE::ISceneNode::updateDerived(dt);
    // Without a transformer the grid stays flat where the node stands.
    if (mTransformer != nullptr)
        mTransformer->update(dt);
    else
        placeBaseGrid();
}

void MeshSceneNode::setTime(float seconds, bool recursive)
{
    AE::ISceneNode::setTime(seconds, recursive);
    if (mTransformer != nullptr)
        mTransformer->setTime(seconds);
}

void MeshSceneNode::render()
{
    // A hidden node draws nothing, as every drawing kind does.
    if (!mVisible || !ZK::RenderSystem::hasInstance())
        return;
    // The grid fades and tints with its scene like the sprite it replaced.
    if (mEffectiveColor != mVertexColor) {
        // mVertexColor records what the buffer holds, so a steady colour costs no rewrite. Code
        // that writes vertex colours must keep the two in step.
        mVertexColor = mEffectiveColor;
        ZK::VertexBuffer* vertices = mRenderData->vertexBuffer;
        for (unsigned i = 0; i < vertices->getCount(); ++i)
            *vertices->getColor(i) = mVertexColor.getValue();
    }
    applyCamera();
    ZK::RenderSystem* renderer = ZK::RenderSystem::getInstance();
    // Whatever was queued earlier is drawn first, which keeps the drawing order and keeps this
    // cull mode from reaching it.
    renderer->flush();
    renderer->setCullMode(0);
    renderer->draw(mRenderData);
    renderer->flush();
    renderer->setCullMode(0);
}

namespace {

void collectMeshNodes(AE::ISceneNode* node, std::vector<AE::ISceneNode*>& found)
{
    // Not descending into a match means no collected node lies below another, so deleting one
    // source cannot take a later entry of the list with it.
    for (int i = 0; i < node->getChildrenCount(); ++i) {
        AE::ISceneNode* child = node->getChild(i);
        if (beginsWith(child->getName(), kMeshPrefix))
            found.push_back(child);
        else
            collectMeshNodes(child, found);
    }
}

} // namespace

int setupMeshNodes(AE::ISceneNode* scene)
{
    if (scene == nullptr)
        return 0;
    // Collected first: each replacement changes its parent's children.
    std::vector<AE::ISceneNode*> found;
    collectMeshNodes(scene, found);
    for (AE::ISceneNode* source : found) {
        // Each collected node was reached through a parent, so the constructor swaps it out and
        // deletes it; `source` must not be used after this line.
        auto* mesh = ZK_NEW MeshSceneNode(source);
        mesh->play(true);
    }
    return static_cast<int>(found.size());
}
