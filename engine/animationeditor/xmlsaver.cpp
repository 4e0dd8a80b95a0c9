/*
 * Builds a scene node tree from an XML scene file. SceneXmlLoader::load parses the document, makes
 * a root node and hands each top-level "Object" to loadObject, which picks a create routine by the
 * "type" attribute, attaches the new node to its parent and recurses into the children. The create
 * routines gather an element's attributes in one pass into a table indexed by known names, set the
 * node up from "Parameters" and then add its key frames. Attribute values stay pointers into the
 * parsed document, so the document and its buffer are dropped only once the whole tree is built.
 * ISceneNode::loadScene wraps this and announces the finished root.
 */
#include "animationeditor/xmlsaver.h"

#include "animationeditor/color_bytes.h"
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

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string_view>

namespace AE {

namespace {

// Every attribute name the loader reads from "Parameters" and "Attributes".
constexpr std::string_view kAttributeNames[] = {
    "X", "Y", "Z", "angle", "scaleX", "scaleY", "A", "R", "G", "B", "PivotPointX", "PivotPointY", "Enable",
    "ParallaxEnabled", "shear00", "shear01", "shear10", "shear11", "bezierX", "bezierY", "bezierCoeffX",
    "bezierCoeffY", "bezierPosEnabled", "bezierAngle", "bezierCoeffAngle", "bezierAngleEnabled", "bezierScaleX",
    "bezierScaleY", "bezierCoeffScaleX", "bezierCoeffScaleY", "bezierScaleEnabled", "BlendMode", "UseStencil",
    "Distortion", "clipEnabled", "clipRectL", "clipRectT", "clipRectR", "clipRectB", "frameIndex", "texX", "texY",
    "animFrameIndex", "emitCoef", "Stencil", "color", "play", "Text", "WordWrap", "Clipping", "LocaleEnable",
    "PixelPrec", "XCoeff", "YCoeff", "VAlign", "HAlign", "TextAreaX", "TextAreaY", "ClipRect0", "ClipRect1",
    "ClipRect2", "ClipRect3", "MaxChar", "Preset", "UsePreset", "parallaxEnable", "PivotPoint.y", "parallaxCoef",
    "SoundGroup", "Volume", "Playing", "Angle", "fading", "priority", "playSound",
};
// Must stay below kNameSlots, or a probe for an unknown name would find no free slot to stop at,
// and must not exceed 255, because Attributes keeps 1-based places in a uint8_t.
constexpr size_t kAttributeCount = std::size(kAttributeNames);

// 32-bit FNV-1a: xor in the byte, then multiply, with unsigned wrap-around.
constexpr uint32_t kHashStart = 2166136261u;
// The cast to unsigned char gives bytes from 0x80 up the same hash whether char is signed or not.
constexpr uint32_t hashStep(uint32_t hash, char c) { return (hash ^ static_cast<unsigned char>(c)) * 16777619u; }

// Shares hashStep with attributeIndex; the two must hash alike, or names placed here at compile
// time would not be found at run time.
constexpr uint32_t nameHash(std::string_view name)
{
    uint32_t hash = kHashStart;
    for (char c : name)
        hash = hashStep(hash, c);
    return hash;
}

// The names by hash, open addressing; -1 marks a free slot.
constexpr size_t kNameSlots = 256;
// The full hash is kept beside each index so that a probe can reject a different name sharing the
// slot without comparing characters.
struct NameSlots
{
    int16_t index[kNameSlots];
    uint32_t hash[kNameSlots];
};

constexpr NameSlots buildNameSlots()
{
    NameSlots slots{};
    // Zero cannot mark a free slot, since it is the valid index of "X".
    for (int16_t& i : slots.index)
        i = -1;
    for (size_t n = 0; n < kAttributeCount; ++n) {
        const uint32_t hash = nameHash(kAttributeNames[n]);
        // The mask acts as a modulo because kNameSlots is a power of two: a hash ending in 0x34
        // starts at slot 52.
        size_t slot = hash & (kNameSlots - 1);
        // Linear probing: a taken slot passes the name on to the next one, and slot 255 wraps to
        // 0. attributeIndex must step in the same way.
        while (slots.index[slot] >= 0)
            slot = (slot + 1) & (kNameSlots - 1);
        slots.index[slot] = static_cast<int16_t>(n);
        slots.hash[slot] = hash;
    }
    return slots;
}
constexpr NameSlots kNameSlotTable = buildNameSlots();

// Whether the zero-terminated `name` is `known`, compared here rather than
// through a library call: the names are a few characters long.
bool sameName(std::string_view known, const char* name)
{
    // A shorter name differs from `known` at its terminator, so nothing past it is read.
    for (size_t i = 0; i < known.size(); ++i)
        if (name[i] != known[i])
            return false;
    // Rejects a longer name that merely starts with `known`, such as "XCoeff" against "X".
    return name[known.size()] == '\0';
}

// The place of an attribute name in kAttributeNames, or -1: one pass over
// the name for its hash and length, then the name compared where both match.
int attributeIndex(const char* name)
{
    uint32_t hash = kHashStart;
    size_t length = 0;
    for (const char* p = name; *p != '\0'; ++p, ++length)
        hash = hashStep(hash, *p);
    size_t slot = hash & (kNameSlots - 1);
    for (;;) {
        const int index = kNameSlotTable.index[slot];
        // A free slot ends the search: had the name been in the table, buildNameSlots would have
        // put it here or earlier on this path.
        if (index < 0)
            return -1;
        const std::string_view known = kAttributeNames[index];
        // The cheap tests come first, and the character comparison settles the case of two names
        // with equal hash and length.
        if (kNameSlotTable.hash[slot] == hash && known.size() == length && sameName(known, name))
            return index;
        slot = (slot + 1) & (kNameSlots - 1);
    }
}

// Elements of one file mostly list the same attributes in the same order:
// the name found at each place of the element read last on this thread is
// tried first, and a name that matches it needs no hashing.
constexpr size_t kHintedPlaces = 64;
// Starts as all zeroes, which is a usable guess ("X") and not an empty mark. A wrong guess costs
// one failed comparison.
thread_local int16_t tNameAtPlace[kHintedPlaces] = {};

// attributeIndex for the attribute at `place` in its element.
int attributeIndexAt(const char* name, size_t place)
{
    // Attributes from the 65th on are hashed every time.
    if (place >= kHintedPlaces)
        return attributeIndex(name);
    const int hinted = tNameAtPlace[place];
    // The hint is confirmed against the whole name, so one left by a different kind of element
    // cannot give a wrong index.
    if (hinted >= 0 && sameName(kAttributeNames[static_cast<size_t>(hinted)], name))
        return hinted;
    const int index = attributeIndex(name);
    // An unknown name stores -1, which turns the hint off for this place until a known name is
    // found here again.
    tNameAtPlace[place] = static_cast<int16_t>(index);
    return index;
}

// The value strtod gives for a plain decimal ("-12.5", ".25", "3"), computed
// directly: up to 15 digits, at most 22 of them after the point, make a whole
// number and a power of ten that doubles hold exactly, and one division rounds
// as strtod does. Everything else (blanks, exponents, hexadecimal, words, long
// numbers) is read by ZK::parseDouble.
double readNumber(const char* text)
{
    // 1e22 is the largest power of ten a double holds exactly, hence the limit of 22 decimals
    // below.
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    uint64_t whole = 0;
    int digits = 0;
    int decimals = 0;
    // A very long run of digits may wrap `whole`, but the digit count then exceeds 15 and the
    // result is thrown away.
    for (; *p >= '0' && *p <= '9'; ++p, ++digits)
        whole = whole * 10 + static_cast<uint64_t>(*p - '0');
    if (*p == '.') {
        for (++p; *p >= '0' && *p <= '9'; ++p, ++digits, ++decimals)
            whole = whole * 10 + static_cast<uint64_t>(*p - '0');
    }
    // Setting bit 0x20 folds capitals to small letters, so a letter right after the digits, as in
    // "1E5" or "0x10", sends the text to parseDouble. Any other trailing character just ends the
    // number.
    const char next = static_cast<char>(*p | 0x20);
    if (digits == 0 || digits > 15 || decimals > 22 || (next >= 'a' && next <= 'z'))
        return ZK::parseDouble(text);
    // "-12.5" arrives here as whole 125 with one decimal: 125 / 10 gives 12.5, and the sign is put
    // on last. Fifteen digits stay below 2^53, so the cast is exact.
    double value = static_cast<double>(whole);
    if (decimals > 0)
        value /= kPowersOfTen[decimals];
    // Negating the double rather than the integer lets "-0" keep its sign.
    return negative ? -value : value;
}

float toFloat(const char* text)
{
    const float value = static_cast<float>(readNumber(text));
    // Infinities and NaN (spelt out, or a number beyond the float range) read as 0.
    return std::isfinite(value) ? value : 0.0f;
}

} // namespace

// An attribute name the loader reads, checked against the table when the
// loader is compiled.
struct SceneXmlLoader::AttributeName
{
    // Not explicit, so a call such as has("shear00") takes a plain literal and carries only an
    // index at run time.
    consteval AttributeName(const char* text) : index(find(text)) {}
    static consteval size_t find(std::string_view text)
    {
        for (size_t i = 0; i < kAttributeCount; ++i)
            if (kAttributeNames[i] == text)
                return i;
        // A throw cannot be evaluated at compile time, so reaching it stops the build. A new name
        // used in the loader must first be added to kAttributeNames.
        throw "an attribute name missing from kAttributeNames";
    }
    size_t index;
};

// The attribute values of one element, found in one pass over its attributes:
// each name takes its first attribute, as pugixml's own look-up does. A number
// is converted once however often it is read. The conversions are those of
// readFloat, readInt, readUInt, readBool and readString.
class SceneXmlLoader::Attributes
{
public:
    // Keeps pointers to the values, not copies, so the parsed document must outlive this object.
    explicit Attributes(const pugi::xml_node& element)
    {
        size_t place = 0;
        for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute(), ++place) {
            const int index = attributeIndexAt(a.name(), place);
            // Unknown names are passed over, and a repeated name finds its entry already set. Each
            // known name therefore takes at most one place, and mCount cannot exceed
            // kAttributeCount.
            if (index >= 0 && mEntry[index] == 0) {
                mValues[mCount] = a.value();
                // Stores the place plus one: the first value, at place 0, is recorded as 1, which
                // leaves 0 to mean absent.
                mEntry[index] = static_cast<uint8_t>(++mCount);
            }
        }
    }

    // Tells an absent attribute from one whose value is 0 or false, which the read methods cannot
    // do.
    bool has(AttributeName name) const { return mEntry[name.index] != 0; }
    float readFloat(AttributeName name) const
    {
        const unsigned entry = mEntry[name.index];
        if (entry == 0)
            return 0.0f;
        const unsigned i = entry - 1;
        // One bit for each stored value: place 70 is bit 6 of the second word.
        const uint64_t bit = uint64_t{1} << (i % 64);
        if ((mConverted[i / 64] & bit) == 0) {
            mFloats[i] = toFloat(mValues[i]);
            mConverted[i / 64] |= bit;
        }
        return mFloats[i];
    }
    // Integers and booleans are parsed on every call; the cache holds floats only.
    int readInt(AttributeName name) const
    {
        const char* v = value(name);
        return v != nullptr ? ZK::parseInt32(v) : 0;
    }
    unsigned readUInt(AttributeName name) const
    {
        const char* v = value(name);
        return v != nullptr ? ZK::parseUInt32(v) : 0u;
    }
    bool readBool(AttributeName name) const
    {
        const char* v = value(name);
        return v != nullptr && ZK::parseBoolText(v);
    }
    std::string readString(AttributeName name) const
    {
        const char* v = value(name);
        return v != nullptr ? std::string(v) : std::string();
    }

private:
    const char* value(AttributeName name) const
    {
        const unsigned entry = mEntry[name.index];
        return entry != 0 ? mValues[entry - 1] : nullptr;
    }

    // For each known name, 1 + its place in mValues; 0 when absent. Only
    // this small table is cleared for each element.
    uint8_t mEntry[kAttributeCount] = {};
    unsigned mCount = 0;
    // Mutable because the const readFloat fills the cache. One object must therefore not be read
    // from two threads at once.
    mutable uint64_t mConverted[(kAttributeCount + 63) / 64] = {};
    // Left uninitialised, like mFloats, to keep construction cheap. A value is meaningful only
    // through a non-zero mEntry, and a float only once its mConverted bit is set.
    const char* mValues[kAttributeCount];
    mutable float mFloats[kAttributeCount];
};

// The parts of an "Object" element, found in one pass over its attributes
// and one over its children; each name takes its first match, as pugixml's
// own look-ups do, and a missing attribute reads "".
struct SceneXmlLoader::ObjectParts
{
    explicit ObjectParts(const pugi::xml_node& object)
    {
        for (pugi::xml_attribute a = object.first_attribute(); a; a = a.next_attribute()) {
            const char* n = a.name();
            const char** slot = nullptr;
            if (sameName("type", n))
                slot = &type;
            else if (sameName("name", n))
                slot = &name;
            else if (sameName("filename", n))
                slot = &filename;
            else if (sameName("tablename", n))
                slot = &tablename;
            // pugixml gives "" and not null for an empty value, so an empty first attribute still
            // counts and a later duplicate does not replace it.
            if (slot != nullptr && !*slot)
                *slot = a.value();
        }
        for (pugi::xml_node c = object.first_child(); c; c = c.next_sibling()) {
            const char* n = c.name();
            pugi::xml_node* slot = nullptr;
            // The five names start with different letters, so one comparison at most is needed for
            // each child. Text and comment nodes have an empty name and fall to the default.
            switch (n[0]) {
            case 'P':
                slot = sameName("Parameters", n) ? &parameters : nullptr;
                break;
            case 'f':
                slot = sameName("frames", n) ? &frames : nullptr;
                break;
            case 'C':
                slot = sameName("Childs", n) ? &childs : nullptr;
                break;
            case 'm':
                slot = sameName("markers", n) ? &markers : nullptr;
                break;
            case 'A':
                slot = sameName("Activationframes", n) ? &activationFrames : nullptr;
                break;
            default:
                break;
            }
            if (slot != nullptr && !*slot)
                *slot = c;
        }
    }

    const char* text(const char* value) const { return value != nullptr ? value : ""; }

    // These point into the parsed document, as do the node handles below, so the object is good
    // only while the document lives.
    const char* type = nullptr;
    const char* name = nullptr;
    const char* filename = nullptr;
    const char* tablename = nullptr;
    pugi::xml_node parameters;
    pugi::xml_node frames;
    pugi::xml_node childs;
    pugi::xml_node markers;
    pugi::xml_node activationFrames;
};

namespace {

using CreateRoutine = ISceneNode* (SceneXmlLoader::*)(const SceneXmlLoader::ObjectParts&);

// Ties a "type" value to the member routine that builds that kind of node.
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

// The match is exact, including case: "sprite" does not select the "Sprite" routine.
CreateRoutine findKind(const char* type)
{
    for (const Kind& kind : kKinds)
        if (sameName(kind.type, type))
            return kind.create;
    // An unrecognised type still gives a node, so the children under it keep their place in the
    // tree.
    return &SceneXmlLoader::createNode;
}

// The first "Object" child, then every following sibling element.
pugi::xml_node firstChildObject(const pugi::xml_node& childs)
{
    return childs.child("Object");
}

pugi::xml_node nextElement(const pugi::xml_node& node)
{
    // Skips text and comments but accepts any element name, unlike the top-level loop in load(),
    // which follows only "Object" siblings.
    pugi::xml_node next = node.next_sibling();
    while (next && next.type() != pugi::node_element)
        next = next.next_sibling();
    return next;
}

void setShear(ISceneNode* node, bool present, const float (&values)[4])
{
    // Without values the node still gets a freshly built Matrix3. With them only the upper-left
    // 2x2 cells change.
    Matrix3 shear;
    if (present) {
        shear.m[0][0] = values[0];
        shear.m[0][1] = values[1];
        shear.m[1][0] = values[2];
        shear.m[1][1] = values[3];
    }
    node->setShear(shear);
}

using Attributes = SceneXmlLoader::Attributes;

Matrix3 readShearIfPresent(const Attributes& a)
{
    Matrix3 shear;
    // "shear00" stands for the whole group: when it is present, any of the other three that is
    // missing reads as 0.
    if (a.has("shear00")) {
        shear.m[0][0] = a.readFloat("shear00");
        shear.m[0][1] = a.readFloat("shear01");
        shear.m[1][0] = a.readFloat("shear10");
        shear.m[1][1] = a.readFloat("shear11");
    }
    return shear;
}

ZK::Color readColor(const Attributes& a)
{
    return colorFromFloats(a.readFloat("R"), a.readFloat("G"), a.readFloat("B"), a.readFloat("A"));
}

// A key's base values but the shear: position, rotation and scale with their
// Bezier settings, colour, pivot and depth.
void readBaseValues(const Attributes& a, IFrameData& record)
{
    // Each field here is overwritten on every call, with 0 or false for a missing attribute. Shear
    // is left out so that a caller reusing a record, as createTextNode does, can decide whether to
    // keep the earlier one.
    record.mPosition.set(a.readFloat("X"), a.readFloat("Y"));
    record.mPositionTangent.set(a.readFloat("bezierX"), a.readFloat("bezierY"));
    record.mPositionCoeff.set(a.readFloat("bezierCoeffX"), a.readFloat("bezierCoeffY"));
    record.mPositionBezier = a.readBool("bezierPosEnabled");
    record.mPosZ = a.readFloat("Z");
    record.mPivot.set(a.readFloat("PivotPointX"), a.readFloat("PivotPointY"));
    record.mRotation = a.readFloat("angle");
    record.mRotationTangent = a.readFloat("bezierAngle");
    record.mRotationCoeff = a.readFloat("bezierCoeffAngle");
    record.mRotationBezier = a.readBool("bezierAngleEnabled");
    record.mScaleX = a.readFloat("scaleX");
    record.mScaleY = a.readFloat("scaleY");
    record.mScaleTangent.set(a.readFloat("bezierScaleX"), a.readFloat("bezierScaleY"));
    record.mScaleCoeff.set(a.readFloat("bezierCoeffScaleX"), a.readFloat("bezierCoeffScaleY"));
    record.mScaleBezier = a.readBool("bezierScaleEnabled");
    record.mColor = readColor(a);
}

// The number of "frame" elements under `frames`.
size_t countFrames(const pugi::xml_node& frames)
{
    size_t count = 0;
    for (pugi::xml_node frame = frames.child("frame"); frame; frame = frame.next_sibling("frame"))
        ++count;
    return count;
}

} // namespace

// ---- conversions ----

float SceneXmlLoader::readFloat(const pugi::xml_node& element, const char* name)
{
    const pugi::xml_attribute attribute = element.attribute(name);
    if (!attribute)
        return 0.0f;
    return toFloat(attribute.value());
}

int SceneXmlLoader::readInt(const pugi::xml_node& element, const char* name)
{
    // The lookups by element search the attributes on each call, which suits elements read for a
    // single value such as "loop" or "StartFrame". Long elements go through Attributes.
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
    // A missing attribute is an empty pugixml handle whose value() is "", so no check is needed.
    return element.attribute(name).value();
}

// ---- the document ----

bool SceneXmlLoader::load(const char* resourceName, ISceneNode** root)
{
    if (resourceName == nullptr || root == nullptr)
        return false;
    pugi::xml_parse_result result;
    std::unique_ptr<ZK::File> file;
    // The engine's file system is tried first. Without an instance, or when it cannot open the
    // name, pugixml loads the name as a path itself.
    if (ZK::FileSystem::hasInstance())
        file.reset(ZK::FileSystem::getInstance()->open(resourceName, "default"));
    if (file) {
        char* buffer = ZK::readWholeFile(file.get());
        const int size = file->getSize();
        file->close();
        if (buffer == nullptr)
            return false;
        // Parsed in place: the document points into the buffer, which lives
        // until the document is dropped below.
        mBuffer.reset(buffer);
        result = mDocument.load_buffer_inplace(buffer, static_cast<size_t>(size), pugi::parse_default,
                                               pugi::encoding_auto);
    } else {
        result = mDocument.load_file(resourceName, pugi::parse_default, pugi::encoding_auto);
    }
    // No node has been created yet, so a failure leaves *root untouched and has no tree to take
    // down.
    if (!result)
        return false;

    auto* scene = new ISceneNode;
    scene->setName(resourceName);
    scene->setFileName(resourceName);
    // A document without a "Scene" element gives an empty handle: the loop below runs zero times
    // and the load still succeeds with a root that has no objects.
    const pugi::xml_node sceneElement = mDocument.child("Scene");
    // The result of loadObject is not checked: an object that cannot be built is left out with its
    // children, and loading goes on with the next one.
    for (pugi::xml_node object = sceneElement.child("Object"); object; object = object.next_sibling("Object"))
        loadObject(object, scene);
    loadMarkers(sceneElement.child("markers"), scene);
    // Runs with zero elapsed time, after all objects and markers are in place.
    scene->update(0.0f);
    // The document goes before the buffer, because its strings point into it.
    mDocument.reset();
    mBuffer.reset();
    ISceneNode::addLoadedScene(scene);
    *root = scene;
    return true;
}

ISceneNode* SceneXmlLoader::loadObject(const pugi::xml_node& element, ISceneNode* parent)
{
    // Bounds the recursion, and with it the stack a deeply nested file can use. Siblings of an
    // object that is too deep are refused one by one in the same way.
    if (mDepth >= kMaxDepth) {
        ZK::logMessage("Scene objects nested too deep; the rest is left out", 1);
        return nullptr;
    }
    const ObjectParts object(element);
    const CreateRoutine create = findKind(object.text(object.type));
    ISceneNode* node = (this->*create)(object);
    // Happens for a sprite whose image cannot be made. Returning here drops the whole subtree,
    // since the children would have no parent.
    if (node == nullptr)
        return nullptr;
    // Attached only after the create routine has finished, because the placement calls rely on the
    // node having no parent yet.
    if (parent != nullptr)
        parent->addChild(node, true);
    // Counts nesting, not objects: siblings share a level. The early returns all come before this
    // line, so every increment is matched by the decrement below.
    ++mDepth;
    for (pugi::xml_node child = firstChildObject(object.childs); child; child = nextElement(child))
        loadObject(child, node);
    --mDepth;
    loadMarkers(object.markers, node);
    return node;
}

void SceneXmlLoader::loadMarkers(const pugi::xml_node& markers, ISceneNode* node)
{
    // An object without a "markers" child passes an empty handle and ends here.
    if (!markers || node == nullptr)
        return;
    MarkerMapperXml::read(markers, node);
}

// ---- key frames ----

void SceneXmlLoader::readKeyFrame(const Attributes& attributes, ISceneNode* node, int frame)
{
    // A new record for each key, so nothing carries over from the frame before.
    IFrameData record;
    readBaseValues(attributes, record);
    record.mShear.m[0][0] = attributes.readFloat("shear00");
    record.mShear.m[0][1] = attributes.readFloat("shear01");
    record.mShear.m[1][0] = attributes.readFloat("shear10");
    record.mShear.m[1][1] = attributes.readFloat("shear11");
    node->setKeyFrameData(frame, &record);
}

template <class SecondPass>
void SceneXmlLoader::loadKeyFrames(const pugi::xml_node& frames, ISceneNode* node, SecondPass&& secondPass)
{
    // Each key is written in two passes at the same frame number: the base values through
    // readKeyFrame, then the kind's own values through `secondPass`. Swapping them would let the
    // base values be written last.
    node->setLooped(readBool(frames, "loop"), false);
    // The frames are counted in a walk of their own so that room for the keys is reserved before
    // the first is added.
    node->getAnimation()->reserveKeyFrames(countFrames(frames));
    for (pugi::xml_node frame = frames.child("frame"); frame; frame = frame.next_sibling("frame")) {
        // The frame number sits on the "frame" element itself, while the values sit on its
        // "Attributes" child. A frame without that child yields a key whose values all read as 0
        // or false.
        const int start = readInt(frame, "StartFrame");
        // Shared by both passes, so a float they both need, such as "X", is converted once.
        const Attributes attributes(frame.child("Attributes"));
        readKeyFrame(attributes, node, start);
        secondPass(attributes, start);
    }
}

// ---- kinds ----

SceneXmlLoader::CommonParameters SceneXmlLoader::readCommon(const Attributes& p)
{
    CommonParameters c;
    // A missing number reads as 0, and that includes the scale: a file has to spell out "scaleX"
    // and "scaleY" for the node to have any size.
    c.x = p.readFloat("X");
    c.y = p.readFloat("Y");
    c.z = p.readFloat("Z");
    c.angle = p.readFloat("angle");
    c.scaleX = p.readFloat("scaleX");
    c.scaleY = p.readFloat("scaleY");
    c.a = p.readFloat("A");
    c.r = p.readFloat("R");
    c.g = p.readFloat("G");
    c.b = p.readFloat("B");
    c.pivotX = p.readFloat("PivotPointX");
    c.pivotY = p.readFloat("PivotPointY");
    c.enable = p.readBool("Enable");
    // Parallax is on when the attribute is missing, unlike "Enable", which then reads as off.
    c.parallax = p.has("ParallaxEnabled") ? p.readBool("ParallaxEnabled") : true;
    c.hasShear = p.has("shear00");
    if (c.hasShear) {
        c.shear[0] = p.readFloat("shear00");
        c.shear[1] = p.readFloat("shear01");
        c.shear[2] = p.readFloat("shear10");
        c.shear[3] = p.readFloat("shear11");
    }
    return c;
}

// Shared by the group, sprite and text nodes. Particle, camera and sound nodes set their placement
// one by one, because they take fewer values or spell some of them differently.
void SceneXmlLoader::applyPlacement(ISceneNode* node, const ObjectParts& object, const CommonParameters& c)
{
    node->setName(object.text(object.name));
    // Before the node has a parent these set the local position.
    node->setWorldPosX(c.x);
    node->setWorldPosY(c.y);
    node->setPosZ(c.z);
    node->setRotation(c.angle);
    node->setScaleX(c.scaleX);
    node->setScaleY(c.scaleY);
    node->setColor(c.r, c.g, c.b, c.a);
}

ISceneNode* SceneXmlLoader::createNode(const ObjectParts& object)
{
    const CommonParameters c = readCommon(Attributes(object.parameters));
    auto* node = new ISceneNode;
    applyPlacement(node, object, c);
    node->setPivotPoint(c.pivotX, c.pivotY);
    node->setVisible(c.enable);
    setShear(node, c.hasShear, c.shear);
    node->setParallax(c.parallax);
    // The second pass adds the same frame again through addKeyFrame, this time with the shear
    // taken only when the file gives one.
    loadKeyFrames(object.frames, node, [&](const Attributes& a, int frame) {
        node->addKeyFrame(frame, ZK::Vector2(a.readFloat("X"), a.readFloat("Y")), a.readFloat("Z"),
                          a.readFloat("angle"), a.readFloat("scaleX"), a.readFloat("scaleY"), readColor(a),
                          ZK::Vector2(a.readFloat("PivotPointX"), a.readFloat("PivotPointY")), readShearIfPresent(a));
    });
    return node;
}

ISceneNode* SceneXmlLoader::createSpriteNode(const ObjectParts& object)
{
    const Attributes p(object.parameters);
    const CommonParameters c = readCommon(p);
    const int blendMode = p.readInt("BlendMode");
    const int stencilMode = p.readInt("UseStencil");
    const bool distortion = p.readBool("Distortion");
    // The presence of "clipEnabled" decides for the whole group: without it the four rectangle
    // values are not read, and clipping stays off.
    const bool clipPresent = p.has("clipEnabled");
    bool clipEnabled = false;
    ZK::Rect clip;
    if (clipPresent) {
        clipEnabled = p.readBool("clipEnabled");
        clip = ZK::Rect(p.readFloat("clipRectL"), p.readFloat("clipRectT"), p.readFloat("clipRectR"),
                        p.readFloat("clipRectB"));
    }
    const std::string file = object.text(object.filename);
    const std::string table = object.text(object.tablename);

    auto* node = new SpriteSceneNode(nullptr);
    // The table name "default" means that "filename" names a texture. Any other name is a sprite
    // table in which "filename" is looked up.
    const bool texture = table == "default";
    if (texture)
        node->setTexture(file.c_str());
    else
        node->loadSprite(file.c_str(), table.c_str());
    // The node has no parent at this point, so deleting it is all the clean-up needed. The null
    // result makes loadObject skip the children as well.
    if (!node->hasSprite()) {
        delete node;
        if (texture)
            ZK::logMessage(ZK::formatString("Failed to create sprite from %s", file.c_str()), 1);
        else
            ZK::logMessage(ZK::formatString("Failed to create sprite from %s %s", file.c_str(), table.c_str()), 1);
        return nullptr;
    }
    applyPlacement(node, object, c);
    node->setBlendMode(blendMode);
    node->setPivotPoint(c.pivotX, c.pivotY);
    node->setVisible(c.enable);
    setShear(node, c.hasShear, c.shear);
    node->setStencilMode(stencilMode);
    node->setDistortion(distortion);
    node->setParallax(c.parallax);
    node->setClipEnabled(clipEnabled);
    node->setClipRect(clip);
    node->setLooped(readBool(object.frames, "loop"), false);
    // Has to come before the keys are read, because the key routine checks each frameIndex against
    // getFrameIdsCount(). Plain textures have no table to load from.
    if (!texture)
        node->loadFrames(node->getTableName().c_str(), 0, FrameRange{0, 0, 0.0f, 1});

    // Keys without clip values reuse the latest ones read.
    bool lastClipEnabled = clipEnabled;
    // Latest means latest in file order, starting from the values in "Parameters". If the first
    // key gives a clip and the second does not, the second key gets the first one's.
    ZK::Rect lastClip = clip;
    loadKeyFrames(object.frames, node, [&](const Attributes& a, int frame) {
        int frameIndex = a.readInt("frameIndex");
        // An index past the end falls back to the first frame: with 8 frame ids, 7 stays and 8
        // becomes 0.
        if (frameIndex >= node->getFrameIdsCount())
            frameIndex = 0;
        if (a.has("clipEnabled")) {
            lastClipEnabled = a.readBool("clipEnabled");
            lastClip = ZK::Rect(a.readFloat("clipRectL"), a.readFloat("clipRectT"), a.readFloat("clipRectR"),
                                a.readFloat("clipRectB"));
        }
        // Kept in a variable because addKeyFrame takes the shear by address.
        const Matrix3 shear = readShearIfPresent(a);
        node->addKeyFrame(a.readFloat("X"), a.readFloat("Y"), a.readFloat("Z"), a.readFloat("angle"),
                          a.readFloat("scaleX"), a.readFloat("scaleY"), readColor(a), a.readInt("BlendMode"),
                          ZK::Vector2(a.readFloat("PivotPointX"), a.readFloat("PivotPointY")), frameIndex,
                          ZK::Vector2(a.readFloat("texX"), a.readFloat("texY")), &shear, a.readBool("animFrameIndex"),
                          lastClipEnabled, &lastClip, frame);
    });
    return node;
}

ISceneNode* SceneXmlLoader::createParticleNode(const ObjectParts& object)
{
    const Attributes p(object.parameters);
    const CommonParameters c = readCommon(p);
    const float emitCoef = p.readFloat("emitCoef");
    const bool stencil = p.readBool("Stencil");
    const bool distortion = p.readBool("Distortion");
    // One grey level for all four channels; opaque white without it.
    ZK::Color color = ZK::Color::fromValue(0xFFFFFFFFu);
    // Only the low 8 bits count: "128" gives 128 in all four channels, and "300" gives 44.
    if (p.has("color"))
        color = ZK::Color(static_cast<unsigned char>(p.readInt("color") & 0xFF));

    auto* node = new ParticleSceneNode;
    // A node without an effect stays in the scene.
    node->setParticleFX(object.text(object.filename));
    node->setName(object.text(object.name));
    node->setWorldPosX(c.x);
    node->setWorldPosY(c.y);
    node->setPosZ(c.z);
    node->setEmitCoef(emitCoef);
    // The pivot in "Parameters" is not used for particles; the keys below carry their own.
    node->setPivotPoint(0.0f, 0.0f);
    node->setVisible(c.enable);
    node->setStencil(stencil);
    node->setDistortion(distortion);
    node->setParallax(c.parallax);
    loadKeyFrames(object.frames, node, [&](const Attributes& a, int frame) {
        node->addKeyFrame(a.readFloat("X"), a.readFloat("Y"), a.readFloat("Z"), a.readFloat("emitCoef"),
                          ZK::Vector2(a.readFloat("PivotPointX"), a.readFloat("PivotPointY")), a.readInt("play"),
                          frame);
    });
    // The node's own colour comes from "color" alone; R, G, B and A of "Parameters" are read by
    // readCommon but not applied.
    node->setColor(color);
    return node;
}

ISceneNode* SceneXmlLoader::createTextNode(const ObjectParts& object)
{
    const Attributes p(object.parameters);
    const CommonParameters c = readCommon(p);
    // The "filename" of a text object is its font name. The node starts with an empty text, which
    // is replaced below.
    auto* node = new TextSceneNode(object.text(object.filename), std::u16string());
    applyPlacement(node, object, c);
    node->setPivotPoint(c.pivotX, c.pivotY);
    node->setVisible(c.enable);
    setShear(node, c.hasShear, c.shear);
    node->setParallax(c.parallax);
    // Scene files are UTF-8.
    node->setWideText(ZK::stringToWString(p.readString("Text")));
    node->setWordWrap(p.readBool("WordWrap"));
    node->setClipping(p.readBool("Clipping"));
    node->setLocaleEnabled(p.readBool("LocaleEnable"));
    // A flag missing from the file reads as off, which here replaces the node's initial true.
    node->setPixelPrecision(p.readBool("PixelPrec"));
    node->setXCoeff(p.readFloat("XCoeff"));
    node->setYCoeff(p.readFloat("YCoeff"));
    node->setVAlign(static_cast<int>(p.readUInt("VAlign")));
    node->setHAlign(static_cast<int>(p.readUInt("HAlign")));
    // When both values are 0 or missing, the node's getSize() reports (64, 64) instead.
    node->setSize(ZK::Vector2(p.readFloat("TextAreaX"), p.readFloat("TextAreaY")));
    // The four clip values are two corners: 0 and 1 are the left top, 2 and 3 the right bottom.
    node->setClipLT(ZK::Vector2(p.readFloat("ClipRect0"), p.readFloat("ClipRect1")));
    node->setClipRB(ZK::Vector2(p.readFloat("ClipRect2"), p.readFloat("ClipRect3")));
    // A missing "MaxChar" reads as 0 and replaces the node's initial -1.
    node->setMaxChar(p.readInt("MaxChar"));
    // The name goes in while the switch is still off, so the preset is applied once, by
    // setUsePreset. Both calls must follow the setters above, because a preset replaces the
    // alignments, coefficients, word wrap, colour and font.
    node->setPreset(p.readString("Preset"));
    node->setUsePreset(p.readBool("UsePreset"));
    node->setStencil(p.readBool("Stencil"));
    node->setDistortion(p.readBool("Distortion"));

    // No base pass: one running text record, whose values a frame does not
    // overwrite stay those of the frame before.
    const pugi::xml_node& frames = object.frames;
    node->setLooped(readBool(frames, "loop"), false);
    // Declared outside the loop so that the shear can carry over from one frame to the next.
    TextFrameData record;
    node->getAnimation()->reserveKeyFrames(countFrames(frames));
    for (pugi::xml_node frame = frames.child("frame"); frame; frame = frame.next_sibling("frame")) {
        const int start = readInt(frame, "StartFrame");
        const Attributes a(frame.child("Attributes"));
        // Resets every base value except the shear, so an attribute missing from this frame reads
        // as 0 and is not inherited.
        readBaseValues(a, record);
        record.mXCoeff = a.readFloat("XCoeff");
        record.mYCoeff = a.readFloat("YCoeff");
        record.mVAlign = static_cast<int>(a.readUInt("VAlign"));
        record.mHAlign = static_cast<int>(a.readUInt("HAlign"));
        record.mMaxChar = a.readInt("MaxChar");
        record.mTextArea.set(a.readFloat("TextAreaX"), a.readFloat("TextAreaY"));
        record.mClipLT.set(a.readFloat("ClipRect0"), a.readFloat("ClipRect1"));
        record.mClipRB.set(a.readFloat("ClipRect2"), a.readFloat("ClipRect3"));
        // The shear is the value that carries over: if frame 0 gives one and frame 10 does not,
        // frame 10 is stored with the shear of frame 0.
        if (a.has("shear00"))
            record.mShear = readShearIfPresent(a);
        node->setKeyFrameData(start, &record);
    }
    return node;
}

ISceneNode* SceneXmlLoader::createCameraNode(const ObjectParts& object)
{
    const Attributes p(object.parameters);
    const CommonParameters c = readCommon(p);
    // Without "ParallaxEnabled" a camera reads "parallaxEnable"; without both
    // its parallax is off.
    bool parallax = false;
    if (p.has("ParallaxEnabled"))
        parallax = p.readBool("ParallaxEnabled");
    else
        parallax = p.readBool("parallaxEnable");
    auto* camera = new MovieCamera;
    camera->setName(object.text(object.name));
    camera->setWorldPosX(c.x);
    camera->setWorldPosY(c.y);
    camera->setPosZ(c.z);
    camera->setRotation(c.angle);
    // The pivot's y is spelt "PivotPoint.y" for a camera; a "PivotPointY" is read by readCommon
    // but not used here.
    camera->setPivotPoint(c.pivotX, p.readFloat("PivotPoint.y"));
    camera->setVisible(c.enable);
    camera->setParallaxCoefficient(p.readFloat("parallaxCoef"));
    camera->setScaleX(c.scaleX);
    camera->setScaleY(c.scaleY);
    camera->setParallax(parallax);
    // Keys go in before the activation frames, because the camera drops an activation frame that
    // has no key. Those entries spell their number "startFrame", with a small s.
    loadKeyFrames(object.frames, camera, [&](const Attributes& a, int frame) {
        camera->addKeyFrame(ZK::Vector2(a.readFloat("X"), a.readFloat("Y")), a.readFloat("angle"),
                            ZK::Vector2(a.readFloat("scaleX"), a.readFloat("scaleY")), frame);
    });
    // Frames without a key are dropped by the camera.
    for (pugi::xml_node activation = object.activationFrames.child("Attribute"); activation;
         activation = activation.next_sibling("Attribute"))
        camera->addActivationFrame(readInt(activation, "startFrame"));
    return camera;
}

ISceneNode* SceneXmlLoader::createSoundNode(const ObjectParts& object)
{
    const Attributes p(object.parameters);
    const CommonParameters c = readCommon(p);
    auto* sound = new SoundSceneNode;
    sound->setWorldPosX(0.0f);
    sound->setWorldPosY(0.0f);
    sound->setName(object.text(object.name));
    // The sound is named by "filename", and "SoundGroup" reads as 0 when it is missing.
    sound->setSound(object.text(object.filename), p.readInt("SoundGroup"));
    sound->setVolume(p.readFloat("Volume"));
    sound->setPlay(p.readBool("Playing"));
    sound->setVisible(c.enable);
    sound->setLooped(readBool(object.frames, "loop"), false);
    // The node still has no parent, so these set its local position, as in applyPlacement.
    sound->setWorldPosX(c.x);
    sound->setWorldPosY(c.y);
    sound->setPosZ(c.z);
    // Sound objects spell the rotation "Angle" and the pivot's y "PivotPoint.y".
    sound->setRotation(p.readFloat("Angle"));
    sound->setPivotPoint(c.pivotX, p.readFloat("PivotPoint.y"));
    sound->setVisible(c.enable);
    sound->setFading(p.readBool("fading"));
    sound->setPriority(p.readInt("priority"));
    sound->setParallax(c.parallax);
    // The second pass adds only the "playSound" number and the volume; position and the other base
    // values come from the first pass.
    loadKeyFrames(object.frames, sound, [&](const Attributes& a, int frame) {
        sound->addKeyFrame(a.readInt("playSound"), a.readFloat("Volume"), frame);
    });
    sound->setColor(c.r, c.g, c.b, c.a);
    return sound;
}

// ---- entry ----

ISceneNode* ISceneNode::loadScene(const char* resourceName)
{
    ISceneNode* root = nullptr;
    {
        // The inner scope destroys the loader, with its document and buffer, before anyone is told
        // about the new scene.
        SceneXmlLoader loader;
        if (!loader.load(resourceName, &root))
            return nullptr;
    }
    // Reached only after a successful load; a failed one returns null without a notification.
    notifySceneLoaded(root);
    return root;
}

} // namespace AE
