/*
 * Moves the vertices of a mesh node's grid, with one class for water and one for wind.
 * Constructors read their settings from the source node's markers; each update advances the time
 * and recomputes the positions from the flat grid, so displacements do not add up. Some waves take
 * their phase from the x a vertex already holds, which is why the node must have filled its grid
 * before the first update and why that x is read before it is overwritten.
 */
#include "mesh_anim/mesh_transformer.h"

#include "alloc_operators.h"
#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "mesh_anim/mesh_scene_node.h"
#include "orientation_layout.h"
#include "render_data.h"
#include "vector2.h"

#include <cmath>

namespace {

bool beginsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The float after `prefix` when `name` begins with it.
bool readFloatMarker(const std::string& name, const char* prefix, float& value)
{
    if (!beginsWith(name, prefix))
        return false;
    // `prefix` is a pointer here, so its length is counted; sizeof would give the pointer's size.
    // "#speed:1.5" yields 1.5.
    parseFloat(name.c_str() + std::char_traits<char>::length(prefix), value);
    return true;
}

} // namespace

// ---- water ----

WaterMeshTransformer::WaterMeshTransformer(MeshSceneNode* node, const AE::ISceneNode* markers)
    : MeshTransformer(node)
{
    static const char kLocation[] = "#location:";
    for (int i = 0; i < markers->getMarkersCount(); ++i) {
        const std::string& name = markers->getMarkerAt(i)->getName();
        if (name.find(kLocation) != std::string::npos)
            parseInt(name.c_str() + sizeof(kLocation) - 1, mLocation);
    }
}

void WaterMeshTransformer::update(float dt)
{
    mTime += dt;
    // With this factor a wave along x repeats every 16 units, since 2 PI / (PI / 8) = 16.
    constexpr float k = ZK::PI / 8.0f;
    const unsigned columns = mNode->getColumns();
    const unsigned rows = mNode->getRows();
    const float cellWidth = mNode->getMeshSize().x / static_cast<float>(columns);
    const float cellHeight = mNode->getMeshSize().y / static_cast<float>(rows);
    const ZK::Vector2 world = mNode->getWorldPosition();
    ZK::VertexBuffer* vertices = mNode->getRenderData()->vertexBuffer;
    unsigned index = 0;
    for (unsigned row = 0; row < rows; ++row) {
        for (unsigned column = 0; column < columns; ++column) {
            // Location 1: the whole cell rises and falls with its column.
            const float columnOffset = 4.0f * std::sin(k * mTime * static_cast<float>(column) + ZK::HALF_PI);
            for (int j = 0; j < 4; ++j, ++index) {
                float* position = vertices->getPosition(index);
                const float baseX = world.x + static_cast<float>(column + MeshSceneNode::kCornerX[j]) * cellWidth;
                const float baseY = world.y + static_cast<float>(row + MeshSceneNode::kCornerY[j]) * cellHeight;
                float offset = 0.0f;
                // Location 0 is a wave travelling along x: at time 0 a vertex 4 units from the
                // node's x is moved by 4 * sin(PI / 2) = 4. It uses the stored x, so this must
                // stay ahead of the write below. In location 1 the time is multiplied by the
                // column, so column 0 stays at +4 and later columns swing faster. Other locations
                // leave the grid flat.
                if (mLocation == 0)
                    offset = 4.0f * std::sin(k * (position[0] - world.x) + mTime);
                else if (mLocation == 1)
                    offset = columnOffset;
                position[0] = baseX;
                position[1] = baseY + offset;
                position[2] = 1.0f;
            }
        }
    }
}

// ---- wind ----

WindMeshTransformer::WindMeshTransformer(MeshSceneNode* node, const AE::ISceneNode* markers)
    : MeshTransformer(node)
{
    for (int i = 0; i < markers->getMarkersCount(); ++i) {
        const std::string& name = markers->getMarkerAt(i)->getName();
        // The first reader that matches ends the chain, and a marker that appears twice keeps its
        // last value.
        if (readFloatMarker(name, "#phase:", mPhase) || readFloatMarker(name, "#stiffness:", mStiffness) ||
            readFloatMarker(name, "#speed:", mSpeed))
            continue;
        if (beginsWith(name, "#fixedTopEdge"))
            mFixedTopEdge = true;
    }
}

void WindMeshTransformer::update(float dt)
{
    mTime += dt;
    const unsigned columns = mNode->getColumns();
    const unsigned rows = mNode->getRows();
    const float width = mNode->getMeshSize().x;
    const float height = mNode->getMeshSize().y;
    // The waves are measured in heights: a grid without one has nothing to bend.
    if (height == 0.0f) {
        mNode->placeBaseGrid();
        return;
    }
    const ZK::Vector2 world = mNode->getWorldPosition();
    // The phase is added before scaling, so it counts in seconds of the animation: phase 2 at
    // speed 3 shifts t by 6.
    const float t = (mTime + mPhase) * mSpeed;
    const float rotation = mNode->getWorldRotation();
    // The rotation turns about the unrotated grid's top right corner, not the node's own position.
    const ZK::Vector2 pivot(world.x + width, world.y);
    // Scaling by height keeps the shape alike at all sizes: a grid 100 high has a wave length of
    // 40 and an amplitude of 5.
    const float waveLength = 0.4f * height;
    const float amplitude = 0.05f * height;
    ZK::VertexBuffer* vertices = mNode->getRenderData()->vertexBuffer;
    unsigned index = 0;
    for (unsigned row = 0; row < rows; ++row) {
        for (unsigned column = 0; column < columns; ++column) {
            for (int j = 0; j < 4; ++j, ++index) {
                float* position = vertices->getPosition(index);
                const unsigned across = column + static_cast<unsigned>(MeshSceneNode::kCornerX[j]);
                const unsigned down = row + static_cast<unsigned>(MeshSceneNode::kCornerY[j]);
                const float u = static_cast<float>(across) / static_cast<float>(columns);
                const float v = static_cast<float>(down) / static_cast<float>(rows);
                // The weight falls from 1 at the left edge through 0.25 in the middle to 0 at the
                // right edge. All the waves below carry it, so the right edge only rotates.
                const float w = (1.0f - u) * (1.0f - u);
                // This is the x from the last update, or from the flat grid the first time. It has
                // to be saved before position[0] is written.
                const float previousX = position[0];

                const ZK::Vector2 base(world.x + static_cast<float>(across) * width / static_cast<float>(columns),
                                       world.y + static_cast<float>(down) * height / static_cast<float>(rows));
                ZK::Vector2 p = base;
                // The left edge takes the full rotation and the right edge less of it: with
                // stiffness 1 the factor there is 1 - 0.65 = 0.35.
                p.rotate((1.0f - 0.65f * mStiffness * u) * rotation, pivot.x, pivot.y);
                ZK::Vector2 d = p - world;
                d.normalize();
                const ZK::Vector2 n(-d.y, d.x);
                // The first wave runs along the line from the node to the point and is strongest
                // at the bottom; the second runs across that line and is strongest at the top. The
                // second sine sees p.x as moved by the first, so swapping the two lines changes
                // the shape.
                p -= d * (std::sin(p.x / waveLength - 5.0f * t) * w * v * amplitude);
                p += n * (std::sin(p.x / waveLength - 5.0f * t) * w * (1.0f - v) * amplitude);
                const float s = previousX / height - t;
                // Halving the sum of two sines keeps f within -1..1. At height 100 the next line
                // can therefore lift or lower the left edge by up to 12.5, and by about 19.5 at
                // most, where w is 0.625.
                const float f = std::sin(2.0f * t - previousX / height) * (std::sin(-2.0f * s) + std::sin(-s)) / 2.0f;
                p.y += w * f * 0.5f * height * (1.25f - w);

                // Only x and y are written; z keeps the 1 that the flat grid stored.
                position[0] = p.x;
                // With a fixed top edge the vertical shift is scaled by v: none in the top row,
                // half midway, all of it at the bottom. The x still moves.
                position[1] = mFixedTopEdge ? base.y + (p.y - base.y) * v : p.y;
            }
        }
    }
}

// ---- factory ----

MeshTransformer* createMeshTransformer(const std::string& name, MeshSceneNode* node, const AE::ISceneNode* markers)
{
    // Names must match exactly, including case. The caller owns the result.
    if (name == "Wind")
        return ZK_NEW WindMeshTransformer(node, markers);
    if (name == "Water")
        return ZK_NEW WaterMeshTransformer(node, markers);
    // The mesh node logs a null result and keeps its grid flat.
    return nullptr;
}
