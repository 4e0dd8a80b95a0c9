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

// A number as the editor writes it: locale-free, in its shortest form.
std::string sceneNumber(float v);
// An integer of the layout letters: "-10" is 10, "--10" is -10.
std::string layoutDash(int v);
// The parameters of a visible object at (x, y), depth z.
XmlAttributes placedAt(float x, float y, float z = 0.0f);
// `base` scaled by sx across and sy down.
XmlAttributes scaledBy(XmlAttributes base, float sx, float sy);
// `base` with the scale (both ways) and alpha of a key.
XmlAttributes scaledAndFaded(XmlAttributes base, float scale, float alpha);

// A node object holding `children`.
SceneObject nodeObject(const std::string& name, XmlAttributes parameters, std::vector<SceneObject> children = {});
// A sprite of a sprite table of the art maker ("<table>_sprites").
SceneObject tableSpriteObject(const std::string& name, const std::string& table, const std::string& sprite,
                              XmlAttributes parameters, std::vector<SceneObject> children = {});
// A text of `font` centred in a box of w x h whose top-left corner is at
// (x, y), depth 1. A localised text is a key of the strings; the game fills
// the others.
SceneObject boxedTextObject(const std::string& name, const std::string& font, const std::string& content, float x,
                            float y, float w, float h, bool localised, bool wrap = false);
// `text` (a text object) with its lines set from the left edge of its box, at
// rest and in each of its keys: a number beside its picture stays beside it,
// however long its words are.
SceneObject leftAligned(SceneObject text);

// A visible sprite object at (x, y) drawing the whole of a texture found by
// its name, with its parameters as the key at frame 0.
SceneObject textureSpriteObject(const std::string& name, const std::string& texture, float x, float y);

// A whole document: "Scene" with the objects and the scene's markers.
std::string writeScene(const std::vector<SceneObject>& objects, const std::string& sceneMarkers = "");

// The document `xml` (as `writeScene` gives it) with a comment after its
// declaration saying what the scene is and that the scene maker made it.
std::string commentedScene(const std::string& comment, const std::string& xml);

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
