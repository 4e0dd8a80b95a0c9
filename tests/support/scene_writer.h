#pragma once
// The tests write their scene fixtures with the scene maker's writer.
#include "scene_document.h"

namespace ZKTest {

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

} // namespace ZKTest
