#pragma once
// The tests write their scene fixtures with the scene maker's writer.
#include "dialog_scene.h"
#include "scene_document.h"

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

} // namespace ZKTest
