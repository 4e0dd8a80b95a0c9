#pragma once
// The "#camera" node an episode map cannot load without: added to a scene a
// test builds in memory, or written into a scene file by the scene writer.
#include "animationeditor/scenenode.h"
#include "support/scene_writer.h"

#include <string>

namespace ZKTest {

// Adds the map's camera to `scene`, which owns it.
inline AE::ISceneNode* addMapCamera(AE::ISceneNode* scene)
{
    auto* camera = new AE::ISceneNode;
    camera->setName("#camera");
    scene->addChild(camera, true);
    return camera;
}

// The map's camera as a scene file holds it: a movie camera at the origin,
// active from the first frame, with `markers` (the writer's marker elements).
inline SceneObject mapCameraObject(const std::string& markers = {})
{
    SceneObject camera;
    camera.type = "MovieCamera";
    camera.name = "#camera";
    camera.parameters = withAttribute(visibleParameters(0, 0), "ParallaxEnabled", "0");
    camera.frames = {{0, camera.parameters}};
    camera.activationFrames = {0};
    camera.markers = markers;
    return camera;
}

} // namespace ZKTest
