#pragma once
// The tests write their scene fixtures with the scene maker's writer.
#include "dialog_scene.h"
#include "scene_document.h"

#include <string>

namespace ZKTest {

using ZKScene::dialogLayoutLua;
using ZKScene::dialogPlaceName;
using ZKScene::DialogPart;
using ZKScene::DialogScene;
using ZKScene::dialogSceneXml;
using ZKScene::kDialogGroup;
using ZKScene::markerElement;
using ZKScene::MarkerPlay;
using ZKScene::SceneObject;
using ZKScene::SpriteTable;
using ZKScene::spriteDescriptionLua;
using ZKScene::spriteDescriptionXml;
using ZKScene::textureSpriteObject;
using ZKScene::visibleParameters;
using ZKScene::withAttribute;
using ZKScene::withoutAttribute;
using ZKScene::writeScene;
using ZKScene::XmlAttributes;

// A texture sprite of `texture` at (x, y) scaled by `scale`, its key the same.
inline SceneObject scaledTextureSprite(const std::string& name, const std::string& texture, float x, float y,
                                       float scale)
{
    SceneObject o = textureSpriteObject(name, texture, x, y);
    o.parameters = withAttribute(o.parameters, "scaleX", std::to_string(scale));
    o.parameters = withAttribute(o.parameters, "scaleY", std::to_string(scale));
    o.frames = {{0, o.parameters}};
    return o;
}

} // namespace ZKTest
