/*
 * Checks the persistent side of particle effects: what reading XML puts into effects, emitters,
 * affectors and curves, what writing them gives back, and how factory clones and copy constructors
 * treat the same members. The helpers turn text into objects and objects into text, and many tests
 * compare two objects by comparing their written form, so a member left out of serialize() would
 * go unnoticed by those comparisons. Reading and cloning go through the global ObjectFactory,
 * which the fixture creates and fills before each test body. The later tests read from several
 * threads at once and end a child process on malformed files.
 */
#include "object_factory.h"
#include "particle_affectors/particle_auto_rotate_affector.h"
#include "particle_affectors/particle_graphic_move_affector.h"
#include "particle_affectors/particle_gravity_affector.h"
#include "particle_affectors/particle_gravity_point_affector.h"
#include "particle_affectors/particle_linear_movement_affector.h"
#include "particle_affectors/particle_rotate_affector.h"
#include "particle_affectors/particle_rotate_sprite_affector.h"
#include "particle_emitter.h"
#include "particle_fx.h"
#include "particle_system.h"
#include "random.h"
#include "visitor_archive.h"
#include "xml_iarchive.h"
#include "xml_oarchive.h"

#include "support/fatal_answer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

using ZK::nvp;

namespace {

// The order matters: makeFullEffect() creates the emitters in this order, and the round-trip test
// casts the one at index 2 to ParticleQuadEmitter without a check.
const char* const kEmitterNames[] = {"ParticlePointEmitter", "ParticleBoxEmitter", "ParticleQuadEmitter",
                                     "ParticleCircleEmitter"};
const char* const kAffectorNames[] = {"ParticleLinearMovementAffector", "ParticleGraphicMoveAffector",
                                      "ParticleRotateAffector",         "ParticleRotateSpriteAffector",
                                      "ParticleGravityAffector",        "ParticleGravityPointAffector",
                                      "ParticleAutoRotateAffector"};

std::string fixture(const std::string& name)
{
    return ZKTest::readWholeFile(std::string(ZK_TEST_SOURCE_DIR) + "/fixtures/particles/" + name);
}

// Reads "root" > "ParticleFX" into a null effect pointer, as the particle system does.
std::unique_ptr<ZK::ParticleFX> readEffect(const std::string& text)
{
    // The archive gets a pointer and a length, and the last argument is a name for the document,
    // not a path to open.
    ZK::XmlIArchive archive(text.data(), text.size(), "test_fx");
    ZK::ParticleFX* fx = nullptr;
    // The address of the pointer is passed, not the object, so the archive creates the effect
    // itself and stores it here.
    archive & nvp("ParticleFX", &fx);
    // The raw pointer has no other holder, so the caller's unique_ptr takes over the effect and
    // its deletion.
    return std::unique_ptr<ZK::ParticleFX>(fx);
}

// Reads the element "root" > name into an existing object through its own class's members.
template <class T>
void readInto(const std::string& text, const char* name, T* object)
{
    ZK::XmlIArchive archive(text.data(), text.size(), "test_object");
    // T is the static type, which is ParticleEmitter or ParticleAffector for objects made by the
    // factory. The members of the real class are still read, because serialize() dispatches on the
    // object: the round-trip test finds the quad's own corner (7, 8) after such a read.
    archive & nvp<T>(name, object);
}

// Uses the same element name and pointer form as readEffect(), so the result can be fed straight
// back to it. Floats are written with six decimals, so two effects that differ by less than that
// can give the same text.
std::string writeEffect(ZK::ParticleFX& fx)
{
    ZK::XmlOArchive out;
    ZK::ParticleFX* pointer = &fx;
    out & nvp("ParticleFX", &pointer);
    return out.toString();
}

// The written form of one object: every persistent member and its class name.
template <class T>
std::string writeObject(T* object)
{
    ZK::XmlOArchive out;
    out & nvp<T*>("Object", &object);
    return out.toString();
}

class ParticleModelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // registerFactories() is static and is handed no factory, so the instance has to exist
        // before the call.
        mFactory = std::make_unique<ZK::ObjectFactory>();
        ZK::ParticleSystem::registerFactories();
    }

    // Fixture members outlive the locals of a test body, so effects and emitters held there are
    // gone before the factory is.
    std::unique_ptr<ZK::ObjectFactory> mFactory;
};

// The fixture text leaves out many members on purpose. A missing element generally sets the member
// to a fixed file default, even where the constructor chose something else; an emitter's mPosition
// is the exception checked at the end.
TEST_F(ParticleModelTest, MissingMembersReadTheirFileDefaults)
{
    std::unique_ptr<ZK::ParticleFX> fx = readEffect(fixture("rules_fx.xml"));
    ASSERT_NE(fx, nullptr);
    // The constructor's true is overwritten by the missing element's false.
    EXPECT_FALSE(fx->mLoopedAnimation);
    EXPECT_FALSE(fx->mDestroyIfDead);
    EXPECT_EQ(fx->mPosition, ZK::Vector2(10.5f, -4.0f));

    // "sz" 3 with "e0" and "e2": a plain emitter in the middle.
    ASSERT_EQ(fx->mParticleEmitters.size(), 3u);
    // typeid compares the exact dynamic class, where a dynamic_cast would also accept a derived
    // one. That is what tells the plain emitter in the middle from one of the shapes.
    EXPECT_EQ(typeid(*fx->mParticleEmitters[0]), typeid(ZK::ParticleCircleEmitter));
    EXPECT_EQ(typeid(*fx->mParticleEmitters[1]), typeid(ZK::ParticleEmitter));
    EXPECT_EQ(fx->mParticleEmitters[1]->getClassName(), "ParticleEmitter");
    EXPECT_EQ(fx->mParticleEmitters[1]->mMaxParticlesCount, 0);
    auto* box = dynamic_cast<ZK::ParticleBoxEmitter*>(fx->mParticleEmitters[2]);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->mRect, ZK::Rect(-1.0f, -2.0f, 3.0f, 4.0f));
    EXPECT_EQ(box->mRectAngle, 45.0f);
    EXPECT_EQ(box->mBlendMode, 2);

    auto* circle = static_cast<ZK::ParticleCircleEmitter*>(fx->mParticleEmitters[0]);
    EXPECT_EQ(circle->mRadius, 12.5f);  // the first of two
    EXPECT_EQ(circle->mPosition, ZK::Vector2(3.0f, 0.0f));  // "x" without "y"
    EXPECT_EQ(circle->mMaxParticlesCount, 40);
    EXPECT_EQ(circle->mSpriteFileName, "sparks_lua");
    EXPECT_EQ(circle->mEmitterLifeTime, 2.5f);
    EXPECT_TRUE(circle->mLooped);
    EXPECT_FALSE(circle->mGlobalCoords);
    EXPECT_FLOAT_EQ(circle->mEmitRate.getValue(50), 5.0f);

    // No "mParticleColor": no lines, count 0, transparent bounds; it
    // evaluates to transparent black.
    const ZK::TimedValueInterval<ZK::Color>& color = circle->mParticleColor;
    EXPECT_TRUE(color.mValues.empty());
    EXPECT_EQ(color.mLinesCount, 0);
    EXPECT_EQ(color.mMinValue, ZK::Color());
    EXPECT_EQ(color.mMaxValue, ZK::Color());
    EXPECT_FALSE(color.mSingleLine);
    EXPECT_EQ(circle->mParticleColor.getValue(50), ZK::Color());
    EXPECT_EQ(circle->mInitialLifeTime.getValue(0), 0.0f);

    // An affector without a class name is an inert entry of the list.
    ASSERT_EQ(circle->mParticleAffectors.size(), 2u);
    EXPECT_EQ(typeid(*circle->mParticleAffectors[0]), typeid(ZK::ParticleAffector));
    EXPECT_EQ(circle->mParticleAffectors[0]->getClassName(), "ParticleAffector");
    auto* gravity = dynamic_cast<ZK::ParticleGravityAffector*>(circle->mParticleAffectors[1]);
    ASSERT_NE(gravity, nullptr);
    EXPECT_EQ(gravity->mDirection, ZK::Vector2(0.0f, 2.0f));
    // A file without "mForce" replaces the constructor's curve with an empty one.
    EXPECT_EQ(gravity->mForce.mLinesCount, 0);
    EXPECT_EQ(gravity->mForce.getValue(10), 0.0f);

    // An emitter whose element lacks "mPosition" keeps the position it had.
    ZK::ParticleEmitter emitter;
    emitter.mPosition = ZK::Vector2(8.0f, 9.0f);
    readInto(fixture("rules_fx.xml"), "Emitter", &emitter);
    // The count shows that the element was found and read, so the unchanged position below is not
    // merely the result of a read that did nothing.
    EXPECT_EQ(emitter.mMaxParticlesCount, 7);
    EXPECT_EQ(emitter.mPosition, ZK::Vector2(8.0f, 9.0f));
}

TEST_F(ParticleModelTest, ChildrenInAnyOrderReadTheSameEffect)
{
    std::unique_ptr<ZK::ParticleFX> ordered = readEffect(fixture("rules_fx.xml"));
    std::unique_ptr<ZK::ParticleFX> reordered = readEffect(fixture("reordered_fx.xml"));
    // Writing follows the order of the members in serialize(), not the order in the source file,
    // so equal values give equal text however the input was arranged.
    EXPECT_EQ(writeEffect(*reordered), writeEffect(*ordered));
}

// These are the values of objects built in code. They need not match what a file gives for a
// missing element: mLoopedAnimation starts as true here but reads as false when absent.
TEST_F(ParticleModelTest, ConstructorsGiveTheStartingValues)
{
    ZK::ParticleFX fx;
    EXPECT_TRUE(fx.mLoopedAnimation);
    EXPECT_TRUE(fx.mPlaying);
    EXPECT_FALSE(fx.mDestroyIfDead);
    EXPECT_EQ(fx.mAnimation, nullptr);

    ZK::ParticleEmitter emitter;
    // -1 is no valid index, so it stands for an empty free list; there is no particle array yet.
    EXPECT_EQ(emitter.mFreeHead, -1);
    EXPECT_EQ(emitter.mEmitCoef, 1.0f);
    EXPECT_EQ(emitter.mAlpha, 1.0f);
    EXPECT_EQ(emitter.mParticles, nullptr);
    EXPECT_EQ(emitter.mTailSettings.mRingSize, 9);
    EXPECT_FALSE(emitter.mUseTails);

    ZK::ParticleGravityAffector gravity;
    EXPECT_EQ(gravity.mDirection, ZK::Vector2(0.0f, 1.0f));
    for (int t : {0, 50, 100})
        EXPECT_FLOAT_EQ(gravity.mForce.getValue(t), 2.5f);
    ZK::ParticleLinearMovementAffector linear;
    EXPECT_EQ(linear.mInitialDirection.mMinVal, ZK::Vector2());
    EXPECT_EQ(linear.mInitialDirection.mMaxVal, ZK::Vector2());

    ZK::Particle slot;
    slot.mColor = ZK::Color(1, 2, 3, 4);
    slot.mDead = false;
    slot.mScale = ZK::Vector2(3.0f, 3.0f);
    slot.mNextFree = 6;
    slot.reset();
    EXPECT_TRUE(slot.mDead);
    EXPECT_EQ(slot.mScale, ZK::Vector2(1.0f, 1.0f));
    EXPECT_EQ(slot.mNextFree, -1);
    // reset() leaves the colour alone, so a reused slot shows its previous colour until something
    // sets a new one.
    EXPECT_EQ(slot.mColor, ZK::Color(1, 2, 3, 4));
}

// A range of vectors gives points on the segment between its ends.
TEST_F(ParticleModelTest, ValueRangeDrawsOnTheSegment)
{
    // A fixed seed makes the draws repeatable from run to run.
    ZK::srand(7);
    ZK::ValueRange<ZK::Vector2> range(ZK::Vector2(1.0f, 0.0f), ZK::Vector2(0.0f, 1.0f));
    for (int i = 0; i < 200; ++i) {
        ZK::Vector2 v = range.getRandom();
        // Both coordinates must come from one random factor: a quarter of the way from (1, 0) to
        // (0, 1) is (0.75, 0.25), with sum 1. Drawing x and y separately would fill the whole
        // square and break the sum.
        EXPECT_NEAR(v.x + v.y, 1.0f, 1e-6f);
        EXPECT_GE(v.x, 0.0f);
        EXPECT_LE(v.x, 1.0f);
    }
}

// An effect with an emitter of each shape and all seven affectors, every
// member away from its default (read from the all_members.xml fixture).
std::unique_ptr<ZK::ParticleFX> makeFullEffect()
{
    const std::string members = fixture("all_members.xml");
    auto fx = std::make_unique<ZK::ParticleFX>();
    fx->mPosition = ZK::Vector2(1.5f, -2.25f);
    fx->mDestroyIfDead = true;
    fx->mAnimationFilename = "path_lua";
    fx->mLoopedAnimation = false;
    ZK::ObjectFactory* factory = ZK::ObjectFactory::getInstance();
    for (const char* name : kEmitterNames) {
        ZK::ParticleEmitter* emitter = factory->create<ZK::ParticleEmitter>(name);
        // Every object reads the same "Object" element, and each class picks out the members it
        // knows. A new persistent member needs an entry in that fixture, or it is tested at its
        // file default.
        readInto(members, "Object", emitter);
        fx->mParticleEmitters.push_back(emitter);
    }
    for (size_t i = 0; i < std::size(kAffectorNames); ++i) {
        ZK::ParticleAffector* affector = factory->create<ZK::ParticleAffector>(kAffectorNames[i]);
        readInto(members, "Object", affector);
        // Seven affectors spread over four emitters: indexes 0 and 4 go to the first, 1 and 5 to
        // the second, 2 and 6 to the third, 3 to the last. The fixture already gave each emitter
        // two affectors, so these are appended behind them and the lists end with 4, 4, 4 and 3
        // entries.
        fx->mParticleEmitters[i % 4]->mParticleAffectors.push_back(affector);
    }
    return fx;
}

TEST_F(ParticleModelTest, RoundTripOfEveryShapeAndAffector)
{
    std::unique_ptr<ZK::ParticleFX> original = makeFullEffect();
    // Below the precision of the written form: with six decimals it becomes 0.000000, so the copy
    // must read back exactly zero.
    original->mParticleEmitters[1]->mEmitterDelay = 0.0000004f;
    const std::string text = writeEffect(*original);

    std::unique_ptr<ZK::ParticleFX> copy = readEffect(text);
    ASSERT_EQ(copy->mParticleEmitters.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(copy->mParticleEmitters[i]->getClassName(), kEmitterNames[i]);
        EXPECT_EQ(copy->mParticleEmitters[i]->mParticleAffectors.size(),
                  original->mParticleEmitters[i]->mParticleAffectors.size());
    }
    // Floats keep six decimals.
    EXPECT_EQ(copy->mParticleEmitters[1]->mEmitterDelay, 0.0f);
    EXPECT_EQ(copy->mPosition, original->mPosition);
    EXPECT_TRUE(copy->mDestroyIfDead);
    EXPECT_FALSE(copy->mLoopedAnimation);
    EXPECT_EQ(copy->mAnimationFilename, "path_lua");
    auto* quad = static_cast<ZK::ParticleQuadEmitter*>(copy->mParticleEmitters[2]);
    EXPECT_EQ(quad->mPointRightBottom, ZK::Vector2(7.0f, 8.0f));
    EXPECT_EQ(quad->mTailSettings.mMaxSegments, 12);
    EXPECT_EQ(quad->mTailSettings.mMinDistSegments, 2.5f);
    EXPECT_EQ(quad->mParticleColor.mValues[0][0]->value, ZK::Color(255, 128, 0, 255));
    // The upper bound (5, 6, 7, 8) lies below the key (255, 128, 0, 255) in its first three
    // channels, so the bounds must come from the file and not be recomputed from the keys.
    EXPECT_EQ(quad->mParticleColor.mMaxValue, ZK::Color(5, 6, 7, 8));
    EXPECT_EQ(quad->mEmitRate.mMinValue, 1.0f);

    // Everything else: the copy writes the same document.
    original->mParticleEmitters[1]->mEmitterDelay = 0.0f;
    EXPECT_EQ(writeEffect(*copy), writeEffect(*original));

    ZKTest::TempDir dir;
    std::string path = dir.write("full_fx.xml", text).string();
    // xmllint acts as an independent parser here and exits with 0 for a well-formed document. It
    // must be installed where the tests run, since a command the shell cannot find also gives a
    // non-zero result.
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0) << text;
    std::string emitterPath = dir.write("emitter.xml", writeObject(original->mParticleEmitters[3])).string();
    EXPECT_EQ(std::system(("xmllint --noout '" + emitterPath + "'").c_str()), 0);
}

// Pre-order list of (depth, element name, attributes) below an element.
void flatten(pugi::xml_node node, int depth, std::vector<std::string>& out)
{
    // The leading depth keeps the nesting visible in a flat list, and attributes follow in
    // document order, so a row reads like: 2 mDirection x="0.000000" y="1.000000". Changing the
    // order of elements or attributes therefore changes the rows.
    std::string row = std::to_string(depth) + " " + node.name();
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        row += std::string(" ") + a.name() + "=\"" + a.value() + "\"";
    out.push_back(row);
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        flatten(child, depth + 1, out);
}

// Pins the exact layout of the file format: element names, their order, attribute spelling and
// number format. A change that breaks these rows changes what is written to effect files.
TEST_F(ParticleModelTest, GravityAffectorIsWrittenInTheCanonicalForm)
{
    auto* gravity = new ZK::ParticleGravityAffector;
    // Replaces the constructor's curve, whose keys would otherwise appear in the rows as well.
    gravity->mForce = ZK::TimedValueInterval<float>();
    gravity->mForce.mMaxValue = 0.0f;
    gravity->mForce.mSingleLine = true;
    gravity->mForce.addValue(0, 0, 10.0f);
    gravity->mForce.addValue(0, 100, 0.0f);
    ZK::ParticleEmitter emitter;
    emitter.mParticleAffectors.push_back(gravity);

    ZK::XmlOArchive out;
    out & nvp("mParticleAffectors", &emitter.mParticleAffectors);
    std::vector<std::string> rows;
    flatten(out.getDocument().child("root").child("mParticleAffectors"), 0, rows);
    const std::vector<std::string> expected = {
        "0 mParticleAffectors sz=\"1\"",
        "1 e0 class_name=\"ParticleGravityAffector\"",
        "2 mForce class_name=\"\"",
        "3 mValues sz=\"1\"",
        "4 e0 sz=\"2\"",
        "5 e0 class_name=\"\"",
        "6 time v=\"0\"",
        "6 value v=\"10.000000\"",
        "5 e1 class_name=\"\"",
        "6 time v=\"100\"",
        "6 value v=\"0.000000\"",
        "3 mLinesCount v=\"1\"",
        "3 mMinValue v=\"0.000000\"",
        "3 mMaxValue v=\"0.000000\"",
        "3 mSingleLine v=\"true\"",
        "2 mDirection x=\"0.000000\" y=\"1.000000\"",
    };
    EXPECT_EQ(rows, expected);
}

// Records what a visitor archive hands over; descends into emitters and
// affectors (not into curves) to follow the whole tree.
class RecordingVisitor : public ZK::IArchiveVisitor
{
public:
    void beginNode() override { log.push_back("{"); }
    void endNode() override { log.push_back("}"); }
    void visit(ZK::VisitorArchive&, nvp<ZK::TimedValueInterval<ZK::Color>> v) override { add("colors", v); }
    void visit(ZK::VisitorArchive&, nvp<ZK::ValueRange<ZK::Vector2>> v) override { add("range", v); }
    void visit(ZK::VisitorArchive&, nvp<ZK::TimedValueInterval<float>> v) override { add("curve", v); }
    void visit(ZK::VisitorArchive& ar, nvp<ZK::ParticleAffector> v) override
    {
        add("affector", v);
        // The archive hands the affector over and does not go into it by itself, so the visitor
        // has to. Logging first keeps the parent's entry ahead of its members.
        v.value()->serialize(ar);
    }
    void visit(ZK::VisitorArchive& ar, nvp<ZK::ParticleEmitter> v) override
    {
        add("emitter", v);
        // serialize() is called through the base type but reaches the real class, which is why a
        // box emitter logs mRect and mRectAngle here.
        v.value()->serialize(ar);
    }
    void visit(ZK::VisitorArchive&, nvp<bool> v) override { add("bool", v); }
    void visit(ZK::VisitorArchive&, nvp<ZK::Color> v) override { add("Color", v); }
    void visit(ZK::VisitorArchive&, nvp<ZK::Rect> v) override { add("Rect", v); }
    void visit(ZK::VisitorArchive&, nvp<ZK::Vector2> v) override { add("Vector2", v); }
    void visit(ZK::VisitorArchive&, nvp<std::string> v) override { add("string", v); }
    void visit(ZK::VisitorArchive&, nvp<float> v) override { add("float", v); }
    void visit(ZK::VisitorArchive&, nvp<int> v) override { add("int", v); }

    // The kind text comes from the overload that was called, so the log records the type each
    // member was handed over as, not just its name.
    template <class T>
    void add(const char* kind, const nvp<T>& v)
    {
        log.push_back(std::string(kind) + " " + v.name());
    }
    std::vector<std::string> log;
};

TEST_F(ParticleModelTest, VisitorSeesMembersInOrder)
{
    ZK::ParticleFX fx;
    auto* emitter = new ZK::ParticleBoxEmitter;
    emitter->mParticleAffectors.push_back(new ZK::ParticleGravityAffector);
    fx.mParticleEmitters.push_back(emitter);

    RecordingVisitor recorder;
    ZK::VisitorArchive archive(&recorder);
    EXPECT_TRUE(archive.isSaving());
    fx.serialize(archive);
    // A list item is enclosed in two nested nodes, seen as the doubled braces around "emitter e0"
    // and "affector e0". The tail settings, from mHeadSizeTex to mHeadSize, have no node of their
    // own and appear as if they were members of the emitter.
    const std::vector<std::string> expected = {
        "Vector2 mPosition", "{", "{", "emitter e0",
        // The shape's own members first.
        "Rect mRect", "float mRectAngle",
        "int mMinParticlesCount", "int mMaxParticlesCount", "Vector2 mPosition", "curve mEmitRate",
        "string mSpriteFileName", "string mSpriteTableName", "curve mInitialLifeTime", "colors mParticleColor",
        "curve mInitialScaleX", "curve mInitialScaleY",
        "{", "{", "affector e0", "curve mForce", "Vector2 mDirection", "}", "}",
        "float mEmitterLifeTime", "bool mLooped", "float mEmitterDelay", "int mBlendMode", "bool mGlobalCoords",
        "bool mUseTails", "int mHeadSizeTex", "int mMaxSegments", "float mFadeSpeed", "float mMinDistSegments",
        "int mHeadSize",
        "}", "}", "bool mDestroyIfDead", "string mAnimationFilename", "bool mLoopedAnimation",
    };
    EXPECT_EQ(recorder.log, expected);

    // A curve's keys are the objects the archive itself descends into.
    RecordingVisitor keys;
    ZK::VisitorArchive keyArchive(&keys);
    // This constructor makes one line with two keys. In the log each key has its own double pair
    // of braces, and both keys sit inside one more double pair.
    ZK::TimedValueInterval<ZK::Color> colors(1, ZK::Color(), ZK::Color(255, 255, 255, 255));
    colors.serialize(keyArchive);
    const std::vector<std::string> expectedKeys = {
        "{", "{",
        "{", "{", "int time", "Color value", "}", "}",
        "{", "{", "int time", "Color value", "}", "}",
        "}", "}",
        "int mLinesCount", "Color mMinValue", "Color mMaxValue", "bool mSingleLine",
    };
    EXPECT_EQ(keys.log, expectedKeys);

    RecordingVisitor ranges;
    ZK::VisitorArchive rangeArchive(&ranges);
    ZK::ParticleLinearMovementAffector linear;
    linear.serialize(rangeArchive);
    EXPECT_EQ(ranges.log, (std::vector<std::string>{"range mInitialDirection", "curve mInitialVelocity"}));
}

// The first float curve of an affector, when it has one.
ZK::TimedValueInterval<float>* curveOf(ZK::ParticleAffector* affector)
{
    if (auto* a = dynamic_cast<ZK::ParticleGravityAffector*>(affector))
        return &a->mForce;
    if (auto* a = dynamic_cast<ZK::ParticleGravityPointAffector*>(affector))
        return &a->mForce;
    if (auto* a = dynamic_cast<ZK::ParticleLinearMovementAffector*>(affector))
        return &a->mInitialVelocity;
    if (auto* a = dynamic_cast<ZK::ParticleGraphicMoveAffector*>(affector))
        return &a->mAngleGraphic;
    if (auto* a = dynamic_cast<ZK::ParticleRotateAffector*>(affector))
        return &a->mInitialAngleVelocity;
    if (auto* a = dynamic_cast<ZK::ParticleRotateSpriteAffector*>(affector))
        return &a->mInitialAngleVelocity;
    // Reached by ParticleAutoRotateAffector and the plain base class. An affector class with a
    // curve but no branch above would also end here, and its clone would be compared as text
    // without the deep-copy check.
    return nullptr;
}

// Clones one object through the factory and checks class, members and deep copy.
template <class Base>
void expectFaithfulClone(Base* original, ZK::TimedValueInterval<float>* (*curve)(Base*))
{
    // Taken before cloning, as the reference both for the clone and for the original after the
    // clone has been changed.
    const std::string before = writeObject(original);
    std::unique_ptr<Base> copy(ZK::ObjectFactory::getInstance()->clone<Base>(original));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(typeid(*copy), typeid(*original));
    EXPECT_EQ(copy->getClassName(), original->getClassName());
    EXPECT_EQ(writeObject(copy.get()), before) << original->getClassName();
    if (ZK::TimedValueInterval<float>* copied = curve(copy.get())) {
        ASSERT_FALSE(copied->mValues.empty());
        ASSERT_FALSE(copied->mValues[0].empty());
        EXPECT_NE(copied->mValues[0][0], curve(original)->mValues[0][0]);
        // Two changes, two kinds of sharing: raising a key by 1000 would show up in the original
        // if the key objects were shared, and adding a key at time 40 would do so if the line
        // holding them were shared.
        copied->mValues[0][0]->value += 1000.0f;
        copied->addValue(0, 40, 1.0f);
        EXPECT_EQ(writeObject(original), before) << original->getClassName();
    }
}

TEST_F(ParticleModelTest, EveryClassClonesThroughTheFactory)
{
    const std::string members = fixture("all_members.xml");
    ZK::ObjectFactory* factory = ZK::ObjectFactory::getInstance();
    for (const char* name : kEmitterNames) {
        std::unique_ptr<ZK::ParticleEmitter> emitter(factory->create<ZK::ParticleEmitter>(name));
        ASSERT_NE(emitter, nullptr) << name;
        EXPECT_EQ(emitter->getClassName(), name);
        readInto(members, "Object", emitter.get());
        // The base class is spelled out because a lambda cannot be matched to a function pointer
        // parameter while the template argument is still being deduced. With the type given, the
        // captureless lambda converts.
        expectFaithfulClone<ZK::ParticleEmitter>(
            emitter.get(), [](ZK::ParticleEmitter* e) { return &e->mInitialLifeTime; });
    }
    for (const char* name : kAffectorNames) {
        std::unique_ptr<ZK::ParticleAffector> affector(factory->create<ZK::ParticleAffector>(name));
        ASSERT_NE(affector, nullptr) << name;
        EXPECT_EQ(affector->getClassName(), name);
        readInto(members, "Object", affector.get());
        expectFaithfulClone<ZK::ParticleAffector>(affector.get(), curveOf);
    }

    // The plain classes are not registered: they clone as themselves.
    ZK::ParticleEmitter plainEmitter;
    readInto(members, "Object", &plainEmitter);
    expectFaithfulClone<ZK::ParticleEmitter>(&plainEmitter,
                                             [](ZK::ParticleEmitter* e) { return &e->mEmitRate; });
    ZK::ParticleAffector plainAffector;
    expectFaithfulClone<ZK::ParticleAffector>(&plainAffector, curveOf);
    // Both names are registered, but not for the requested base. create() answers with null
    // instead of a pointer of the wrong kind, so callers with a name from outside have to check
    // the result.
    EXPECT_EQ(factory->create<ZK::ParticleEmitter>("ParticleGravityAffector"), nullptr);
    EXPECT_EQ(factory->create<ZK::ParticleAffector>("ParticleBoxEmitter"), nullptr);
}

// The copy constructor takes over the settings and deep-copies the affectors, but resets the state
// of a running emitter. The exceptions are mTime and the tail's mTexSize, which carry over.
TEST_F(ParticleModelTest, EmitterCopiesStartTheirRunTimeValuesAfresh)
{
    ZK::ParticleFX owner;
    ZK::ParticleCircleEmitter source;
    readInto(fixture("all_members.xml"), "Object", &source);
    // These run-time values differ from those of a new emitter, so one that is wrongly copied
    // shows up below.
    source.mEmitCoef = 3.0f;
    source.mAlpha = 0.5f;
    source.mTime = 2.0f;
    source.mAliveCount = 5;
    source.mEmitAccumulator = 0.75f;
    source.mOwner = &owner;
    source.mTailSettings.mTexSize = ZK::Vector2(32.0f, 16.0f);

    ZK::ParticleCircleEmitter copy(source);
    EXPECT_EQ(copy.mRadius, 17.25f);
    EXPECT_EQ(copy.mEmitCoef, 1.0f);
    EXPECT_EQ(copy.mAlpha, 1.0f);
    EXPECT_EQ(copy.mTime, 2.0f);
    EXPECT_EQ(copy.mAliveCount, 0);
    EXPECT_EQ(copy.mEmitAccumulator, 0.0f);
    EXPECT_EQ(copy.mOwner, nullptr);
    EXPECT_EQ(copy.mSprite, nullptr);
    EXPECT_EQ(copy.mParticles, nullptr);
    // The capacity is set although mParticles is null, so a non-zero capacity does not prove that
    // the array exists.
    EXPECT_EQ(copy.mCapacity, 64);
    EXPECT_EQ(copy.mFreeHead, -1);
    EXPECT_EQ(copy.mTailSettings.mTexSize, ZK::Vector2(32.0f, 16.0f));
    ASSERT_EQ(copy.mParticleAffectors.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NE(copy.mParticleAffectors[i], source.mParticleAffectors[i]);
        EXPECT_EQ(typeid(*copy.mParticleAffectors[i]), typeid(*source.mParticleAffectors[i]));
    }
    EXPECT_EQ(copy.mParticleColor.getValue(0), source.mParticleColor.getValue(0));
}

// Effects are read on loading threads: the reader keeps no state beyond one
// read, and the factory is only read (creating and cloning).
using ParticleFileConcurrencyTest = ParticleModelTest;

TEST_F(ParticleFileConcurrencyTest, ThreadsReadWriteAndCloneEffectsAtOnce)
{
    const std::string text = fixture("rules_fx.xml");
    const std::string expected = writeEffect(*readEffect(text));
    std::vector<std::thread> threads;
    // Sized before the threads start, and each thread writes to its own element, so no lock is
    // needed. The element type must stay int: vector<bool> packs its entries into shared bytes,
    // which would make these writes race.
    std::vector<int> matches(4, 0);
    for (int i = 0; i < 4; ++i) {
        // i is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, i] {
            for (int round = 0; round < 40; ++round) {
                std::unique_ptr<ZK::ParticleFX> fx = readEffect(text);
                for (ZK::ParticleEmitter* emitter : fx->mParticleEmitters)
                    delete ZK::ObjectFactory::getInstance()->clone(emitter);
                matches[static_cast<size_t>(i)] += writeEffect(*fx) == expected ? 1 : 0;
            }
        });
    }
    // Joining comes before the check because the threads hold references to text, expected and
    // matches, and their counts are final only once they have ended.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(matches, std::vector<int>(4, 40));
}

using ParticleModelDeathTest = ParticleModelTest;

// GoogleTest runs suites whose names end in DeathTest before the others, so the child processes
// are started ahead of the test that creates threads.
TEST_F(ParticleModelDeathTest, BadEffectFilesAreFatalWithAClearText)
{
    struct Case
    {
        std::string body;
        const char* message;
    };
    // Attributes are put directly behind the tag name, so a non-empty string has to begin with a
    // space.
    auto fx = [](const std::string& attributes, const std::string& body) {
        return "<root><ParticleFX" + attributes + ">" + body + "</ParticleFX></root>";
    };
    // The first case skips the helper because it needs a document that is cut off. The kind a
    // class must have depends on where it stands: ParticleBoxEmitter is registered, yet refused
    // inside an affector list. ParticleFX is refused even under its own name, as it is not
    // registered. A list size is checked against the children present, so 100000 claimed items
    // with none inside are an error.
    const Case cases[] = {
        {"<root><ParticleFX><mParticleEmitters sz=\"1\">", "Failed to parse xml"},
        {fx("", "<mParticleEmitters sz=\"1\"><e0 class_name=\"ParticleTeapotEmitter\"/></mParticleEmitters>"),
         "class_name \"ParticleTeapotEmitter\" of element \"e0\" is not a registered class"},
        {fx("", "<mParticleEmitters sz=\"1\"><e0 class_name=\"ParticleGravityAffector\"/></mParticleEmitters>"),
         "class_name \"ParticleGravityAffector\" of element \"e0\" is a class of another kind"},
        {fx("", "<mParticleEmitters sz=\"1\"><e0><mParticleAffectors sz=\"1\">"
                "<e0 class_name=\"ParticleBoxEmitter\"/></mParticleAffectors></e0></mParticleEmitters>"),
         "class_name \"ParticleBoxEmitter\" of element \"e0\" is a class of another kind"},
        {fx("", "<mParticleEmitters sz=\"1\"><e0><mEmitRate><mValues sz=\"1\"><e0 sz=\"1\">"
                "<e0 class_name=\"ParticlePointEmitter\"/></e0></mValues></mEmitRate></e0></mParticleEmitters>"),
         "class_name \"ParticlePointEmitter\" of element \"e0\" is a class of another kind"},
        {fx(" class_name=\"ParticleCircleEmitter\"", ""),
         "class_name \"ParticleCircleEmitter\" of element \"ParticleFX\" is a class of another kind"},
        {fx(" class_name=\"ParticleFX\"", ""), "class_name \"ParticleFX\" of element \"ParticleFX\" is not a registered"},
        {fx("", "<mParticleEmitters sz=\"100000\"/>"), "list \"mParticleEmitters\" claims 100000 items but holds 0"},
    };
    for (const Case& c : cases) {
        // The block runs in a child process, so the answer set for fatal errors does not reach the
        // other tests. The child must exit with 255 and its error output must contain a match for
        // the message, which is used as a regular expression. A read that returns normally fails
        // the case.
        EXPECT_EXIT(
            {
                ZKTest::answerFatalWithCancel();
                readEffect(c.body);
            },
            testing::ExitedWithCode(255), c.message)
            << c.body;
    }
}

} // namespace
