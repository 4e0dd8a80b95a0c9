#pragma once
// Sprite nodes as a scene gives them, for the mesh nodes to replace: a
// sprite of a Lua table description, named and marked.
#include "animationeditor/markers/marker.h"
#include "animationeditor/spritescenenode.h"

#include <initializer_list>
#include <string>

namespace ZKTest {

// A sprite node of table `table` in the description `file` under `parent`
// at (x, y), with the markers named.
inline AE::SpriteSceneNode* addSpriteWithMarkers(AE::ISceneNode* parent, const char* file, const char* table,
                                                 const std::string& name,
                                                 std::initializer_list<const char*> markers, float x = 0.0f,
                                                 float y = 0.0f)
{
    auto* node = new AE::SpriteSceneNode(nullptr);
    node->loadSprite(file, table);
    node->setName(name);
    node->setPosition(ZK::Vector2(x, y));
    for (const char* marker : markers)
        node->addMarker(new AE::Marker(marker));
    parent->addChild(node, true);
    return node;
}

} // namespace ZKTest
