#pragma once
// The scenes of the level's end dialogs as the tests write them: every node
// the dialogs look up, on a plain panel, with the buttons at fixed places.
#include "support/dialog_fixture.h"

#include <string>
#include <vector>

namespace ZKTest {

inline SceneObject dialogNode(const std::string& name, std::vector<SceneObject> children = {})
{
    SceneObject o;
    o.type = "Node";
    o.name = name;
    o.parameters = visibleParameters();
    o.frames = {{0, o.parameters}};
    o.children = std::move(children);
    return o;
}

// A text without a font: the tests read what was set, not its pixels.
inline SceneObject dialogText(const std::string& name, float x = 0.0f, float y = 0.0f)
{
    SceneObject o;
    o.type = "Text";
    o.name = name;
    o.filename = "no_fnt";
    o.parameters = visibleParameters(x, y);
    o.frames = {{0, o.parameters}};
    return o;
}

inline SceneObject dialogSprite(const std::string& name, float x, float y, float scale)
{
    SceneObject o = textureSpriteObject(name, "cell", x, y);
    o.parameters = withAttribute(o.parameters, "scaleX", std::to_string(scale));
    o.parameters = withAttribute(o.parameters, "scaleY", std::to_string(scale));
    o.frames = {{0, o.parameters}};
    return o;
}

// The scene `base` with further parts (texts, nodes) over its panel, none
// placed by an anchor.
inline DialogScene withParts(DialogScene base, const std::vector<SceneObject>& parts)
{
    for (const SceneObject& part : parts)
        base.texts.push_back({part, "", ""});
    return base;
}

} // namespace ZKTest
