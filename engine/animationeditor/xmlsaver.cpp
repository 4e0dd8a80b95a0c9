#include "animationeditor/xmlsaver.h"

#include "animationeditor/frame_data.h"
#include "animationeditor/markers/mappers/marker_mapper_xml.h"
#include "animationeditor/particlescenenode.h"
#include "animationeditor/moviecamera.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/soundscenenode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "file_system.h"
#include "log_system.h"
#include "number_text.h"
#include "string_utils.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace AE {

namespace {

using CreateRoutine = ISceneNode* (SceneXmlLoader::*)(const pugi::xml_node&);

struct Kind
{
    const char* type;
    CreateRoutine create;
};

// The object kinds by the exact value of "type"; any other value (or none)
// makes a plain group node.
const Kind kKinds[] = {
    {"Sprite", &SceneXmlLoader::createSpriteNode},
    {"ParticleFX", &SceneXmlLoader::createParticleNode},
    {"Text", &SceneXmlLoader::createTextNode},
    {"MovieCamera", &SceneXmlLoader::createCameraNode},
    {"Sound", &SceneXmlLoader::createSoundNode},
};

CreateRoutine findKind(const char* type)
{
    for (const Kind& kind : kKinds)
        if (std::strcmp(kind.type, type) == 0)
            return kind.create;
    return &SceneXmlLoader::createNode;
}

// The first "Object" child, then every following sibling element.
pugi::xml_node firstChildObject(const pugi::xml_node& childs)
{
    return childs.child("Object");
}

pugi::xml_node nextElement(const pugi::xml_node& node)
{
    pugi::xml_node next = node.next_sibling();
    while (next && next.type() != pugi::node_element)
        next = next.next_sibling();
    return next;
}

void setShear(ISceneNode* node, bool present, const float (&values)[4])
{
    Matrix3 shear;
    if (present) {
        shear.m[0][0] = values[0];
        shear.m[0][1] = values[1];
        shear.m[1][0] = values[2];
        shear.m[1][1] = values[3];
    }
    node->setShear(shear);
}

Matrix3 readShearIfPresent(const pugi::xml_node& attributes)
{
    Matrix3 shear;
    if (attributes.attribute("shear00")) {
        shear.m[0][0] = SceneXmlLoader::readFloat(attributes, "shear00");
        shear.m[0][1] = SceneXmlLoader::readFloat(attributes, "shear01");
        shear.m[1][0] = SceneXmlLoader::readFloat(attributes, "shear10");
        shear.m[1][1] = SceneXmlLoader::readFloat(attributes, "shear11");
    }
    return shear;
}

ZK::Color readColor(const pugi::xml_node& attributes)
{
    return ZK::Color(SceneXmlLoader::readFloat(attributes, "R"), SceneXmlLoader::readFloat(attributes, "G"),
                     SceneXmlLoader::readFloat(attributes, "B"), SceneXmlLoader::readFloat(attributes, "A"));
}

// A key's base values but the shear: position, rotation and scale with their
// Bezier settings, colour, pivot and depth.
void readBaseValues(const pugi::xml_node& a, IFrameData& record)
{
    using L = SceneXmlLoader;
    record.mPosition.set(L::readFloat(a, "X"), L::readFloat(a, "Y"));
    record.mPositionTangent.set(L::readFloat(a, "bezierX"), L::readFloat(a, "bezierY"));
    record.mPositionCoeff.set(L::readFloat(a, "bezierCoeffX"), L::readFloat(a, "bezierCoeffY"));
    record.mPositionBezier = L::readBool(a, "bezierPosEnabled");
    record.mPosZ = L::readFloat(a, "Z");
    record.mPivot.set(L::readFloat(a, "PivotPointX"), L::readFloat(a, "PivotPointY"));
    record.mRotation = L::readFloat(a, "angle");
    record.mRotationTangent = L::readFloat(a, "bezierAngle");
    record.mRotationCoeff = L::readFloat(a, "bezierCoeffAngle");
    record.mRotationBezier = L::readBool(a, "bezierAngleEnabled");
    record.mScaleX = L::readFloat(a, "scaleX");
    record.mScaleY = L::readFloat(a, "scaleY");
    record.mScaleTangent.set(L::readFloat(a, "bezierScaleX"), L::readFloat(a, "bezierScaleY"));
    record.mScaleCoeff.set(L::readFloat(a, "bezierCoeffScaleX"), L::readFloat(a, "bezierCoeffScaleY"));
    record.mScaleBezier = L::readBool(a, "bezierScaleEnabled");
    record.mColor = readColor(a);
}

} // namespace

// ---- conversions ----

float SceneXmlLoader::readFloat(const pugi::xml_node& element, const char* name)
{
    const pugi::xml_attribute attribute = element.attribute(name);
    if (!attribute)
        return 0.0f;
    const float value = static_cast<float>(ZK::parseDouble(attribute.value()));
    // Infinities and NaN (spelt out, or a number beyond the float range) read as 0.
    return std::isfinite(value) ? value : 0.0f;
}

int SceneXmlLoader::readInt(const pugi::xml_node& element, const char* name)
{
    const pugi::xml_attribute attribute = element.attribute(name);
    return attribute ? ZK::parseInt32(attribute.value()) : 0;
}

unsigned SceneXmlLoader::readUInt(const pugi::xml_node& element, const char* name)
{
    const pugi::xml_attribute attribute = element.attribute(name);
    return attribute ? ZK::parseUInt32(attribute.value()) : 0u;
}

bool SceneXmlLoader::readBool(const pugi::xml_node& element, const char* name)
{
    const pugi::xml_attribute attribute = element.attribute(name);
    return attribute ? ZK::parseBoolText(attribute.value()) : false;
}

std::string SceneXmlLoader::readString(const pugi::xml_node& element, const char* name)
{
    return element.attribute(name).value();
}

// ---- the document ----

bool SceneXmlLoader::load(const char* resourceName, ISceneNode** root)
{
    if (resourceName == nullptr || root == nullptr)
        return false;
    pugi::xml_parse_result result;
    std::unique_ptr<ZK::File> file;
    if (ZK::FileSystem::hasInstance())
        file.reset(ZK::FileSystem::getInstance()->open(resourceName, "default"));
    if (file) {
        char* buffer = ZK::readWholeFile(file.get());
        const int size = file->getSize();
        file->close();
        if (buffer == nullptr)
            return false;
        result = mDocument.load_buffer(buffer, static_cast<size_t>(size), pugi::parse_default, pugi::encoding_auto);
        delete[] buffer;
    } else {
        result = mDocument.load_file(resourceName, pugi::parse_default, pugi::encoding_auto);
    }
    if (!result)
        return false;

    auto* scene = new ISceneNode;
    scene->setName(resourceName);
    scene->setFileName(resourceName);
    const pugi::xml_node sceneElement = mDocument.child("Scene");
    for (pugi::xml_node object = sceneElement.child("Object"); object; object = object.next_sibling("Object"))
        loadObject(object, scene);
    loadMarkers(sceneElement, scene);
    scene->update(0.0f);
    mDocument.reset();
    ISceneNode::addLoadedScene(scene);
    *root = scene;
    return true;
}

ISceneNode* SceneXmlLoader::loadObject(const pugi::xml_node& element, ISceneNode* parent)
{
    if (mDepth >= kMaxDepth) {
        ZK::logMessage("Scene objects nested too deep; the rest is left out", 1);
        return nullptr;
    }
    const CreateRoutine create = findKind(element.attribute("type").value());
    ISceneNode* node = (this->*create)(element);
    if (node == nullptr)
        return nullptr;
    if (parent != nullptr)
        parent->addChild(node, true);
    ++mDepth;
    for (pugi::xml_node child = firstChildObject(element.child("Childs")); child; child = nextElement(child))
        loadObject(child, node);
    --mDepth;
    loadMarkers(element, node);
    return node;
}

void SceneXmlLoader::loadMarkers(const pugi::xml_node& element, ISceneNode* node)
{
    const pugi::xml_node markers = element.child("markers");
    if (!markers || node == nullptr)
        return;
    MarkerMapperXml::read(markers, node);
}

// ---- key frames ----

void SceneXmlLoader::readKeyFrame(const pugi::xml_node& attributes, ISceneNode* node, int frame)
{
    IFrameData record;
    readBaseValues(attributes, record);
    record.mShear.m[0][0] = readFloat(attributes, "shear00");
    record.mShear.m[0][1] = readFloat(attributes, "shear01");
    record.mShear.m[1][0] = readFloat(attributes, "shear10");
    record.mShear.m[1][1] = readFloat(attributes, "shear11");
    node->setKeyFrameData(frame, &record);
}

template <class SecondPass>
void SceneXmlLoader::loadKeyFrames(const pugi::xml_node& element, ISceneNode* node, SecondPass&& secondPass)
{
    const pugi::xml_node frames = element.child("frames");
    node->setLooped(readBool(frames, "loop"), false);
    for (pugi::xml_node frame = frames.child("frame"); frame; frame = frame.next_sibling("frame")) {
        const int start = readInt(frame, "StartFrame");
        const pugi::xml_node attributes = frame.child("Attributes");
        readKeyFrame(attributes, node, start);
        secondPass(attributes, start);
    }
}

// ---- kinds ----

SceneXmlLoader::CommonParameters SceneXmlLoader::readCommon(const pugi::xml_node& p)
{
    CommonParameters c;
    c.x = readFloat(p, "X");
    c.y = readFloat(p, "Y");
    c.z = readFloat(p, "Z");
    c.angle = readFloat(p, "angle");
    c.scaleX = readFloat(p, "scaleX");
    c.scaleY = readFloat(p, "scaleY");
    c.a = readFloat(p, "A");
    c.r = readFloat(p, "R");
    c.g = readFloat(p, "G");
    c.b = readFloat(p, "B");
    c.pivotX = readFloat(p, "PivotPointX");
    c.pivotY = readFloat(p, "PivotPointY");
    c.enable = readBool(p, "Enable");
    c.parallax = p.attribute("ParallaxEnabled") ? readBool(p, "ParallaxEnabled") : true;
    c.hasShear = static_cast<bool>(p.attribute("shear00"));
    if (c.hasShear) {
        c.shear[0] = readFloat(p, "shear00");
        c.shear[1] = readFloat(p, "shear01");
        c.shear[2] = readFloat(p, "shear10");
        c.shear[3] = readFloat(p, "shear11");
    }
    return c;
}

void SceneXmlLoader::applyPlacement(ISceneNode* node, const pugi::xml_node& element, const CommonParameters& c)
{
    node->setName(readString(element, "name"));
    // Before the node has a parent these set the local position.
    node->setWorldPosX(c.x);
    node->setWorldPosY(c.y);
    node->setPosZ(c.z);
    node->setRotation(c.angle);
    node->setScaleX(c.scaleX);
    node->setScaleY(c.scaleY);
    node->setColor(c.r, c.g, c.b, c.a);
}

ISceneNode* SceneXmlLoader::createNode(const pugi::xml_node& element)
{
    const CommonParameters c = readCommon(element.child("Parameters"));
    auto* node = new ISceneNode;
    applyPlacement(node, element, c);
    node->setPivotPoint(c.pivotX, c.pivotY);
    node->setVisible(c.enable);
    setShear(node, c.hasShear, c.shear);
    node->setParallax(c.parallax);
    loadKeyFrames(element, node, [&](const pugi::xml_node& a, int frame) {
        node->addKeyFrame(frame, ZK::Vector2(readFloat(a, "X"), readFloat(a, "Y")), readFloat(a, "Z"),
                          readFloat(a, "angle"), readFloat(a, "scaleX"), readFloat(a, "scaleY"), readColor(a),
                          ZK::Vector2(readFloat(a, "PivotPointX"), readFloat(a, "PivotPointY")),
                          readShearIfPresent(a));
    });
    return node;
}

ISceneNode* SceneXmlLoader::createSpriteNode(const pugi::xml_node& element)
{
    const pugi::xml_node p = element.child("Parameters");
    const CommonParameters c = readCommon(p);
    const int blendMode = readInt(p, "BlendMode");
    const int stencilMode = readInt(p, "UseStencil");
    const bool distortion = readBool(p, "Distortion");
    const bool clipPresent = static_cast<bool>(p.attribute("clipEnabled"));
    bool clipEnabled = false;
    ZK::Rect clip;
    if (clipPresent) {
        clipEnabled = readBool(p, "clipEnabled");
        clip = ZK::Rect(readFloat(p, "clipRectL"), readFloat(p, "clipRectT"), readFloat(p, "clipRectR"),
                        readFloat(p, "clipRectB"));
    }
    const std::string file = readString(element, "filename");
    const std::string table = readString(element, "tablename");

    auto* node = new SpriteSceneNode;
    const bool texture = table == "default";
    if (texture)
        node->setTexture(file.c_str());
    else
        node->loadSprite(file.c_str(), table.c_str());
    if (!node->hasSprite()) {
        delete node;
        if (texture)
            ZK::logMessage(ZK::formatString("Failed to create sprite from %s", file.c_str()), 1);
        else
            ZK::logMessage(ZK::formatString("Failed to create sprite from %s %s", file.c_str(), table.c_str()), 1);
        return nullptr;
    }
    applyPlacement(node, element, c);
    node->setBlendMode(blendMode);
    node->setPivotPoint(c.pivotX, c.pivotY);
    node->setVisible(c.enable);
    setShear(node, c.hasShear, c.shear);
    node->setStencilMode(stencilMode);
    node->setDistortion(distortion);
    node->setParallax(c.parallax);
    node->setClipEnabled(clipEnabled);
    node->setClipRect(clip);
    node->setLooped(readBool(element.child("frames"), "loop"), false);
    if (!texture)
        node->loadFrames(node->getTableName().c_str(), 0, FrameRange{0, 0, 0.0f, 1});

    // Keys without clip values reuse the latest ones read.
    bool lastClipEnabled = clipEnabled;
    ZK::Rect lastClip = clip;
    loadKeyFrames(element, node, [&](const pugi::xml_node& a, int frame) {
        int frameIndex = readInt(a, "frameIndex");
        if (frameIndex >= node->getFrameIdsCount())
            frameIndex = 0;
        if (a.attribute("clipEnabled")) {
            lastClipEnabled = readBool(a, "clipEnabled");
            lastClip = ZK::Rect(readFloat(a, "clipRectL"), readFloat(a, "clipRectT"), readFloat(a, "clipRectR"),
                                readFloat(a, "clipRectB"));
        }
        const Matrix3 shear = readShearIfPresent(a);
        node->addKeyFrame(readFloat(a, "X"), readFloat(a, "Y"), readFloat(a, "Z"), readFloat(a, "angle"),
                          readFloat(a, "scaleX"), readFloat(a, "scaleY"), readColor(a), readInt(a, "BlendMode"),
                          ZK::Vector2(readFloat(a, "PivotPointX"), readFloat(a, "PivotPointY")), frameIndex,
                          ZK::Vector2(readFloat(a, "texX"), readFloat(a, "texY")), &shear,
                          readBool(a, "animFrameIndex"), lastClipEnabled, &lastClip, frame);
    });
    return node;
}

ISceneNode* SceneXmlLoader::createParticleNode(const pugi::xml_node& element)
{
    const pugi::xml_node p = element.child("Parameters");
    const CommonParameters c = readCommon(p);
    const float emitCoef = readFloat(p, "emitCoef");
    const bool stencil = readBool(p, "Stencil");
    const bool distortion = readBool(p, "Distortion");
    // One grey level for all four channels; opaque white without it.
    ZK::Color color = ZK::Color::fromValue(0xFFFFFFFFu);
    if (p.attribute("color"))
        color = ZK::Color(static_cast<unsigned char>(readInt(p, "color") & 0xFF));

    auto* node = new ParticleSceneNode;
    // A node without an effect stays in the scene.
    node->setParticleFX(readString(element, "filename"));
    node->setName(readString(element, "name"));
    node->setWorldPosX(c.x);
    node->setWorldPosY(c.y);
    node->setPosZ(c.z);
    node->setEmitCoef(emitCoef);
    node->setPivotPoint(0.0f, 0.0f);
    node->setVisible(c.enable);
    node->setStencil(stencil);
    node->setDistortion(distortion);
    node->setParallax(c.parallax);
    loadKeyFrames(element, node, [&](const pugi::xml_node& a, int frame) {
        node->addKeyFrame(readFloat(a, "X"), readFloat(a, "Y"), readFloat(a, "Z"), readFloat(a, "emitCoef"),
                          ZK::Vector2(readFloat(a, "PivotPointX"), readFloat(a, "PivotPointY")), readInt(a, "play"),
                          frame);
    });
    node->setColor(color);
    return node;
}

ISceneNode* SceneXmlLoader::createTextNode(const pugi::xml_node& element)
{
    const pugi::xml_node p = element.child("Parameters");
    const CommonParameters c = readCommon(p);
    auto* node = new TextSceneNode(readString(element, "filename"), std::u16string());
    applyPlacement(node, element, c);
    node->setPivotPoint(c.pivotX, c.pivotY);
    node->setVisible(c.enable);
    setShear(node, c.hasShear, c.shear);
    node->setParallax(c.parallax);
    // Scene files are UTF-8.
    node->setWideText(ZK::stringToWString(readString(p, "Text")));
    node->setWordWrap(readBool(p, "WordWrap"));
    node->setClipping(readBool(p, "Clipping"));
    node->setLocaleEnabled(readBool(p, "LocaleEnable"));
    node->setPixelPrecision(readBool(p, "PixelPrec"));
    node->setXCoeff(readFloat(p, "XCoeff"));
    node->setYCoeff(readFloat(p, "YCoeff"));
    node->setVAlign(static_cast<int>(readUInt(p, "VAlign")));
    node->setHAlign(static_cast<int>(readUInt(p, "HAlign")));
    node->setSize(ZK::Vector2(readFloat(p, "TextAreaX"), readFloat(p, "TextAreaY")));
    node->setClipLT(ZK::Vector2(readFloat(p, "ClipRect0"), readFloat(p, "ClipRect1")));
    node->setClipRB(ZK::Vector2(readFloat(p, "ClipRect2"), readFloat(p, "ClipRect3")));
    node->setMaxChar(readInt(p, "MaxChar"));
    node->setPreset(readString(p, "Preset"));
    node->setUsePreset(readBool(p, "UsePreset"));
    node->setStencil(readBool(p, "Stencil"));
    node->setDistortion(readBool(p, "Distortion"));

    // No base pass: one running text record, whose values a frame does not
    // overwrite stay those of the frame before.
    const pugi::xml_node frames = element.child("frames");
    node->setLooped(readBool(frames, "loop"), false);
    TextFrameData record;
    for (pugi::xml_node frame = frames.child("frame"); frame; frame = frame.next_sibling("frame")) {
        const int start = readInt(frame, "StartFrame");
        const pugi::xml_node a = frame.child("Attributes");
        readBaseValues(a, record);
        record.mXCoeff = readFloat(a, "XCoeff");
        record.mYCoeff = readFloat(a, "YCoeff");
        record.mVAlign = static_cast<int>(readUInt(a, "VAlign"));
        record.mHAlign = static_cast<int>(readUInt(a, "HAlign"));
        record.mMaxChar = readInt(a, "MaxChar");
        record.mTextArea.set(readFloat(a, "TextAreaX"), readFloat(a, "TextAreaY"));
        record.mClipLT.set(readFloat(a, "ClipRect0"), readFloat(a, "ClipRect1"));
        record.mClipRB.set(readFloat(a, "ClipRect2"), readFloat(a, "ClipRect3"));
        if (a.attribute("shear00"))
            record.mShear = readShearIfPresent(a);
        node->setKeyFrameData(start, &record);
    }
    return node;
}

ISceneNode* SceneXmlLoader::createCameraNode(const pugi::xml_node& element)
{
    const pugi::xml_node p = element.child("Parameters");
    const CommonParameters c = readCommon(p);
    // Without "ParallaxEnabled" a camera reads "parallaxEnable"; without both
    // its parallax is off.
    bool parallax = false;
    if (p.attribute("ParallaxEnabled"))
        parallax = readBool(p, "ParallaxEnabled");
    else
        parallax = readBool(p, "parallaxEnable");
    auto* camera = new MovieCamera;
    camera->setName(readString(element, "name"));
    camera->setWorldPosX(c.x);
    camera->setWorldPosY(c.y);
    camera->setPosZ(c.z);
    camera->setRotation(c.angle);
    camera->setPivotPoint(c.pivotX, readFloat(p, "PivotPoint.y"));
    camera->setVisible(c.enable);
    camera->setParallaxCoefficient(readFloat(p, "parallaxCoef"));
    camera->setScaleX(c.scaleX);
    camera->setScaleY(c.scaleY);
    camera->setParallax(parallax);
    loadKeyFrames(element, camera, [&](const pugi::xml_node& a, int frame) {
        camera->addKeyFrame(ZK::Vector2(readFloat(a, "X"), readFloat(a, "Y")), readFloat(a, "angle"),
                            ZK::Vector2(readFloat(a, "scaleX"), readFloat(a, "scaleY")), frame);
    });
    // Frames without a key are dropped by the camera.
    for (pugi::xml_node activation = element.child("Activationframes").child("Attribute"); activation;
         activation = activation.next_sibling("Attribute"))
        camera->addActivationFrame(readInt(activation, "startFrame"));
    return camera;
}

ISceneNode* SceneXmlLoader::createSoundNode(const pugi::xml_node& element)
{
    const pugi::xml_node p = element.child("Parameters");
    const CommonParameters c = readCommon(p);
    auto* sound = new SoundSceneNode;
    sound->setWorldPosX(0.0f);
    sound->setWorldPosY(0.0f);
    sound->setName(readString(element, "name"));
    sound->setSound(readString(element, "filename"), readInt(p, "SoundGroup"));
    sound->setVolume(readFloat(p, "Volume"));
    sound->setPlay(readBool(p, "Playing"));
    sound->setVisible(c.enable);
    sound->setLooped(readBool(element.child("frames"), "loop"), false);
    sound->setWorldPosX(c.x);
    sound->setWorldPosY(c.y);
    sound->setPosZ(c.z);
    // Sound objects spell the rotation "Angle" and the pivot's y "PivotPoint.y".
    sound->setRotation(readFloat(p, "Angle"));
    sound->setPivotPoint(c.pivotX, readFloat(p, "PivotPoint.y"));
    sound->setVisible(c.enable);
    sound->setFading(readBool(p, "fading"));
    sound->setPriority(readInt(p, "priority"));
    sound->setParallax(c.parallax);
    loadKeyFrames(element, sound, [&](const pugi::xml_node& a, int frame) {
        sound->addKeyFrame(readInt(a, "playSound"), readFloat(a, "Volume"), frame);
    });
    sound->setColor(c.r, c.g, c.b, c.a);
    return sound;
}

// ---- entry ----

ISceneNode* ISceneNode::loadScene(const char* resourceName)
{
    ISceneNode* root = nullptr;
    {
        SceneXmlLoader loader;
        if (!loader.load(resourceName, &root))
            return nullptr;
    }
    notifySceneLoaded(root);
    return root;
}

} // namespace AE
