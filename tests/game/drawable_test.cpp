#include "drawable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts the live CountingDrawable objects, so that a leak or a double delete in a group shows as
// a wrong number. It is shared by the whole process, so a test sets it to 0 before using it.
int sDrawablesAlive = 0;

// A drawable that counts its instances and adds up its updates.
class CountingDrawable : public Drawable
{
public:
    explicit CountingDrawable(int layer) : Drawable(layer) { ++sDrawablesAlive; }
    // Clones are made through this constructor, so it has to count as well; otherwise their
    // destructors would take the count below the true number.
    CountingDrawable(const CountingDrawable& other) : Drawable(other), time(other.time) { ++sDrawablesAlive; }
    ~CountingDrawable() override { --sDrawablesAlive; }
    void draw(const FieldDrawContext*, int, int) override {}
    Drawable* clone() const override { return new CountingDrawable(*this); }
    bool isAlive() const override { return true; }
    void update(float dt) override { time += dt; }

    float time = 0.0f;
};

TEST(DrawableTest, VisibilityRemembersItsLastValueAndAlphaStopsAtOne)
{
    CountingDrawable drawable(3);
    EXPECT_FALSE(drawable.isVisible());
    EXPECT_TRUE(drawable.isRestartOnShow());
    EXPECT_EQ(drawable.getAlpha(), 1.0f);
    struct Case
    {
        bool visible;
        bool was;
    } cases[] = {{true, false}, {true, true}, {false, true}, {false, false}};
    // The rows run in order on one drawable: the previous value expected in a row is the visible
    // value of the row before it, and false for the first, as a new drawable is hidden.
    for (const Case& c : cases) {
        drawable.setVisible(c.visible);
        EXPECT_EQ(drawable.isVisible(), c.visible);
        EXPECT_EQ(drawable.wasVisible(), c.was);
    }
    // Only the upper end is limited: 1.5 is stored as 1, while -0.5 is kept as it is.
    for (float alpha : {0.25f, 1.0f, 1.5f, 0.0f, -0.5f}) {
        drawable.setAlpha(alpha);
        EXPECT_EQ(drawable.getAlpha(), alpha > 1.0f ? 1.0f : alpha) << alpha;
    }
}

TEST(DrawableTest, AGroupOwnsItsDrawablesAndPassesItsOperationsOn)
{
    sDrawablesAlive = 0;
    {
        DrawablesGroup group;
        for (int layer : {1, 2, 3})
            group.add(new CountingDrawable(layer));
        auto* loose = new CountingDrawable(9);
        group.add(loose);
        // Removing hands the drawable back without deleting it, so the test must delete it itself.
        // The second removal finds nothing and leaves the count at 3.
        group.remove(loose);
        group.remove(loose);
        EXPECT_EQ(group.getCount(), 3);
        delete loose;

        group.setVisible(true);
        // Goes through the setter of the drawables, which stops it at 1; the loop below reads 1
        // from them.
        group.setAlpha(1.5f);
        group.setRestartOnShow(false);
        group.update(0.5f);
        std::vector<int> layers;
        for (const Drawable* drawable : group) {
            EXPECT_TRUE(drawable->isVisible());
            EXPECT_EQ(drawable->getAlpha(), 1.0f);
            EXPECT_FALSE(drawable->isRestartOnShow());
            EXPECT_EQ(static_cast<const CountingDrawable*>(drawable)->time, 0.5f);
            layers.push_back(drawable->getLayer());
        }
        EXPECT_EQ(layers, (std::vector<int>{1, 2, 3}));

        DrawablesGroup copy;
        // The copy holds clones, not shared pointers: 3 originals and 3 clones make 6 alive.
        copy.copyFrom(group);
        EXPECT_EQ(sDrawablesAlive, 6);
        layers.clear();
        for (const Drawable* drawable : copy)
            layers.push_back(drawable->getLayer());
        EXPECT_EQ(layers, (std::vector<int>{1, 2, 3}));
        // Deletes the clones only, which brings the count from 6 back to 3; the originals stay
        // with the first group.
        copy.clear();
        EXPECT_EQ(copy.getCount(), 0);
        EXPECT_EQ(sDrawablesAlive, 3);
    }
    // The group's destructor has deleted the three it still owned at the end of the block.
    EXPECT_EQ(sDrawablesAlive, 0);
}

} // namespace

// Drawables of prototype files, drawn over the recording device.

#include "animation.h"
#include "chip.h"
#include "drawable_fixture.h"
#include "sprite.h"

#include <cstring>

namespace {

// The empty suffix comes first and names the table without a colour; the size counter in
// looksSprites depends on this order.
const char* const kSuffixes[] = {"", "_R", "_G", "_B", "_M", "_Y", "_O"};

// Table t of "looks_sprites" in every colour, each of its own size (t: 2,
// t_R: 10, t_G: 11 ...), over two frames of a looping second (each frame
// held: a key of no duration repeats its rectangle).
std::string looksSprites()
{
    std::string text;
    int size = 2;
    for (const char* suffix : kSuffixes) {
        const std::string n = std::to_string(size);
        text += std::string("t") + suffix + " = { Image0 = \"look\", SrcRect0 = { 0, 0, 4, 4 }, Size = { " + n + ", " +
                n + " },\n  Animation = { loop = 1, Frames = {\n" +
                "    { duration = 0.5, SrcRect0 = { 0, 0, 4, 4 } }, { duration = 0, SrcRect0 = { 0, 0, 4, 4 } },\n" +
                "    { duration = 0.5, SrcRect0 = { 4, 0, 8, 4 } }, { duration = 0, SrcRect0 = { 4, 0, 8, 4 } } } } }\n";
        size = size == 2 ? 10 : size + 1;
    }
    return text;
}

// Offers one texture, one sprite file and one scene, from which the tests build drawables either
// through a prototype file (load) or directly (make).
class DrawableKindsTest : public ZKTest::DrawableFixture
{
protected:
    void SetUp() override
    {
        // The texture, sprite file and scene must be registered before a test calls load, since
        // loading a prototype already builds the drawables that name them.
        DrawableFixture::SetUp();
        texture("look");
        addFile("looks_sprites", "looks_sprites.lua", looksSprites());
        addScene("dots", {"m", "n_R", "x", "start", "later"});
    }
    // Wraps the given behaviour text into a file with a single prototype called Look, so a test
    // writes only the part it is about.
    void load(const std::string& behaviour)
    {
        content->load("ChipPrototypes = { { Name = \"Look\", Behavior = { " + behaviour + " } } }\n");
    }
    // Builds one drawable the way a prototype entry would. For a scene, the table argument holds
    // the event text instead of a sprite table. The fixture keeps ownership, so callers must not
    // delete the result; it is null for an unknown type.
    Drawable* make(const std::string& type, const std::string& table, const std::string& suffix)
    {
        Drawable* drawable = createDrawable(type, type == "Scene" ? "dots" : "looks_sprites", table, suffix, 0);
        if (drawable != nullptr)
            owned.emplace_back(drawable);
        return drawable;
    }
    void TearDown() override
    {
        // The drawables have to give back their sprites and scenes while the managers still exist,
        // and the base destroys those.
        owned.clear();
        DrawableFixture::TearDown();
    }
    std::vector<std::unique_ptr<Drawable>> owned;
};

TEST_F(DrawableKindsTest, EntriesMakeTheirKindWithTheColourSuffixUnlessTheFifthValueIsSet)
{
    // A layer is cut to a whole number, 2.7 to 2. The Bogus entry leaves no gap, so the first
    // scene, fifth in the text, is at index 3. A fifth value of 1 drops the suffix: t stays the
    // table of size 2 and n%s becomes plain n.
    load("{ Name = \"Simple\", MultipleColors = 1, OnIdleDrawables = {\n"
         "  { \"Sprite\", \"looks_sprites\", \"t\", 3 }, { \"Sprite\", \"looks_sprites\", \"t\", 3, 1 },\n"
         "  { \"AnimSprite\", \"looks_sprites\", \"t\", 2.7 }, { \"Bogus\", \"looks_sprites\", \"t\", 1 },\n"
         "  { \"Scene\", \"dots\", \"n%s(0.5)\", 4 }, { \"Scene\", \"dots\", \"n%s\", 4, 1 } } }");
    // MultipleColors makes one prototype for a colour, named with its suffix; this one should read
    // t_G, whose size is 11.
    const ChipPrototype* green = content->manager().findPrototype("Look_G");
    ASSERT_NE(green, nullptr);
    const DrawablesGroup& idle = green->mBehaviors.getObjects().front()->getOnIdleDrawables();
    ASSERT_EQ(idle.getCount(), 5) << "the unknown type gives none";
    std::vector<Drawable*> d(idle.begin(), idle.end());

    struct Case
    {
        int index;
        const char* kind;
        int layer;
        float size;  // of the sprite kinds: t_G is 11, t is 2
        const char* marker;  // of the scene kinds
    } cases[] = {
        {0, "Sprite", 3, 11.0f, ""},   {1, "Sprite", 3, 2.0f, ""},      {2, "AnimSprite", 2, 11.0f, ""},
        {3, "Scene", 4, 0.0f, "n_G"}, {4, "Scene", 4, 0.0f, "n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(d[c.index]->getLayer(), c.layer);
        const bool anim = dynamic_cast<AnimSpriteDrawable*>(d[c.index]) != nullptr;
        // An animated sprite passes this cast too, as its class derives from the sprite drawable;
        // the flag taken above tells the two kinds apart.
        if (auto* sprite = dynamic_cast<SpriteDrawable*>(d[c.index])) {
            EXPECT_EQ(anim ? "AnimSprite" : "Sprite", std::string(c.kind));
            EXPECT_EQ(sprite->getSprite()->getSize().x, c.size);
        } else {
            auto* scene = dynamic_cast<SceneDrawable*>(d[c.index]);
            ASSERT_NE(scene, nullptr);
            EXPECT_EQ(std::string(c.kind), "Scene");
            ASSERT_EQ(scene->getEvents().size(), 1u);
            EXPECT_EQ(scene->getEvents()[0].marker, c.marker);
        }
    }
    // The colourless kind of a multicolour behaviour reads the red table.
    const DrawablesGroup& red = content->manager().findPrototype("Look_R")->mBehaviors.getObjects().front()->getOnIdleDrawables();
    // Size 10 belongs to t_R. The plain t would give 2, so the number shows which table was read.
    EXPECT_EQ(static_cast<SpriteDrawable*>(*red.begin())->getSprite()->getSize().x, 10.0f);
}

TEST_F(DrawableKindsTest, AnAnimatedSpriteRestartsWhenShownAgainUnlessItsGroupKeepsItRunning)
{
    load("{ Name = \"Simple\" }");
    for (bool restart : {true, false}) {
        SCOPED_TRACE(restart);
        auto* anim = static_cast<AnimSpriteDrawable*>(make("AnimSprite", "t", ""));
        anim->setRestartOnShow(restart);
        // One frame of the game: set the visibility, draw, then let time pass. A hidden drawable
        // is still drawn and updated here.
        auto step = [&](bool visible, float dt) {
            anim->setVisible(visible);
            anim->draw(nullptr, 0, 0);
            anim->update(dt);
        };
        step(true, 0.3f);
        step(true, 0.1f);
        EXPECT_NEAR(anim->getAnimation()->getTime(), 0.4f, 1e-5f);
        // Time goes on while hidden: 0.4 + 0.2 + 0.05 = 0.65, still short of the one second loop.
        step(false, 0.2f);
        step(false, 0.05f);
        anim->setVisible(true);
        anim->draw(nullptr, 0, 0);
        // Read after a draw and before another update, so a restart shows as exactly 0 and not as
        // 0 plus a step.
        EXPECT_NEAR(anim->getAnimation()->getTime(), restart ? 0.0f : 0.65f, 1e-5f);
    }
}

// A clone drives its own sprite through the frames of the table, looping;
// the original's sprite stays where it was.
TEST_F(DrawableKindsTest, AClonedAnimatedSpriteAnimatesItsOwnSprite)
{
    load("{ Name = \"Simple\" }");
    auto* original = static_cast<AnimSpriteDrawable*>(make("AnimSprite", "t", "_B"));
    // Set away from its default of true, so that the check on the clone proves that the flag is
    // copied.
    original->setRestartOnShow(false);
    std::unique_ptr<Drawable> copy(original->clone());
    auto* clone = static_cast<AnimSpriteDrawable*>(copy.get());
    EXPECT_FALSE(clone->isRestartOnShow());
    EXPECT_NE(clone->getSprite(), original->getSprite());
    struct Step
    {
        float dt;
        float left;  // of the source rectangle: frame 1 at 0, frame 2 at 4
    } steps[] = {{0.2f, 0.0f}, {0.4f, 4.0f}, {0.5f, 0.0f}};
    // The clone's clock reads 0.2 in the first frame, 0.6 in the second, then 1.1, which wraps to
    // 0.1 and shows the first frame again.
    for (const Step& s : steps) {
        clone->update(s.dt);
        EXPECT_EQ(clone->getSprite()->getSrcRect(0).left, s.left) << clone->getAnimation()->getTime();
    }
    // The original was never updated; had the two shared a sprite, the second step would have
    // moved this rectangle as well.
    EXPECT_EQ(original->getSprite()->getSrcRect(0).left, 0.0f);
}

// Behaviours read from the prototype file keep their idle animations running
// when shown again; the registry's copies (taken earlier) restart them.
TEST_F(DrawableKindsTest, IdleGroupsOfPrototypesKeepRunningWhileRegistryCopiesRestart)
{
    load("{ Name = \"Bomb\", OnIdleDrawables = { { \"AnimSprite\", \"looks_sprites\", \"t\", 1 } },\n"
         "  HotspotDrawables = { { \"AnimSprite\", \"looks_sprites\", \"t\", 1 } } }");
    Behavior* prototype = content->manager().findPrototype("Look")->mBehaviors.getObjects().front();
    EXPECT_FALSE((*prototype->getOnIdleDrawables().begin())->isRestartOnShow());
    // Only the idle group is told to keep running; the hotspot group of the same behaviour keeps
    // the default and restarts.
    EXPECT_TRUE((*prototype->getHotspotDrawables().begin())->isRestartOnShow());
    // Makes a new behaviour from the registry's copy of this type, and the caller owns it. It
    // already has idle drawables, though the prototype is not passed in.
    std::unique_ptr<Behavior> created(createBehavior(prototype->getType(), 0));
    EXPECT_TRUE((*created->getOnIdleDrawables().begin())->isRestartOnShow());
}

TEST_F(DrawableKindsTest, SceneEventsPlayEachMarkerOnceOnTheDrawablesClock)
{
    load("{ Name = \"Simple\" }");
    // The suffix turns n%s into n_R, a marker that the scene of the fixture has. The number in
    // brackets is the event's time in seconds.
    auto* drawable = static_cast<SceneDrawable*>(make("Scene", "m(0.5);n%s(1.25)", "_R"));
    AE::ISceneNode* scene = drawable->getScene();
    struct Step
    {
        float clock;
        bool m, n;
    } steps[] = {{0.25f, false, false}, {0.5f, true, false}, {0.75f, true, false}, {1.0f, true, false}, {1.25f, true, true}};
    // An event fires on the update that reaches its time, equality included: m starts when the
    // clock reads 0.5. Steps of 0.25 are exact in binary, so the comparison does not hang on
    // rounding.
    for (const Step& s : steps) {
        drawable->update(0.25f);
        EXPECT_NEAR(drawable->getTime(), s.clock, 1e-5f);
        EXPECT_EQ(isPlaying(scene, "m"), s.m) << s.clock;
        EXPECT_EQ(isPlaying(scene, "n_R"), s.n) << s.clock;
    }
    // Past the last event the clock stops and nothing plays again.
    scene->stopAllMarkers(true, true);
    // After the last event the clock takes one more step, 1.25 + 0.25 = 1.5, and then stands
    // still; running on through all eight updates it would read 3.25. The markers were stopped
    // first, so one that fired twice would be seen playing.
    for (int i = 0; i < 8; ++i)
        drawable->update(0.25f);
    EXPECT_NEAR(drawable->getTime(), 1.5f, 1e-5f);
    EXPECT_FALSE(isPlaying(scene, "m"));
    EXPECT_FALSE(isPlaying(scene, "n_R"));

    auto* at0 = static_cast<SceneDrawable*>(make("Scene", "x", "_R"));
    EXPECT_FALSE(isPlaying(at0->getScene(), "x"));
    // Even an event at time 0 waits for an update: building the drawable alone starts nothing.
    at0->update(0.016f);
    EXPECT_TRUE(isPlaying(at0->getScene(), "x")) << "an event without a time fires at the first update";
}

TEST_F(DrawableKindsTest, ACloneOfASceneReplaysItsTimeZeroEventsAtOnce)
{
    load("{ Name = \"Simple\" }");
    auto* original = static_cast<SceneDrawable*>(make("Scene", "start;later(2)", ""));
    original->setAlpha(0.25f);
    original->setVisible(true);
    // Moves the original's clock off 0 and fires its first event, so the clone's clock of 0 below
    // cannot simply be a copied value.
    original->update(0.1f);
    ASSERT_TRUE(isPlaying(original->getScene(), "start"));
    std::unique_ptr<Drawable> copy(original->clone());
    auto* scene = static_cast<SceneDrawable*>(copy.get());
    // The clone has had no update yet, unlike a drawable fresh from make, which would not be
    // playing at this point.
    EXPECT_TRUE(isPlaying(scene->getScene(), "start"));
    EXPECT_FALSE(isPlaying(scene->getScene(), "later"));
    EXPECT_EQ(scene->getTime(), 0.0f);
    EXPECT_TRUE(scene->isVisible());
    EXPECT_EQ(scene->getAlpha(), 0.25f);
    EXPECT_NE(scene->getScene(), original->getScene());
}

// parseEvents is static and works on text alone, so this test needs no fixture, scene or device.
TEST(SceneEventTextTest, OnlyPercentSStandsForTheSuffixAndOverLongPartsAreLeftOut)
{
    // A marker name may have 31 characters as written: t31 is kept, and with one more letter it is
    // dropped while the event after it survives.
    const std::string t31(31, 'a');
    // The same limit holds for the time: 31 digits are read as 1e30, and a 32nd drops the whole
    // event.
    const std::string time31 = "1" + std::string(30, '0');
    struct Case
    {
        std::string text;
        std::string suffix;
        std::vector<std::pair<std::string, float>> events;
    } cases[] = {
        {"m(0.5);n%s(1.25)", "_R", {{"m", 0.5f}, {"n_R", 1.25f}}},
        {"x", "_R", {{"x", 0.0f}}},
        {"a%n", "_R", {{"a%n", 0.0f}}},
        {"%s%s(2);%d%x%%", "_G", {{"_G_G", 2.0f}, {"%d%x%%", 0.0f}}},
        {"", "_R", {}},
        {";;", "_R", {}},
        {t31 + "(1)", "", {{t31, 1.0f}}},
        {t31 + "b(1);ok(2)", "", {{"ok", 2.0f}}},
        {"%s%s%s%s%s%s%s%s(3)", "_LONGER_SUFFIX", {}},
        {"%s%s%s%s%s%s%s%s(3)", "_SUFFIX", {{"_SUFFIX_SUFFIX_SUFFIX_SUFFIX_SUFFIX_SUFFIX_SUFFIX_SUFFIX", 3.0f}}},
        {"t(" + time31 + ")", "", {{"t", 1e30f}}},
        {"t(" + time31 + "0);u", "", {{"u", 0.0f}}},
    };
    // The name limit applies before the suffix is put in. Eight times %s is 16 characters as
    // written; with _SUFFIX it grows to 8 * 7 = 56 and is kept, while _LONGER_SUFFIX makes it 8 *
    // 14 = 112 and the event is left out.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<SceneDrawable::Event> events = SceneDrawable::parseEvents(c.text, c.suffix);
        ASSERT_EQ(events.size(), c.events.size());
        for (size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].marker, c.events[i].first);
            EXPECT_FLOAT_EQ(events[i].time, c.events[i].second);
            EXPECT_FALSE(events[i].fired);
        }
    }
}

TEST_F(DrawableKindsTest, ASpriteIsDrawnOneCellLargeWhiteWithItsAlpha)
{
    load("{ Name = \"Simple\" }");
    Drawable* sprite = make("Sprite", "t", "");
    Drawable* anim = make("AnimSprite", "t", "_G");
    FieldDrawContext context;
    context.cellSize = 20;
    // The two tables have sizes 2 and 11, yet both drawables must fill the same cell, so the size
    // comes from the context and not from the table.
    for (Drawable* drawable : {sprite, anim}) {
        drawable->setAlpha(0.5f);
        ASSERT_TRUE(renderer->beginFrame());
        // The recording is emptied for each drawable, so the vertex count and the bounds below
        // belong to one quad.
        device.draws.clear();
        drawable->draw(&context, 10, 12);
        renderer->flush();
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        unsigned vertices = 0;
        for (const auto& d : device.draws) {
            for (unsigned i = 0; i < d.vertexCount; ++i, ++vertices) {
                float xy[2];
                std::uint32_t argb = 0;
                const unsigned char* v = d.vertices.data() + static_cast<size_t>(i) * device.stride;
                std::memcpy(xy, v, sizeof xy);
                // The colour is a 32 bit value 12 bytes into the vertex, with alpha in its top
                // byte.
                std::memcpy(&argb, v + 12, sizeof argb);
                minX = std::min(minX, xy[0]);
                maxX = std::max(maxX, xy[0]);
                minY = std::min(minY, xy[1]);
                maxY = std::max(maxY, xy[1]);
                // Alpha 0.5 gives 0.5 * 255 = 127.5, cut to 127 or 0x7F; the other three bytes
                // stay at full white.
                EXPECT_EQ(argb, 0x7FFFFFFFu);
            }
        }
        renderer->endFrame();
        EXPECT_EQ(vertices, 4u);
        // The position is the top left corner: a cell of 20 drawn at 10, 12 reaches 30 and 32.
        EXPECT_EQ(minX, 10.0f);
        EXPECT_EQ(maxX, 30.0f);
        EXPECT_EQ(minY, 12.0f);
        EXPECT_EQ(maxY, 32.0f);
    }
}

} // namespace

// The shipped chip art: every prototype in every look draws from the chip
// sheet, the chain bomb's count scene and the distortion normal maps load.

#include "chip_selector.h"
#include "config_manager.h"
#include "distortion_strategy.h"
#include "object_factory.h"
#include "particle_system.h"
#include "support/media_root.h"

namespace {

// Builds the services by hand over the shipped media instead of using the fixture, creates a chip
// of each prototype and renders it in five states, then checks the chain bomb's scene and the
// distortion sprites.
TEST(ShippedChipArtTest, EveryPrototypeDrawsItsLooksFromTheChipSheet)
{
    const ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    ZK::ScreenFitSettings settings;
    settings.designWidth = 80;
    settings.designHeight = 48;
    // The override takes the address of a local, so it is set back to null at the end of the test.
    ZK::RenderSystem::setScreenFitOverride(&settings);
    ZK::EngineAllocators allocators;
    allocators.initialize();
    ZK::LogSystem log;
    ZK::FileSystem files;
    ZK::ConfigManager configuration;
    files.loadLocations();
    ZK::SoundManager sound;
    ZK::ObjectFactory factory;
    ZK::ParticleSystem particles;
    RecordingRenderDevice device;
    // These three are held by pointer so that they can be destroyed in a chosen order at the end,
    // while the services above leave with the scope.
    auto textures = std::make_unique<ZK::TextureManager>();
    auto sprites = std::make_unique<ZK::SpriteManager<ZK::Sprite>>();
    auto renderer = std::make_unique<ZK::RenderSystem>(nullptr);
    renderer->initialize(&device);
    // Comes after the sprite, texture and render services, which the drawables of the prototypes
    // need when they are built.
    ChipManager::createInstance();
    ChipManager& manager = *ChipManager::getInstance();

    std::vector<std::pair<std::string, Chip*>> chips;
    for (const auto& entry : manager.getPrototypes())
        chips.emplace_back(entry.first, manager.createChipByName(entry.first, 1, 1, 0, {}));
    // Uploads what creating the chips has asked for, before the first frame draws with it.
    textures->processUploads();

    FieldDrawContext context;
    // The chips were created at column 1, row 1, so with cells of 43 pixels they are rendered at
    // 43, 43.
    context.cellSize = 43;
    ZKTest::RecordingDrawQueue queue;
    struct Look
    {
        const char* name;
        bool marked, inGroup;
        int scheduled;
    } looks[] = {{"idle", false, false, 0}, {"select", true, false, 0}, {"in group", false, true, 0},
                 {"hotspot", false, false, 0}, {"detonate", false, false, 1}};
    for (const auto& [name, chip] : chips) {
        ASSERT_NE(chip, nullptr) << name;
        // The same chip goes through all looks, so every row sets all three fields and nothing is
        // left over from the look before.
        for (const Look& look : looks) {
            SCOPED_TRACE(testing::Message() << name << " " << look.name);
            chip->mMarked = look.marked;
            chip->mInGroup = look.inGroup;
            chip->mDestroyScheduled = look.scheduled;
            // The wave lies on the chip's cell for the hotspot look only.
            context.hotspotTimer = std::string(look.name) == "hotspot" ? 1.5f : 50.0f;
            ASSERT_TRUE(renderer->beginFrame());
            device.draws.clear();
            // Rendering only queues the drawables; drawAll then draws them by layer and empties
            // the queue for the next look.
            chip->mBehaviors.render(&queue, context, chip, 43, 43);
            queue.drawAll(context);
            renderer->flush();
            // Without this check a look that draws nothing would pass, as the loop below would
            // have nothing to test.
            EXPECT_FALSE(device.draws.empty());
            for (const auto& d : device.draws)
                EXPECT_EQ(device.textureSizes[d.texture], std::make_pair(480, 384)) << "the chip sheet";
            renderer->endFrame();
        }
    }

    // The chain bomb shows its count in the scene of its first idle drawable.
    const ChipPrototype* chainBomb = manager.findPrototype("ChainBomb_B");
    ASSERT_NE(chainBomb, nullptr);
    Behavior* behaviour = chainBomb->mBehaviors.getObjects().front();
    auto* scene = dynamic_cast<SceneDrawable*>(*behaviour->getOnIdleDrawables().begin());
    ASSERT_NE(scene, nullptr);
    // The scene must contain a node of exactly this name; renaming it in the art breaks the
    // lookup.
    EXPECT_NE(scene->getScene()->findChild("#limit"), nullptr);

    DistortionFromExplosionStrategy explosion;
    DistortionFromTorchStrategy torch;
    // A size of 64 shows that the strategy found its sprite in the shipped files.
    for (DistortionStrategy* strategy : std::initializer_list<DistortionStrategy*>{&explosion, &torch}) {
        strategy->initialize();
        EXPECT_EQ(strategy->getSprite()->getSize().x, 64.0f);
    }

    for (const auto& entry : chips)
        entry.second->mDead = true;
    // The order runs from users to services: the chips and the behaviour registry hold drawables
    // with sprites, so they go before the sprite manager, which goes before the textures and the
    // renderer.
    ChipManager::destroyInstance();
    clearBehaviorPrototypes();
    ChipSelector::clearRegistry();
    renderer->clearRenderData();
    sprites.reset();
    // Whatever the texture manager prints while it is destroyed is captured and dropped, which
    // keeps it out of the test output.
    testing::internal::CaptureStdout();
    textures.reset();
    testing::internal::GetCapturedStdout();
    renderer.reset();
    ZK::RenderSystem::setScreenFitOverride(nullptr);
}

} // namespace
