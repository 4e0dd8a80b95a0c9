/*
 * Loads small scene documents through ISceneNode::loadScene and checks the nodes, keys and markers
 * that come out. Most tests describe objects as SceneObject values or raw XML and pass them to
 * load, which writes the text under the media root, maps an id to it and keeps the resulting scene
 * in a list. TearDown empties that list before the sprite setup is taken down. One test does
 * without the fixture and reads a file by its path. The last one loads scenes on two threads while
 * the main thread updates and then destroys another.
 */
#include "animationeditor/markers/marker.h"
#include "animationeditor/scene_node_animation.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/sprite_xml_cache.h"
#include "animationeditor/sprite_xml_cache_mode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/xmlsaver.h"

#include "scene_sprites_fixture.h"
#include "support/scene_writer.h"

#include <cstdlib>
#include <thread>
#include <memory>

namespace {

using AE::ISceneNode;
using AE::SpriteSceneNode;
using ZK::Rect;
using ZK::Vector2;
using ZKTest::SceneObject;
using ZKTest::visibleParameters;
using ZKTest::withAttribute;
using ZKTest::withoutAttribute;

// The rectangles of "three" give the numbers expected below: three frame ids, valid indices 0 to
// 2, and a right edge of 24 for the last one. "still" has no rectangles.
const std::vector<ZKTest::SpriteTable> kSaverTables = {
    {"three", "tex128", {0, 0, 64, 64}, {{0, 0, 8, 8}, {8, 0, 16, 8}, {16, 0, 24, 8}}},
    {"still", "tex64", {0, 0, 64, 32}, {}},
};

// With no type and no frames the object loads as a group node, so what it shows comes from its
// parameters alone.
SceneObject plainObject(const std::string& name, float x = 0, float y = 0)
{
    SceneObject o;
    o.name = name;
    o.parameters = visibleParameters(x, y);
    return o;
}

// File and table are passed on unchecked, so a test can name a table that exists, the texture
// "tex64" with "default", or a table that is missing on purpose.
SceneObject spriteObject(const std::string& name, const std::string& file, const std::string& table, float x = 0,
                   float y = 0)
{
    SceneObject o = plainObject(name, x, y);
    o.type = "Sprite";
    o.filename = file;
    o.tablename = table;
    return o;
}

class SceneXmlLoaderTest : public SceneSpritesFixture
{
protected:
    void SetUp() override
    {
        setUpSprites(kSaverTables);
    }
    void TearDown() override
    {
        // The scenes must go first, because their sprite nodes still hold sprites that
        // tearDownSprites is about to take away. Member destructors would run only after TearDown,
        // which is too late.
        loaded.clear();
        tearDownSprites();
    }
    // Writes the document as resource `id` and loads it.
    ISceneNode* load(const std::string& text, const std::string& id = "test_xml")
    {
        // A second call with the same id overwrites the file and maps the id again. Scenes loaded
        // earlier stay in the list, so a test can compare several loads.
        root.write(id + ".xml", text);
        fileSystem->setFileLocation(id, "/" + id + ".xml", "default");
        ISceneNode* scene = ISceneNode::loadScene(id.c_str());
        // A failed load is returned as null and not stored, so tests can check for it. Any other
        // pointer is only lent to the caller and stays valid until TearDown.
        if (scene != nullptr)
            loaded.emplace_back(scene);
        return scene;
    }
    ISceneNode* load(const std::vector<SceneObject>& objects, const std::string& markers = "")
    {
        return load(ZKTest::writeScene(objects, markers));
    }

    std::vector<std::unique_ptr<ISceneNode>> loaded;
};

// The element name matters in one place only. Directly under "Scene" the "Foo" object is skipped,
// while inside "Childs" a "Foo" that follows an "Object" is loaded like any other child, here as a
// sprite.
TEST_F(SceneXmlLoaderTest, ChildsReadsEveryFollowingElementAndSceneOnlyObjects)
{
    SceneObject top = plainObject("top");
    top.children.push_back(plainObject("a"));
    SceneObject foo = spriteObject("b", "tex64", "default");
    foo.element = "Foo";
    top.children.push_back(foo);
    SceneObject stray = spriteObject("stray", "tex64", "default");
    stray.element = "Foo";
    ISceneNode* scene = load({top, stray});
    ASSERT_NE(scene, nullptr);
    // The root has no element of its own to be named by, so it takes the resource id both as its
    // name and as its file name.
    EXPECT_EQ(scene->getName(), "test_xml");
    EXPECT_EQ(scene->getFileName(), "test_xml");
    ASSERT_EQ(scene->getChildrenCount(), 1);
    ISceneNode* t = scene->getChild(0);
    EXPECT_EQ(t->getName(), "top");
    ASSERT_EQ(t->getChildrenCount(), 2);
    EXPECT_EQ(t->getChild(0)->getName(), "a");
    // Type 0 is the group node and 1 the sprite node. The checks show that the kind follows the
    // type attribute and not the element name.
    EXPECT_EQ(t->getChild(0)->getType(), 0);
    EXPECT_EQ(t->getChild(1)->getName(), "b");
    EXPECT_EQ(t->getChild(1)->getType(), 1);
    EXPECT_EQ(scene->findChild("stray"), nullptr);

    // Comments and text between siblings are passed over.
    ISceneNode* commented = load(R"(<Scene><Object name="p"><Parameters Enable="1"/><Childs>
        <!-- a comment --><Object name="c1"/> text <Bar name="c2"/></Childs></Object></Scene>)");
    ASSERT_NE(commented, nullptr);
    ASSERT_EQ(commented->getChild(0)->getChildrenCount(), 2);
    EXPECT_EQ(commented->getChild(0)->getChild(1)->getName(), "c2");
}

TEST_F(SceneXmlLoaderTest, ASpriteThatCannotBeBuiltIsLeftOutWithItsSubtree)
{
    // The table "missing" is not among those set up, so this sprite cannot be built. Its child and
    // its marker are there to show that neither survives by moving up to the parent.
    SceneObject broken = spriteObject("broken", "things_sprites", "missing");
    broken.children.push_back(plainObject("orphan"));
    broken.markers = R"(<m name="brokenMarker"/>)";
    SceneObject sibling = spriteObject("sibling", "things_sprites", "three");
    sibling.markers = R"(<m name="siblingMarker"><playList name="sibling" from="0" to="5"/></m>)";
    // Taken before loading because only the difference counts. The sibling accounts for one
    // sprite, so a result of two more would mean that the dropped node kept its own.
    const size_t before = sprites->getCount();
    ISceneNode* scene = load({plainObject("first"), broken, sibling}, R"(<m name="sceneMarker"/>)");
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildrenCount(), 2);
    EXPECT_EQ(scene->getChild(0)->getName(), "first");
    EXPECT_EQ(scene->getChild(1)->getName(), "sibling");
    EXPECT_EQ(scene->findChild("orphan"), nullptr);
    EXPECT_NE(scene->getChild(1)->findMarker("siblingMarker"), nullptr);
    // One marker means that the scene's own was read after the failed object and that
    // "brokenMarker" was not added to the root in its place.
    EXPECT_EQ(scene->getMarkersCount(), 1);
    EXPECT_NE(scene->findMarker("sceneMarker"), nullptr);
    EXPECT_EQ(sprites->getCount(), before + 1) << "the dropped node gave its sprite back";
}

TEST_F(SceneXmlLoaderTest, SpriteKeysFollowTheFrameListAndCarryClipValues)
{
    SceneObject s = spriteObject("s", "things_sprites", "three");
    s.parameters = withAttribute(s.parameters, "clipEnabled", "1");
    s.parameters = withAttribute(s.parameters, "clipRectL", "1");
    s.parameters = withAttribute(s.parameters, "clipRectT", "2");
    s.parameters = withAttribute(s.parameters, "clipRectR", "3");
    s.parameters = withAttribute(s.parameters, "clipRectB", "4");
    const ZKTest::XmlAttributes key = visibleParameters();
    // Key 1 names clipEnabled and clipRectL but no other side, and the last two entries share
    // frame 30. The keys without clip attributes show where a clip comes from when a key is
    // silent.
    s.frames = {
        {0, withAttribute(key, "frameIndex", "5")},
        {10, withAttribute(withAttribute(withAttribute(key, "frameIndex", "-1"), "clipEnabled", "0"), "clipRectL",
                           "7")},
        {20, withAttribute(withAttribute(key, "frameIndex", "2"), "bezierPosEnabled", "1")},
        {30, withAttribute(key, "X", "1")},
        {30, withAttribute(key, "X", "2")},
    };
    s.loop = true;
    ISceneNode* scene = load({s});
    ASSERT_NE(scene, nullptr);
    auto* node = dynamic_cast<SpriteSceneNode*>(scene->getChild(0));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getFrameIdsCount(), 3);
    EXPECT_TRUE(node->isLooped());
    // Five frames give four keys, since the two at frame 30 fall together.
    ASSERT_EQ(node->getKeyFramesCount(), 4);
    // Index 5 is outside the three frames and becomes 0, whereas -1 is kept as it is and 2 is
    // valid.
    EXPECT_EQ(node->getKeyValue<int>(0, "frameIndex"), 0);
    EXPECT_EQ(node->getKeyValue<int>(1, "frameIndex"), -1);
    EXPECT_EQ(node->getKeyValue<int>(2, "frameIndex"), 2);
    // Key 0 takes the clip of "Parameters", key 1 its own, keys 2 and 3 key 1's.
    EXPECT_TRUE(node->getKeyValue<bool>(0, "clipEnabled"));
    EXPECT_EQ(node->getFloatKey(0, "clipRectL"), 1);
    EXPECT_EQ(node->getFloatKey(0, "clipRectT"), 2);
    EXPECT_EQ(node->getFloatKey(0, "clipRectR"), 3);
    EXPECT_EQ(node->getFloatKey(0, "clipRectB"), 4);
    for (int k : {1, 2, 3}) {
        EXPECT_FALSE(node->getKeyValue<bool>(k, "clipEnabled")) << k;
        EXPECT_EQ(node->getFloatKey(k, "clipRectL"), 7) << k;
        // Key 1 does not fill its gaps from "Parameters": the bottom edge it leaves out is 0 and
        // not the 4 given there. Keys 2 and 3 then repeat that 0.
        EXPECT_EQ(node->getFloatKey(k, "clipRectB"), 0) << k;
    }
    // A missing coefficient is 0, not the key's own default.
    AE::SceneNodeAnimation* animation = node->getAnimation();
    EXPECT_TRUE(animation->getBezierFlag("posX", 2));
    EXPECT_EQ(animation->getCoefficient("posX", 2), 0.0f);
    // Two frames at one StartFrame make one key with the later values.
    EXPECT_EQ(node->getFloatKey(3, "posX"), 2);
    // Missing shear gives the identity, not the zeros of the base pass.
    EXPECT_EQ(node->getFloatKey(0, "shear00"), 1);
    EXPECT_EQ(node->getFloatKey(0, "shear11"), 1);
}

TEST_F(SceneXmlLoaderTest, MissingAttributesTakeTheConversionDefaults)
{
    // Only X is given, so the checks below show what each missing attribute turns into: invisible,
    // alpha 0 and scale 0, but with parallax switched on.
    SceneObject bare;
    bare.name = "bare";
    bare.parameters = {{"X", "5"}};
    SceneObject noParallax = plainObject("p");
    noParallax.parameters = withoutAttribute(noParallax.parameters, "ParallaxEnabled");
    SceneObject offParallax = plainObject("q");
    // Together with the object above, this shows that parallax is off only when the attribute is
    // present and says so. Leaving it out means on.
    offParallax.parameters = withAttribute(offParallax.parameters, "ParallaxEnabled", "false");
    SceneObject sheared = plainObject("sheared");
    for (const char* name : {"shear00", "shear01", "shear10", "shear11"})
        sheared.parameters = withAttribute(sheared.parameters, name, "0.5");
    SceneObject odd = plainObject("odd");
    // Three ways for a number to fail: no digits at all, a value too large to be finite, and a
    // text that names no number. All of them are expected to read as 0.
    odd.parameters = withAttribute(withAttribute(withAttribute(odd.parameters, "Y", "abc"), "Z", "1e999"), "angle",
                                   "nan");
    // The flag need not be a digit: "yes" counts as true here, just as "false" counts as false for
    // the parallax of "q".
    odd.parameters = withAttribute(odd.parameters, "Enable", "yes");
    ISceneNode* scene = load({bare, noParallax, offParallax, sheared, odd});
    ASSERT_NE(scene, nullptr);
    ISceneNode* b = scene->findChild("bare");
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(b->getColor().getAlphaByte(), 0);
    EXPECT_EQ(b->getScaleX(), 0);
    EXPECT_EQ(b->getScaleY(), 0);
    EXPECT_EQ(b->getPosition(), Vector2(5, 0));
    EXPECT_TRUE(b->getParallax());
    EXPECT_TRUE(scene->findChild("p")->getParallax());
    EXPECT_FALSE(scene->findChild("q")->getParallax());
    EXPECT_EQ(scene->findChild("p")->getShear().m[0][1], 0);
    EXPECT_EQ(scene->findChild("sheared")->getShear().m[0][1], 0.5f);
    // The four attributes fill only the upper left 2 by 2 part of the matrix. The last diagonal
    // element stays 1 even when all four are 0.5.
    EXPECT_EQ(scene->findChild("sheared")->getShear().m[2][2], 1.0f);
    ISceneNode* o = scene->findChild("odd");
    EXPECT_EQ(o->getPosition().y, 0);
    EXPECT_EQ(o->getPosZ(), 0);
    EXPECT_EQ(o->getRotation(), 0);
    EXPECT_TRUE(o->isVisible());
}

TEST_F(SceneXmlLoaderTest, AttributesReadTheSameInAnyOrder)
{
    // Elements one after another with the same names in other orders, names
    // that begin or end like known ones, and a name given twice (the first counts).
    ISceneNode* scene = load(R"(<Scene>
<Object name="a"><Parameters X="1" Y="2" Z="3" scaleX="1" scaleY="1" A="1" Enable="1"/></Object>
<Object name="b"><Parameters Y="20" X="10" XY="99" scaleY="2" scaleX="3" Z="30" A="1" Enable="1"/></Object>
<Object name="c"><Parameters X2="7" X="100" Xs="8" Y="200" Y="999" scale="5" scaleX="4" scaleY="5" A="1" Enable="1"/></Object>
<Object name="d"><Parameters Z="0.5" A="1" X="-1" Enable="1" scaleX="1" scaleY="1"/></Object>
</Scene>)");
    ASSERT_NE(scene, nullptr);
    struct Case
    {
        const char* name;
        Vector2 position;
        float z, scaleX, scaleY;
    } cases[] = {
        {"a", {1, 2}, 3, 1, 1},
        {"b", {10, 20}, 30, 3, 2},
        {"c", {100, 200}, 0, 4, 5},
        {"d", {-1, 0}, 0.5f, 1, 1},
    };
    for (const Case& c : cases) {
        // All cases share the same assertions, so the name is added to each failure message to
        // tell which element it concerns.
        SCOPED_TRACE(c.name);
        ISceneNode* node = scene->findChild(c.name);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getPosition(), c.position);
        EXPECT_EQ(node->getPosZ(), c.z);
        EXPECT_EQ(node->getScaleX(), c.scaleX);
        EXPECT_EQ(node->getScaleY(), c.scaleY);
    }
}

TEST_F(SceneXmlLoaderTest, DocumentsThatCannotBeReadGiveNullAndOthersAnEmptyRoot)
{
    EXPECT_EQ(ISceneNode::loadScene("no_such_scene_anywhere"), nullptr);
    // Text that does not parse, here through a wrong closing tag, gives null, and so does an empty
    // document. A well-formed document without "Scene" is different and gives a root with nothing
    // in it.
    EXPECT_EQ(load("<Scene><Object></Scene>"), nullptr);
    EXPECT_EQ(load(""), nullptr);
    ISceneNode* noScene = load("<Other><Object name=\"x\"/></Other>");
    ASSERT_NE(noScene, nullptr);
    EXPECT_EQ(noScene->getChildrenCount(), 0);
    EXPECT_EQ(noScene->getMarkersCount(), 0);
    // The marker elements have different names, "a" and "b", and both are counted, so the loader
    // does not depend on the element name here either.
    ISceneNode* markersOnly = load(ZKTest::writeScene({}, R"(<a name="one"/><b name="two"/>)"));
    ASSERT_NE(markersOnly, nullptr);
    EXPECT_EQ(markersOnly->getChildrenCount(), 0);
    EXPECT_EQ(markersOnly->getMarkersCount(), 2);

    // A path on disk is read when the file system does not list the id.
    const std::string path = (root.path() / "loose_scene.xml").string();
    root.write("loose_scene.xml", ZKTest::writeScene({plainObject("loose")}));
    // The absolute path was never registered with the file system, so it can only be found on
    // disk. This scene does not pass through load and therefore needs an owner of its own.
    std::unique_ptr<ISceneNode> loose(ISceneNode::loadScene(path.c_str()));
    ASSERT_NE(loose, nullptr);
    EXPECT_NE(loose->findChild("loose"), nullptr);

    // Deep nesting is cut off instead of exhausting the stack.
    std::string deep = "<Scene>";
    // The names count the depth from 0, so the checks below fix the limit exactly: n0 to n255 are
    // 256 levels that load, and n256 is the first one cut off. The document as a whole still
    // loads.
    for (int i = 0; i < 2000; ++i)
        deep += "<Object name=\"n" + std::to_string(i) + "\"><Childs>";
    for (int i = 0; i < 2000; ++i)
        deep += "</Childs></Object>";
    deep += "</Scene>";
    ISceneNode* deepScene = load(deep);
    ASSERT_NE(deepScene, nullptr);
    EXPECT_NE(deepScene->findChild("n255"), nullptr);
    EXPECT_EQ(deepScene->findChild("n256"), nullptr);
}

TEST_F(SceneXmlLoaderTest, LoadedNodesShowTheirTimeZeroValues)
{
    SceneObject p = plainObject("p", 1, 1);
    // The object's own position (1, 1) differs from its key at frame 0, so the check for (50, 60)
    // can pass only if the key has been applied during loading, without any update call.
    p.frames = {{0, visibleParameters(50, 60)}, {24, visibleParameters(100, 60)}};
    SceneObject s = spriteObject("s", "things_sprites", "three", 3, 3);
    // The child is likewise moved from (3, 3) to (7, 8) by its key. Added to the parent's (50,
    // 60), this gives the world position (57, 68) expected below.
    s.frames = {{0, withAttribute(withAttribute(visibleParameters(7, 8), "frameIndex", "1"), "texX", "2")}};
    p.children.push_back(s);
    struct Listener : AE::ISceneLoadListener
    {
        void onSceneLoaded(ISceneNode* root) override { roots.push_back(root); }
        std::vector<ISceneNode*> roots;
    } listener;
    ISceneNode::addSceneLoadListener(&listener);
    ISceneNode* scene = load({p});
    // The listener is a local object, so it is taken off before the first assertion that can leave
    // the test. Otherwise a failed load would leave a pointer to a dead object registered.
    ISceneNode::removeSceneLoadListener(&listener);
    ASSERT_NE(scene, nullptr);
    // Comparing the whole list also checks the count: one call, for the root, and none for the
    // nodes below it.
    EXPECT_EQ(listener.roots, std::vector<ISceneNode*>{scene});
    const auto scenes = ISceneNode::getLoadedScenes();
    EXPECT_NE(std::find(scenes.begin(), scenes.end(), scene), scenes.end());
    ISceneNode* pn = scene->findChild("p");
    EXPECT_EQ(pn->getPosition(), Vector2(50, 60));
    EXPECT_EQ(pn->getWorldPosition(), Vector2(50, 60));
    auto* sn = dynamic_cast<SpriteSceneNode*>(scene->findChild("s"));
    ASSERT_NE(sn, nullptr);
    EXPECT_EQ(sn->getWorldPosition(), Vector2(57, 68));
    // Frame 1 is the rectangle from (8, 0) to (16, 8), and texX 2 shifts it to the right: 8 + 2 =
    // 10 and 16 + 2 = 18.
    EXPECT_EQ(sn->getCurrentRect(), Rect(10, 0, 18, 8));
    EXPECT_TRUE(sn->isVisible());
    // The key's opaque alpha, through the colour arithmetic of the animation.
    EXPECT_GE(sn->getColor().getAlphaByte(), 254);
}

TEST_F(SceneXmlLoaderTest, DescriptionsFromTheTwinAndFromLuaDrawAlike)
{
    SceneObject s = spriteObject("s", "things_sprites", "three", 4, 4);
    s.frames = {{0, withAttribute(visibleParameters(4, 4), "frameIndex", "2")}};
    const std::string text = ZKTest::writeScene({s, spriteObject("t", "tex64", "default", 10, 0)});
    std::vector<std::vector<QueuedVertex>> drawn;
    for (int mode : {1, 0}) {
        // The mode is set before loading, so that the same text is loaded once under each setting.
        // Both scenes stay alive until TearDown.
        AE::setSpriteXmlCacheMode(mode);
        ISceneNode* scene = load(text);
        ASSERT_NE(scene, nullptr);
        drawn.push_back(queued([&] { scene->renderTree(); }));
    }
    // Two sprites with four vertices each make eight. The size check has to stop the test on
    // failure, because the loop below indexes both lists with the same counter.
    ASSERT_EQ(drawn[0].size(), 8u);
    ASSERT_EQ(drawn[1].size(), drawn[0].size());
    for (size_t i = 0; i < drawn[0].size(); ++i) {
        EXPECT_EQ(drawn[0][i].x, drawn[1][i].x) << i;
        EXPECT_EQ(drawn[0][i].y, drawn[1][i].y) << i;
        EXPECT_EQ(drawn[0][i].u, drawn[1][i].u) << i;
        EXPECT_EQ(drawn[0][i].v, drawn[1][i].v) << i;
    }
    // Equal results could still both be wrong, so one value is fixed: frame 2 ends at x 24 in a
    // texture 128 wide, which gives 0.1875.
    EXPECT_NEAR(drawn[0][1].u, 24.0f / 128.0f, 1e-5f);
    EXPECT_EQ(AE::SpriteXmlCache::getEntryCount(), 1);
}

TEST_F(SceneXmlLoaderTest, GeneratedScenesAreWellFormed)
{
    // The name holds characters that XML reserves, so the document is well formed only if the
    // writer escapes them.
    SceneObject s = spriteObject("s & <t>", "things_sprites", "three");
    s.frames = {{0, visibleParameters()}, {5, visibleParameters(1, 2)}};
    s.children.push_back(plainObject("c"));
    s.markers = R"(<m name="x"><playList name="c" from="0" to="5"/></m>)";
    const std::string text = ZKTest::writeScene({s, plainObject("p")}, R"(<m name="y"/>)");
    const auto path = root.write("generated.xml", text);
    // An outside parser judges the text, so this test needs xmllint on the path. A missing tool
    // gives a non-zero status and fails just like bad XML.
    EXPECT_EQ(std::system(("xmllint --noout '" + path.string() + "'").c_str()), 0) << text;
    const auto twin = root.write("twin.xml", ZKTest::spriteDescriptionXml(kSaverTables));
    EXPECT_EQ(std::system(("xmllint --noout '" + twin.string() + "'").c_str()), 0);
}

TEST(SceneXmlLoaderKindsTest, UnknownTypesLoadAsGroupNodes)
{
    // Needs no service: only group nodes are made.
    ZKTest::TempMediaRoot root;
    const auto path = root.write("kinds.xml", R"(<Scene><Object type="Whatever" name="w"><Parameters Enable="1"/>
        </Object><Object name="none"/></Scene>)");
    // No sprite setup has run here, so the file is given by its full path and not by a registered
    // id.
    std::unique_ptr<ISceneNode> scene(ISceneNode::loadScene(path.string().c_str()));
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildrenCount(), 2);
    // An unknown type and a missing one both end as type 0, so neither object is dropped.
    EXPECT_EQ(scene->getChild(0)->getType(), 0);
    EXPECT_EQ(scene->getChild(1)->getType(), 0);
}

} // namespace

namespace {

// Adds nothing to the fixture. It gives the threaded test a suite name of its own, which a test
// filter can select or leave out.
class SceneXmlLoaderConcurrencyTest : public SceneXmlLoaderTest
{
};

TEST_F(SceneXmlLoaderConcurrencyTest, JobsLoadScenesWhileTheMainThreadUpdatesAnother)
{
    std::vector<SceneObject> objects;
    for (int i = 0; i < 6; ++i) {
        SceneObject s = spriteObject("s" + std::to_string(i), "things_sprites", "three", static_cast<float>(i), 0);
        s.frames = {{0, visibleParameters()}, {10, visibleParameters(5, 5)}};
        s.children.push_back(plainObject("c"));
        objects.push_back(s);
    }
    const std::string text = ZKTest::writeScene(objects, R"(<m name="all"/>)");
    // Every file is written and every id registered before a thread starts, so the jobs only look
    // them up. The text is the same, but each load has its own id and file.
    for (const char* id : {"job_a_xml", "job_b_xml", "main_xml"}) {
        root.write(std::string(id) + ".xml", text);
        fileSystem->setFileLocation(id, "/" + std::string(id) + ".xml", "default");
    }
    std::unique_ptr<ISceneNode> other(ISceneNode::loadScene("main_xml"));
    ASSERT_NE(other, nullptr);
    // Both slots exist before the threads start and the vector never grows afterwards. Each job
    // writes only to its own slot, so no lock is needed.
    std::vector<std::unique_ptr<ISceneNode>> results(2);
    auto job = [&](int index, const char* id) {
        // From the second round on, the new scene is loaded before reset deletes the old one, so
        // loading and destroying both happen while the other threads are at work.
        for (int round = 0; round < 5; ++round)
            results[static_cast<size_t>(index)].reset(ISceneNode::loadScene(id));
    };
    std::thread a(job, 0, "job_a_xml");
    std::thread b(job, 1, "job_b_xml");
    for (int i = 0; i < 20; ++i)
        other->update(0.02f);
    // Destroyed before the joins on purpose of order: the jobs may still be loading at this point,
    // so taking a scene down alongside them is covered too.
    other.reset();
    // Both joins must come before the results are read, since they are what makes the jobs' writes
    // visible to this thread.
    a.join();
    b.join();
    for (const auto& scene : results) {
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->getChildrenCount(), 6);
        EXPECT_EQ(static_cast<SpriteSceneNode*>(scene->getChild(5))->getFrameIdsCount(), 3);
    }
    // Eleven loads of the same sprite file must share their cached descriptions, so the number of
    // entries may not grow with the number of loads.
    EXPECT_LE(AE::SpriteXmlCache::getEntryCount(), 2);
}

} // namespace
