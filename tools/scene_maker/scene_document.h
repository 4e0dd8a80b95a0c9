#pragma once
// Animation-editor scene documents written from code: the scene maker writes
// the game's scenes with it and the tests their fixtures.
#include <string>
#include <utility>
#include <vector>

namespace ZKScene {

using XmlAttributes = std::vector<std::pair<std::string, std::string>>;

// One object of an animation-editor scene file, as the editor writes it.
struct SceneObject
{
    std::string element = "Object";
    std::string type;
    std::string name;
    std::string filename;
    std::string tablename;
    // The attributes of "Parameters" (no element when empty and !withParameters).
    XmlAttributes parameters;
    bool withParameters = true;
    bool loop = false;
    struct Frame
    {
        int start = 0;
        XmlAttributes attributes;
    };
    std::vector<Frame> frames;
    std::vector<SceneObject> children;
    // The content of "markers" (no element when empty).
    std::string markers;
    // A camera's "Activationframes" (no element when empty).
    std::vector<int> activationFrames;
};

// The attributes a visible, opaque, unscaled object at (x, y) needs: the
// editor writes every one of them.
XmlAttributes visibleParameters(float x = 0.0f, float y = 0.0f);
// `base` with `name` set to `value` (added when missing).
XmlAttributes withAttribute(XmlAttributes base, const std::string& name, const std::string& value);
// `base` without `name`.
XmlAttributes withoutAttribute(XmlAttributes base, const std::string& name);

// A visible sprite object at (x, y) drawing the whole of a texture found by
// its name, with its parameters as the key at frame 0.
SceneObject textureSpriteObject(const std::string& name, const std::string& texture, float x, float y);

// A whole document: "Scene" with the objects and the scene's markers.
std::string writeScene(const std::vector<SceneObject>& objects, const std::string& sceneMarkers = "");

// A sprite description with one table: `image` drawn from `srcRect`
// ("l, t, r, b"), an "Animation" whose "Frames" have the given rectangles.
// Lua text and its XML twin (the "_sxml" file) of the same description.
struct SpriteTable
{
    std::string name;
    std::string image;
    float srcRect[4] = {0, 0, 0, 0};
    std::vector<std::vector<float>> frames;
};
std::string spriteDescriptionLua(const std::vector<SpriteTable>& tables);
std::string spriteDescriptionXml(const std::vector<SpriteTable>& tables);

} // namespace ZKScene
