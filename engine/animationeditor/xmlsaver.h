#pragma once
#include <pugixml.hpp>

#include <memory>
#include <string>

namespace AE {

class ISceneNode;
class SpriteSceneNode;

// Turns one scene file of the animation editor into a tree of scene nodes.
// A loader serves one load: ISceneNode::loadScene makes one, runs load and
// drops it with its document.
//
// Object kinds: loadObject looks the object's "type" up in the kind table at
// the top of xmlsaver.cpp and runs that kind's create routine; a type the
// table does not name becomes a plain group node (createNode). A new kind
// adds one create routine (a member of this class, reading "Parameters" in
// the kind's order and ending with loadKeyFrames and the kind's second pass)
// and one row of the table; the attribute names it reads through Attributes
// join kAttributeNames in xmlsaver.cpp (a name missing there does not
// compile).
class SceneXmlLoader
{
public:
    // The attribute values of one element by name (see xmlsaver.cpp).
    struct AttributeName;
    class Attributes;
    // The attributes and child elements of one "Object" the loader reads.
    struct ObjectParts;

    // Reads and parses the document (through the file system, else as a
    // path on disk) and builds the tree; false, with no node made, when the
    // document cannot be read or parsed.
    bool load(const char* resourceName, ISceneNode** root);

    // One object with its subtree, attached under `parent`; null when the
    // object was left out.
    ISceneNode* loadObject(const pugi::xml_node& element, ISceneNode* parent);
    // The kinds' create routines.
    ISceneNode* createNode(const ObjectParts& object);
    ISceneNode* createSpriteNode(const ObjectParts& object);
    ISceneNode* createParticleNode(const ObjectParts& object);
    ISceneNode* createTextNode(const ObjectParts& object);
    ISceneNode* createCameraNode(const ObjectParts& object);
    ISceneNode* createSoundNode(const ObjectParts& object);
    // The base key-frame pass: a base record filled from one "Attributes".
    void readKeyFrame(const Attributes& attributes, ISceneNode* node, int frame);
    // The markers of a "markers" element (none when it is empty) into `node`.
    void loadMarkers(const pugi::xml_node& markers, ISceneNode* node);

    // The conversion rules for attribute values (missing: 0, false, "").
    static float readFloat(const pugi::xml_node& element, const char* name);
    static int readInt(const pugi::xml_node& element, const char* name);
    static unsigned readUInt(const pugi::xml_node& element, const char* name);
    static bool readBool(const pugi::xml_node& element, const char* name);
    static std::string readString(const pugi::xml_node& element, const char* name);

    // Objects nested deeper than this are left out (with their subtrees).
    static constexpr int kMaxDepth = 256;

protected:
    // The key frames of an object from its "frames" element: the loop flag,
    // then for each "frame" the base pass and the second pass
    // `secondPass(attributes, frame)`.
    template <class SecondPass>
    void loadKeyFrames(const pugi::xml_node& frames, ISceneNode* node, SecondPass&& secondPass);

    // The base values of "Parameters" that the kinds share (each kind takes
    // the ones it reads).
    struct CommonParameters
    {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        float angle = 0.0f;
        float scaleX = 0.0f, scaleY = 0.0f;
        float a = 0.0f, r = 0.0f, g = 0.0f, b = 0.0f;
        float pivotX = 0.0f, pivotY = 0.0f;
        bool enable = false;
        bool parallax = true;
        bool hasShear = false;
        float shear[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    };
    static CommonParameters readCommon(const Attributes& parameters);
    // Name, position, depth, rotation, scale and colour, in that order.
    static void applyPlacement(ISceneNode* node, const ObjectParts& object, const CommonParameters& c);

private:
    // The file's bytes while the document, parsed in place, points into them.
    std::unique_ptr<char[]> mBuffer;
    pugi::xml_document mDocument;
    int mDepth = 0;
};

} // namespace AE
