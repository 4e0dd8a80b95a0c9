/*
 * Checks the field renderer at several depths: its own bookkeeping without a field, the shipped
 * art files, whole frames over a recording device, and pixels drawn by OpenGL. The field tests
 * share one generated set of Lua art, in which the images carry telling names, so a recorded draw
 * can be traced to the part that made it. The frame and pixel fixtures follow one path: write the
 * files, build the field, build its renderer and attach it, load a level, then step the field
 * until play has begun. Teardown runs the other way, renderer before field and field before
 * particle system.
 */
#include "game_field_renderer.h"

#include "field_particle_fixture.h"
#include "game_level/game_field_effect.h"
#include "hint_finder.h"
#include "particle_fx_drawable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Counts the CountedEffect objects now alive. A test hands effects over with `new` and later
// expects zero here, which proves that the renderer's effect list deleted them.
int sEffects = 0;

// One generated Lua file: the id under which the code asks for it, and its source text. The
// fixtures register these in different ways, so the file name is left to them.
struct ArtFile
{
    const char* id;
    std::string text;
};

// The field's art for tests, every sprite a 16-pixel square of an image of
// its own name: three cell sprites (or `cellSprites`), the glint playing
// "glint" for half a second, one shadow per column ("shadow_<column>") and
// the two normal maps (64 x 64).
std::vector<ArtFile> testFieldArt(int columns, int cellSprites = 3)
{
    // The order matters: a cell of solidity s is drawn with entry s - 1, so "cell" serves solidity
    // 1 and "tile2" solidity 3. With four names here, `cellSprites` must not exceed 4.
    const char* const cells[] = {"cell", "tile1", "tile2", "tile3"};
    // `size` sets only the sprite's Size entry; the source rectangle stays 16 by 16 whatever is
    // passed.
    auto sprite = [](const std::string& name, const std::string& image, int size = 16) {
        const std::string n = std::to_string(size);
        return name + " = { Image0 = \"" + image + "\", SrcRect0 = { 0, 0, 16, 16 }, Size = { " + n + ", " + n +
               " } }\n";
    };
    std::string list = "CellSprites = {\n";
    std::string sprites;
    for (int i = 0; i < cellSprites; ++i) {
        list += std::string("  { file = \"game_field_sprites\", table = \"") + cells[i] + "\" },\n";
        sprites += sprite(cells[i], cells[i]);
    }
    list += "}\n";
    // One play lasts 0.5 s: the first frame holds for half a second, the closing frame has no
    // duration, and loop = 0 stops it there. The glint test counts its frames from this length.
    sprites += "s_blind_tile = { Image0 = \"glint\", SrcRect0 = { 0, 0, 16, 16 }, Size = { 16, 16 },\n"
               "  Animation = { loop = 0, Frames = { { duration = 0.5, SrcRect0 = { 0, 0, 16, 16 } },\n"
               "    { duration = 0, SrcRect0 = { 0, 0, 16, 16 } } } } }\n";
    // With zero columns no shadow sprite is written, which is enough for a renderer built without
    // a field, since that makes no column shadows.
    for (int c = 0; c < columns; ++c)
        sprites += sprite("s_p_" + std::to_string(c) + "_shadows_psd", "shadow_" + std::to_string(c));
    const std::string normals = sprite("explosion_normalmap", "normal", 64) + sprite("fire_normalmap", "normal", 64);
    return {{"cells_lua", list}, {"game_field_sprites", sprites}, {"normalmaps_sprites", normals}};
}

// A field effect that counts its instances.
class CountedEffect : public GameFieldEffect
{
public:
    CountedEffect() : GameFieldEffect(0) { ++sEffects; }
    ~CountedEffect() override { --sEffects; }
    void update(float) override {}
};

// A drawable that only has a layer.
class LayerDrawable : public Drawable
{
public:
    explicit LayerDrawable(int layer) : Drawable(layer) {}
    void draw(const FieldDrawContext*, int, int) override {}
    Drawable* clone() const override { return new LayerDrawable(mLayer); }
    bool isAlive() const override { return true; }
    void update(float) override {}
};

// Provides what a GameFieldRenderer reads in its constructor when it has no field: the tile break
// effect, the cell list, the sprite file and the normal maps. The tests here can therefore pass a
// null field and look at the renderer alone.
class GameFieldRendererTest : public FieldParticleFixture
{
protected:
    void SetUp() override
    {
        FieldParticleFixture::SetUp();
        addEffect("explosion_orange_tile_fx", burstEffect());
        // The test keeps a reference of its own on each image, beside those of the sprites that
        // come and go with a renderer. "tile3" and the shadows are absent because the art below is
        // made with three cell sprites and no columns.
        for (const char* image : {"cell", "tile1", "tile2", "glint", "normal"})
            texture(image, 16, 16)->addRef();
        for (const ArtFile& file : testFieldArt(0))
            addScript(file.id, file.text);
        // The counter is static and outlives a test, so a test that ended early must not pass its
        // count on to the next one.
        sEffects = 0;
    }
};

using GameFieldRendererDeathTest = GameFieldRendererTest;

// Playable rows start at 1, so the origin is moved up by one cell and row 1 then begins at the
// placed point. For cell size 43 placed at (100, 200) the origin is (100, 200 - 43) = (100, 157),
// and cell position (1.5, 2.5) falls at (64.5 + 100, 107.5 + 157) = (164.5, 264.5).
TEST_F(GameFieldRendererTest, TheOriginLiesOneCellAboveThePlacedField)
{
    struct Case
    {
        int cellSize;
        ZK::Vector2 placed;
        ZK::Vector2 origin;
        ZK::Vector2 cellCentre;  // screen point of cell position (1.5, 2.5)
    } cases[] = {
        {43, ZK::Vector2(100, 200), ZK::Vector2(100, 157), ZK::Vector2(164.5f, 264.5f)},
        {50, ZK::Vector2(0, 0), ZK::Vector2(0, -50), ZK::Vector2(75, 75)},
        {43, ZK::Vector2(-20.5f, 10), ZK::Vector2(-20.5f, -33), ZK::Vector2(44, 74.5f)},
    };
    for (const Case& c : cases) {
        GameFieldRenderer renderer(nullptr, c.cellSize);
        // The one-cell shift comes with setPosition; a renderer that has not been placed yet still
        // has its origin at zero.
        EXPECT_EQ(renderer.getOrigin(), ZK::Vector2(0, 0));
        renderer.setPosition(c.placed);
        EXPECT_EQ(renderer.getOrigin(), c.origin) << c.cellSize;
        const ZK::Vector2 centre = ZK::Vector2(1.5f, 2.5f) * static_cast<float>(c.cellSize) + renderer.getOrigin();
        EXPECT_EQ(centre, c.cellCentre) << c.cellSize;

        GameFieldRenderer twoFloats(nullptr, c.cellSize);
        twoFloats.setPosition(c.placed.x, c.placed.y);
        EXPECT_EQ(twoFloats.getOrigin(), c.origin) << c.cellSize;
        // Only moved: the view is neither scaled nor turned.
        EXPECT_EQ(twoFloats.getTransform().scale, ZK::Vector2(1, 1));
        EXPECT_EQ(twoFloats.getTransform().angle, 0.0f);
        EXPECT_FALSE(twoFloats.getTransform().useMatrix);
    }
}

TEST_F(GameFieldRendererTest, TheTemplateAndTheEffectListComeAndGoWithTheRenderer)
{
    // Without a field the renderer makes no column shadows.
    auto renderer = std::make_unique<GameFieldRenderer>(nullptr, 43);
    EXPECT_EQ(renderer->getField(), nullptr);
    EXPECT_EQ(renderer->getCellSprites().size(), 3u);
    EXPECT_TRUE(renderer->getColumnShadows().empty());
    EXPECT_EQ(renderer->getCellSize(), 43);
    EXPECT_EQ(renderer->getDistortionStrength(), 1.0f);
    ZK::ParticleFX* tileBreak = renderer->getTileBreakEffect();
    ASSERT_NE(tileBreak, nullptr);
    EXPECT_EQ(tileBreak->mName, "explosion_orange_tile_fx");
    // The template counts as an active effect for the renderer's whole life, so the tests below
    // see an active count of 1, not 0, when no tile break is playing.
    EXPECT_TRUE(particles->isActive(tileBreak));
    ASSERT_NE(renderer->getEffectList(), nullptr);
    EXPECT_TRUE(renderer->getEffectList()->isEnabled());
    EXPECT_TRUE(renderer->getEffectList()->getEffects().empty());

    renderer->getEffectList()->add(new CountedEffect);
    renderer->getEffectList()->add(new CountedEffect);
    // Destroying the renderer has two effects to show: the list deletes both effects it was given,
    // taking the counter from 2 to 0, and the template goes back to the particle system, which
    // then has nothing active and one released effect of that name.
    renderer.reset();
    EXPECT_EQ(sEffects, 0);
    EXPECT_FALSE(particles->isActive(tileBreak));
    EXPECT_EQ(particles->getActiveCount(), 0u);
    EXPECT_EQ(particles->getReleasedCount("explosion_orange_tile_fx"), 1u);
}

TEST_F(GameFieldRendererTest, TheDrawQueueKeepsEachDrawableWithItsPlaceAndLayerButNotOwnsIt)
{
    GameFieldRenderer renderer(nullptr, 43);
    // These live on the stack, so a queue that deleted its entries would crash here. Whoever
    // queues a drawable must keep it alive until the queue has been drawn or cleared.
    LayerDrawable low(3);
    LayerDrawable high(20);
    // Added with the higher layer first and with one drawable twice: the queue keeps the order of
    // the calls and makes an entry for each of them, without sorting or merging at this point.
    renderer.addDrawable(&high, 86.0f, 129.0f);
    renderer.addDrawable(&low, -21.0f, 0.5f);
    renderer.addDrawable(&high, 0.0f, 0.0f);
    const auto& queue = renderer.getDrawQueue();
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue[0].drawable, &high);
    EXPECT_EQ(queue[0].x, 86.0f);
    EXPECT_EQ(queue[0].y, 129.0f);
    EXPECT_EQ(queue[0].layer, 20);
    EXPECT_EQ(queue[1].drawable, &low);
    EXPECT_EQ(queue[1].x, -21.0f);
    EXPECT_EQ(queue[1].y, 0.5f);
    EXPECT_EQ(queue[1].layer, 3);
    renderer.clearDrawQueue();
    EXPECT_TRUE(renderer.getDrawQueue().empty());
    // Resetting leaves a queue alone: it belongs to the frame being drawn.
    renderer.addDrawable(&low, 1.0f, 2.0f);
    renderer.reset();
    EXPECT_EQ(renderer.getDrawQueue().size(), 1u);
}

TEST_F(GameFieldRendererTest, DistortionsStartWithTheirWholeTimeAndResetDropsThemWithTheFieldEffects)
{
    GameFieldRenderer renderer(nullptr, 43);
    // `timeLeft` starts equal to `duration` and is what counts down, so the two items begin with
    // 0.5 s and 4 s to go.
    renderer.addDistortion(ZK::Vector2(64.5f, 107.5f), ZK::Vector2(0.1f, 0.1f), 0.5f, 0);
    renderer.addDistortion(ZK::Vector2(10, 20), ZK::Vector2(1, 2), 4.0f, 1);
    const auto& items = renderer.getDistortions();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].position, ZK::Vector2(64.5f, 107.5f));
    EXPECT_EQ(items[0].scale, ZK::Vector2(0.1f, 0.1f));
    EXPECT_EQ(items[0].duration, 0.5f);
    EXPECT_EQ(items[0].timeLeft, 0.5f);
    EXPECT_EQ(items[0].kind, 0);
    EXPECT_EQ(items[1].timeLeft, 4.0f);
    EXPECT_EQ(items[1].kind, 1);

    renderer.getEffectList()->add(new CountedEffect);
    // The reset empties both lists and deletes the listed effect, yet the effect list itself stays
    // in place and enabled, ready for the next level's effects.
    renderer.reset();
    EXPECT_TRUE(renderer.getDistortions().empty());
    EXPECT_TRUE(renderer.getEffectList()->getEffects().empty());
    EXPECT_EQ(sEffects, 0);
    EXPECT_TRUE(renderer.getEffectList()->isEnabled());
}

TEST_F(GameFieldRendererTest, ATileBreakPlaysAsACloneInLayerOneUntilItHasPlayedOut)
{
    GameFieldRenderer renderer(nullptr, 43);
    ZK::ParticleFX* tileBreak = renderer.getTileBreakEffect();
    const ZK::Vector2 templateAt = tileBreak->mPosition;
    // The spawn clones the template and moves the clone, so two effects are active afterwards and
    // the template's own position must be unchanged. A template that moved would carry one tile's
    // place into later clones.
    renderer.spawnTileBreak(ZK::Vector2(107.0f, 150.0f), 2);
    ASSERT_EQ(particles->getLayerCount(), 1u);
    EXPECT_EQ(particles->getActiveCount(), 2u);
    EXPECT_EQ(tileBreak->mPosition, templateAt);

    // Drawn in the layer-1 pass only.
    particles->updateLayers(0.06f);
    // The same particles are asked for twice, first in the layer 0 pass, which must queue nothing,
    // then in layer 1. The update before gives the burst time to emit, without which the second
    // check would have nothing to find.
    EXPECT_TRUE(queued([&] { particles->renderLayer(0, 1.0f); }).empty());
    const auto vertices = queued([&] { particles->renderLayer(1, 1.0f); });
    ASSERT_FALSE(vertices.empty());
    for (const QueuedVertex& v : vertices) {
        EXPECT_NEAR(v.x, 107.0f, 32.0f);
        EXPECT_NEAR(v.y, 150.0f, 32.0f);
    }

    // The bound of 60 frames gives the burst about a second to die out and keeps a clone that
    // never ends from hanging the test. Afterwards the clone is in the released cache and only the
    // template is still active.
    for (int frame = 0; frame < 60 && particles->getLayerCount() > 0; ++frame)
        particles->updateLayers(1.0f / 60.0f);
    EXPECT_EQ(particles->getLayerCount(), 0u);
    EXPECT_EQ(particles->getActiveCount(), 1u);
    EXPECT_TRUE(particles->isActive(tileBreak));
    EXPECT_EQ(particles->getReleasedCount("explosion_orange_tile_fx"), 1u);
}

// Every broken tile clones the template, and the clones never come out of
// the cache again: without its bound every clone given back would stay
// until the particle system goes.
TEST_F(GameFieldRendererTest, TenThousandTileBreaksLeaveNoMoreEffectsThanEverPlayedAtOnce)
{
    GameFieldRenderer renderer(nullptr, 43);
    const int kBreaks = 10000;
    const int kFrames = 20 * 60;
    // Starts from the effects already out, the template among them, so the peak is comparable with
    // the active count at the end.
    size_t peak = particles->getActiveCount();
    int spawned = 0;
    // Runs 1200 spawning frames and then goes on until the last clones have played out, because
    // the final counts hold only once no layer has an effect left.
    for (int frame = 0; frame < kFrames || particles->getLayerCount() > 0; ++frame) {
        // Spread evenly over the 20 seconds.
        const int due = frame < kFrames ? (frame + 1) * kBreaks / kFrames : kBreaks;
        // Integer division spreads the breaks without losing any to rounding: 8 are due after the
        // first frame, 16 after the second, 25 after the third, and exactly 10000 after frame
        // 1200. The loop makes up the difference each time.
        for (; spawned < due; ++spawned)
            renderer.spawnTileBreak(ZK::Vector2(static_cast<float>(spawned % 12) * 43.0f, 43.0f), 2);
        // Measured after the spawns and before the update, which is when the most effects are out
        // in a frame; the update may give finished clones back.
        peak = std::max(peak, particles->getActiveCount());
        particles->updateLayers(1.0f / 60.0f);
        // Allows ten more seconds after the last spawn, so an effect that never finishes fails the
        // test instead of looping for ever.
        ASSERT_LT(frame, kFrames + 600);
    }
    EXPECT_EQ(spawned, kBreaks);
    // More than ten at once shows that the clones really overlapped; otherwise the bound on the
    // cache would be met without proving anything.
    EXPECT_GT(peak, 10u);
    EXPECT_LT(peak, 1000u);
    // The cache keeps no more than were ever out at once, the template among
    // them; the template itself is still out.
    EXPECT_LE(particles->getReleasedCount(), peak);
    EXPECT_EQ(particles->getActiveCount(), 1u);
    EXPECT_TRUE(particles->isActive(renderer.getTileBreakEffect()));
    EXPECT_LE(particles->getActiveCount() + particles->getReleasedCount(), peak + 1);
}

// The particle system deletes every effect that is out when it goes; the
// field's parts that still hold one then have nothing to give back.
TEST_F(GameFieldRendererTest, PartsOutlivingTheParticleSystemGoQuietly)
{
    addEffect("hint_fx", endlessEffect());
    auto renderer = std::make_unique<GameFieldRenderer>(nullptr, 43);
    renderer->spawnTileBreak(ZK::Vector2(1, 2), 1);
    // HintFinder is given the address of this value, so it is declared first and outlives the
    // finder.
    float idle = 0.0f;
    auto hint = std::make_unique<HintFinder>(nullptr, &idle);
    auto drawable = std::make_unique<ParticleFXDrawable>("hint_fx", 1);
    // The reverse of the usual order: the system goes while the three objects still hold effects
    // it has deleted. Their destructors must notice that and not give back or touch those
    // pointers.
    particles.reset();
    drawable.reset();
    hint.reset();
    renderer.reset();
}

TEST_F(GameFieldRendererDeathTest, BrokenCellListsAreFatalAndSaySo)
{
    // Makes a fatal error end the process instead of waiting for an answer. The exit code 255
    // expected below is how that ending shows itself.
    ZKTest::answerFatalWithCancel();
    struct Case
    {
        const char* text;  // null: no file
        const char* says;
    } cases[] = {
        {nullptr, "Failed to load script"},
        {"CellSprites = (", "Failed to load script"},
        {"Cells = {}", "Failed to open table"},
        {"CellSprites = { 7 }", "Failed to open table"},
    };
    // The first two cases fail while loading, one for want of a file and one on a syntax error.
    // The other two load, then fail to open a table: in one the `CellSprites` table is absent, in
    // the other its entry is a number.
    for (const Case& c : cases) {
        if (c.text != nullptr)
            addScript("cells_lua", c.text);
        else
            fileSystem->setFileLocation("cells_lua", "/gone.lua", "default");
        // The statement runs in a child process, so the fatal exit ends only the child and the
        // loop can go on to its next case.
        EXPECT_EXIT({ GameFieldRenderer renderer(nullptr, 43); }, testing::ExitedWithCode(255), c.says)
            << (c.text != nullptr ? c.text : "no file");
    }
}

TEST_F(GameFieldRendererDeathTest, AMissingTileBreakEffectIsFatal)
{
    ZKTest::answerFatalWithCancel();
    // Points the id at a file that does not exist, replacing the effect registered in SetUp. The
    // message has to contain the effect's id, so that a broken installation can be traced to it.
    fileSystem->setFileLocation("explosion_orange_tile_fx", "/gone.xml", "default");
    EXPECT_EXIT({ GameFieldRenderer renderer(nullptr, 43); }, testing::ExitedWithCode(255),
                "explosion_orange_tile_fx");
}

} // namespace

// The shipped field art: the cell list names three sprites of the field's
// sprite file, the glint plays once through its cells and stops, and every
// column of the widest field has its shadow, one default cell large.

#include "animation.h"
#include "config_manager.h"
#include "file_system.h"
#include "log_system.h"
#include "lua_script_2.h"
#include "sprite_manager.h"
#include "support/media_root.h"
#include "texture_manager.h"

namespace {

TEST(ShippedFieldArtTest, CellsTilesGlintAndShadowsLoad)
{
    // Redirects the media root to the shipped files, and must come before the locations are loaded
    // below, which are read from there.
    const ZKTest::MediaRootOverride media(ZK_MEDIA_DIR);
    ZK::LogSystem log;
    ZK::FileSystem files;
    ZK::ConfigManager configuration;
    files.loadLocations();
    // Held by pointer, unlike the other managers, so that the end of the test can choose the
    // moment it is destroyed.
    auto textures = std::make_unique<ZK::TextureManager>();
    ZK::SpriteManager<ZK::Sprite> sprites;

    ZK::LuaScript cells;
    ASSERT_TRUE(cells.load("cells_lua", "default"));
    ASSERT_TRUE(cells.openTable("CellSprites"));
    int count = 0;
    for (ZK::LuaScript::Iterator it = cells.begin(); it != cells.end(); ++it) {
        // Opens the entry the iterator stands on. It has to be closed again before the iterator
        // moves, so that the loop continues in `CellSprites`; the closeTable after the loop then
        // leaves that table too.
        ASSERT_TRUE(cells.openIteratedTable());
        std::string file;
        std::string table;
        EXPECT_TRUE(cells.getString("file", &file));
        EXPECT_TRUE(cells.getString("table", &table));
        cells.closeTable();
        ZK::Sprite* sprite = sprites.tryCreate(file, table, "default");
        EXPECT_NE(sprite, nullptr) << file << " " << table;
        ++count;
    }
    cells.closeTable();
    EXPECT_EQ(count, 3) << "a plain cell and two tile looks";

    ZK::Sprite* glint = sprites.create("game_field_sprites", "s_blind_tile", "default");
    ZK::Animation animation;
    // Binds the sprite to the animation, so that advancing the animation moves the sprite's own
    // source rectangle. The test compares its left edge before and after: at 0.12 s it must have
    // changed with the play still going, and one second more must end it.
    glint->bindAnimation(animation);
    ASSERT_TRUE(animation.load("game_field_sprites", "s_blind_tile", "default"));
    EXPECT_FALSE(animation.isLooped());
    const float first = glint->getSrcRect(0).left;
    animation.update(0.12f);
    EXPECT_TRUE(animation.isPlaying());
    EXPECT_NE(glint->getSrcRect(0).left, first) << "a later cell";
    animation.update(1.0f);
    EXPECT_TRUE(animation.isFinished());

    for (int column = 0; column < 32; ++column) {
        ZK::Sprite* shadow =
            sprites.tryCreate("game_field_sprites", "s_p_" + std::to_string(column) + "_shadows_psd", "default");
        ASSERT_NE(shadow, nullptr) << column;
        EXPECT_EQ(shadow->getSize().x, 43.0f);
    }
    // Sprites use textures, so they go first, while the texture manager still exists. The manager
    // is then destroyed with standard output captured, which keeps anything it prints out of the
    // test's output.
    sprites.destroyAll();
    testing::internal::CaptureStdout();
    textures.reset();
    testing::internal::GetCapturedStdout();
}

} // namespace

// A whole frame of a 4 x 4 field of 16-pixel cells over the recording
// device: every sprite has an image of its own name, so the draws tell what
// was drawn and in which order.

#include "chip.h"
#include "drawable_fixture.h"
#include "game_field.h"
#include "support/field_fixture.h"
#include "support/recording_mode.h"

namespace {

// Runs a real field and renderer over a device that records draws instead of showing them. Tests
// choose their art with useArt(), start a level with play(), then ask frame() for the order of the
// images or placesOf() for their positions.
class FieldFrameTest : public ZKTest::DrawableFixture
{
protected:
    void SetUp() override
    {
        DrawableFixture::SetUp();
        factory = std::make_unique<ZK::ObjectFactory>();
        particles = std::make_unique<ZK::ParticleSystem>();
        // Leaves the effects' time to the tests, which advance their own with explicit update
        // calls, so a frame can be repeated with the same result.
        particles->setUpdateEnabled(false);
        // A hotspot period of 1 makes the tiles glint once a second, the timing that the two glint
        // tests step through.
        addFile("gamefield_lua", "gamefield.lua",
                "Parameters = { gridWidth = 4, gridHeight = 4, cellSize = 16, cellHotspotPeriod = 1 }\n");
        std::string fxSprites;
        for (const char* image : {"p0", "p1", "hint"}) {
            texture(image, 16, 16);
            fxSprites += std::string(image) + " = { Image0 = \"" + image + "\", SrcRect0 = { 0, 0, 16, 16 } }\n";
        }
        addFile("fx_sprites", "fx_sprites.lua", fxSprites);
        // An effect with no emitters loads like a real one but draws nothing, so the waves and
        // tile breaks a field needs add no image to the recorded frames.
        const char* const empty = "<root><ParticleFX><mParticleEmitters sz=\"0\"/></ParticleFX></root>";
        for (const char* effect : {"wave_hor_fx", "wave_ver_fx", "wave_tl_fx", "wave_tr_fx", "explosion_orange_tile_fx"})
            addFile(effect, std::string(effect) + ".xml", empty);
        for (const char* effect : {"hint", "p0", "p1"})
            addFile(std::string(effect) + "_fx", std::string(effect) + "_fx.xml",
                    ZKTest::pointEmitterEffect(4, 100, 100, "fx_sprites", effect));
        for (const char* image : {"cell", "tile1", "tile2", "tile3", "glint", "normal", "low", "high", "list"})
            texture(image, 16, 16);
        for (int c = 0; c < 4; ++c)
            texture("shadow_" + std::to_string(c), 16, 16);
        addFile("chip_sprites", "chip_sprites.lua",
                "low = { Image0 = \"low\", SrcRect0 = { 0, 0, 16, 16 } }\n"
                "high = { Image0 = \"high\", SrcRect0 = { 0, 0, 16, 16 } }\n");
        // Idle sprites of "Low" are in layer 3 and those of "High" in layer 5, so a frame must
        // draw the Low chips before the High one wherever they stand. With several colours a level
        // names a chip by prototype and colour, as in "Low_R".
        content->load(R"(ChipPrototypes = {
  { Name = "Low", DropRate = 1, Behavior = { { Name = "Simple", MultipleColors = 1,
      OnIdleDrawables = { { "Sprite", "chip_sprites", "low", 3, 1 } } } } },
  { Name = "High", Behavior = { { Name = "Simple", MultipleColors = 1,
      OnIdleDrawables = { { "Sprite", "chip_sprites", "high", 5, 1 } } } } },
})");
        level.setMode(&mode);
    }
    void TearDown() override
    {
        // The renderer holds the field and an effect of the particle system, so it goes before
        // both. The level then drops its pointer to the mode, and the particle system and factory
        // go before the managers of the base fixture.
        fieldRenderer.reset();
        field.reset();
        level.setMode(nullptr);
        particles.reset();
        factory.reset();
        DrawableFixture::TearDown();
    }

    // Must be called before play(), since the renderer reads the cell list when it is built. The
    // count of cell sprites is left to the test because it decides which solidities can be drawn.
    void useArt(int cellSprites = 3)
    {
        for (const ArtFile& file : testFieldArt(4, cellSprites))
            addFile(file.id, std::string(file.id) + ".lua", file.text);
    }

    // Builds the field and its renderer, loads the level and lets everything
    // land; nothing refills.
    void play(const std::string& levelText)
    {
        field = std::make_unique<GameField>(&level);
        fieldRenderer = std::make_unique<GameFieldRenderer>(field.get(), field->getCellSize());
        // Attached before the level is loaded, so that the field has its renderer from the first
        // step of the level on.
        field->setRenderer(fieldRenderer.get());
        addFile("frame_level_lua", "frame_level.lua", levelText);
        ASSERT_TRUE(field->loadLevel("frame_level_lua"));
        // Switched off before the first update; otherwise new chips could fall into empty cells
        // and the frames would show more than the level text names.
        field->setRefillEnabled(false);
        // Gives the chips at most ten seconds of steps to land. A level that never begins fails
        // the assertion below instead of hanging.
        for (int frame = 0; frame < 600 && !field->hasBegun(); ++frame)
            field->update(1.0f / 60.0f);
        ASSERT_TRUE(field->hasBegun());
    }

    // The images of one frame of the field, runs of one image counted once.
    std::vector<std::string> frame()
    {
        // std::unique merges only neighbours: cell, cell, p1, low, low becomes cell, p1, low. An
        // image that returns later in the frame still shows up a second time, which is how a part
        // drawn out of order is noticed.
        std::vector<std::string> drawn = drawnTextures([&] { fieldRenderer->render(); });
        drawn.erase(std::unique(drawn.begin(), drawn.end()), drawn.end());
        return drawn;
    }

    // The smallest x and y of the vertices the device got for the image.
    std::vector<ZK::Vector2> placesOf(const std::string& image)
    {
        std::vector<ZK::Vector2> places;
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(renderer->beginFrame());
        // Cleared after beginFrame and read after flush: what is recorded belongs to the field
        // alone, and quads still waiting in a batch have reached the device.
        device.draws.clear();
        fieldRenderer->render();
        renderer->flush();
        for (const auto& d : device.draws) {
            if (textureNames[d.texture] != image)
                continue;
            // One draw call can hold several sprites with the same texture, four vertices each, so
            // 8 vertices give two places. Taking the smallest x and y makes the result independent
            // of the order of the corners.
            for (unsigned quad = 0; quad + 4 <= d.vertexCount; quad += 4) {
                ZK::Vector2 least(1e9f, 1e9f);
                for (unsigned i = quad; i < quad + 4; ++i) {
                    float xy[2];
                    // Each vertex starts with its x and y as floats, and vertices are `stride`
                    // bytes apart. memcpy reads them from the byte buffer without relying on its
                    // alignment.
                    std::memcpy(xy, d.vertices.data() + static_cast<size_t>(i) * device.stride, sizeof xy);
                    least.set(std::min(least.x, xy[0]), std::min(least.y, xy[1]));
                }
                places.push_back(least);
            }
        }
        renderer->endFrame();
        return places;
    }

    std::unique_ptr<ZK::ObjectFactory> factory;
    std::unique_ptr<ZK::ParticleSystem> particles;
    ZKTest::RecordingMode mode;
    ZKTest::GameLevelForTests level;
    std::unique_ptr<GameField> field;
    std::unique_ptr<GameFieldRenderer> fieldRenderer;
};

using FieldFrameDeathTest = FieldFrameTest;

// An effect of the level helpers that draws one sprite.
class SpriteEffect : public GameFieldEffect
{
public:
    // Takes the "low" sprite but puts the "list" texture on it, so that this effect's draw has a
    // name of its own in the recorded frame. The sprite belongs to the effect and is returned to
    // the manager in the destructor.
    SpriteEffect() : GameFieldEffect(0)
    {
        mSprite = ZK::SpriteManager<ZK::Sprite>::getInstance()->create("chip_sprites", "low", "default");
        mSprite->setTexture(ZK::TextureManager::getInstance()->loadTexture("list", "default"));
    }
    ~SpriteEffect() override { ZK::SpriteManager<ZK::Sprite>::getInstance()->destroy(mSprite); }
    void update(float) override {}
    void render() override { mSprite->render(); }

private:
    ZK::Sprite* mSprite;
};

// Every cell filled: a chequer of green and blue "Low" chips, a red pair in
// the bottom row (the hint's group) and one "High" chip at the top left.
std::string fullField()
{
    std::string chips;
    for (int y = 1; y <= 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Colours alternate, so (1, 1) is green and (2, 1) blue, and no two cells that share a
            // side match. The red pair at (2, 4) and (3, 4) is the one exception, which leaves the
            // hint a single place to point at.
            std::string type = (x + y) % 2 == 0 ? "Low_G" : "Low_B";
            if (y == 4 && x >= 2)
                type = "Low_R";
            if (x == 0 && y == 1)
                type = "High_Y";
            chips += "{Type = '" + type + "', PosX = " + std::to_string(x) + ", PosY = " + std::to_string(y) + "},";
        }
    }
    return "GameField = { Grid = {}, Chips = {" + chips + "} }\n";
}

TEST_F(FieldFrameTest, AFrameDrawsItsPartsInTheirOrder)
{
    useArt();
    play(fullField());
    // The hint shows after five seconds at rest.
    for (int i = 0; i < 30; ++i)
        field->update(0.25f);
    ASSERT_TRUE(field->getHintFinder()->isShown());
    for (const char* layer : {"p0", "p1"}) {
        ZK::ParticleFX* fx = particles->createParticleFX(std::string(layer) + "_fx", true);
        // Advanced a little before it joins its layer, so that it has particles to draw in the
        // very first frame. The layer number comes from the name: '1' - '0' puts "p1" in layer 1.
        fx->update(0.1f);
        particles->addToLayer(fx, layer[1] - '0');
    }
    fieldRenderer->addDistortion(ZK::Vector2(32, 32), ZK::Vector2(1, 1), 10.0f, 0);
    fieldRenderer->getEffectList()->add(new SpriteEffect);
    renderer->setDistortionEnabled(true);
    ASSERT_TRUE(renderer->areShadersSupported());

    // Layer 1 particles lie between the cells and the chips, layer 0 particles above the chips and
    // the hint. The normal map follows, and the effect list comes last. Changing this order in the
    // renderer changes what covers what on screen.
    const std::vector<std::string> expected = {"cell", "p1", "low", "high", "hint", "p0", "normal", "list"};
    EXPECT_EQ(frame(), expected);
    // The queue is emptied by each frame, and the next draws the same.
    EXPECT_TRUE(fieldRenderer->getDrawQueue().empty());
    EXPECT_EQ(frame(), expected);
    // The hint is drawn on both chips of the pair.
    EXPECT_EQ(placesOf("hint").empty(), false);
}

TEST_F(FieldFrameTest, AGapUnderARealCellShowsItsColumnsShadow)
{
    useArt();
    // (1, 2) a gap under a real cell; (2, 1) a gap in row 1 and (2, 2) one
    // under it; (3, 3) a gap under a tile of two layers.
    play("GameField = { Grid = { Cells = { {PosX = 1, PosY = 2, Solidity = 0}, {PosX = 2, PosY = 1, Solidity = 0},"
         " {PosX = 2, PosY = 2, Solidity = 0}, {PosX = 3, PosY = 2, Solidity = 3}, {PosX = 3, PosY = 3, Solidity = 0},"
         " {PosX = 0, PosY = 4, Solidity = 2} } } }\n");
    // The field is not placed here, so cell (x, y) is drawn at (16x, 16y) and the gap (1, 2) has
    // its shadow at (16, 32). Column 2 shows none: its upper gap is in row 1, and the cell above
    // its lower gap is a gap too.
    for (int c = 0; c < 4; ++c) {
        const std::vector<ZK::Vector2> shadows = placesOf("shadow_" + std::to_string(c));
        if (c == 1)
            EXPECT_EQ(shadows, std::vector<ZK::Vector2>{ZK::Vector2(16, 32)});
        else if (c == 3)
            EXPECT_EQ(shadows, std::vector<ZK::Vector2>{ZK::Vector2(48, 48)});
        else
            EXPECT_TRUE(shadows.empty()) << c;
    }
    EXPECT_EQ(placesOf("tile1"), std::vector<ZK::Vector2>{ZK::Vector2(0, 64)});
    EXPECT_EQ(placesOf("tile2"), std::vector<ZK::Vector2>{ZK::Vector2(48, 32)});
    // Ten plain cells are left of the sixteen: four are gaps, and the two tiles are drawn with
    // their own sprite instead of the plain one.
    EXPECT_EQ(placesOf("cell").size(), 16u - 4u - 2u);
}

TEST_F(FieldFrameTest, TilesGlintTogetherOnlyWhileTheGlintPlays)
{
    useArt();
    play("GameField = { Grid = { Cells = { {PosX = 1, PosY = 1, Solidity = 2}, {PosX = 2, PosY = 3, Solidity = 3} } } }\n");
    // The glint period is a second; the glint plays half a second, once from
    // the start and then once a period, on every tile together.
    const std::vector<ZK::Vector2> tiles = {ZK::Vector2(16, 16), ZK::Vector2(32, 48)};
    EXPECT_EQ(placesOf("glint"), tiles);
    std::vector<int> glinting;
    // Three seconds in steps of 0.1 s cover the rest of the first play and the following periods.
    // Only the numbers of the frames that show a glint are kept, and both tiles must appear in
    // each of them.
    for (int frameNumber = 1; frameNumber <= 30; ++frameNumber) {
        fieldRenderer->update(0.1f);
        const std::vector<ZK::Vector2> glints = placesOf("glint");
        if (!glints.empty()) {
            EXPECT_EQ(glints, tiles) << frameNumber;
            glinting.push_back(frameNumber);
        }
    }
    // 0.1 to 0.4 s into the first play, then the same in the next periods.
    ASSERT_GE(glinting.size(), 8u);
    EXPECT_EQ(glinting[0], 1);
    EXPECT_EQ(glinting[3], 4);
    // The second play is due after one second, about the tenth step. The range up to 12 leaves
    // room for the rounding of repeated 0.1 s steps.
    EXPECT_GE(glinting[4], 10);
    EXPECT_LE(glinting[4], 12);
    // A difference of 3 between the fifth and eighth entries means four frames in a row, so the
    // second play is not interrupted.
    EXPECT_EQ(glinting[7] - glinting[4], 3) << ::testing::PrintToString(glinting);
    EXPECT_LE(glinting.size(), 13u) << ::testing::PrintToString(glinting);
}

TEST_F(FieldFrameTest, WithDistortionSwitchedOffItemsStillAgeAndGoUndrawn)
{
    useArt();
    play("GameField = { Grid = {} }\n");
    renderer->setDistortionEnabled(false);
    // The frame's calls with no item; the items must add none.
    device.calls.clear();
    placesOf("normal");
    // A copy, because the device's list is cleared and filled again for the frame with items.
    // Comparing whole call lists would also catch a change of render target that draws nothing.
    const std::vector<std::string> withoutItems = device.calls;
    fieldRenderer->addDistortion(ZK::Vector2(32, 32), ZK::Vector2(0.1f, 0.1f), 0.5f, 0);
    fieldRenderer->addDistortion(ZK::Vector2(32, 32), ZK::Vector2(1, 1), 4.0f, 1);
    device.calls.clear();
    EXPECT_TRUE(placesOf("normal").empty());
    const std::vector<std::string> withItems = device.calls;
    fieldRenderer->update(0.25f);
    ASSERT_EQ(fieldRenderer->getDistortions().size(), 2u);
    // In a quarter of a second the explosion grows from 0.1 to 1.1 and the torch from 1 to 1.0625.
    // Both age although nothing is drawn, so switching distortion back on does not bring old items
    // to life.
    EXPECT_NEAR(fieldRenderer->getDistortions()[0].scale.x, 1.1f, 1e-5f);
    EXPECT_NEAR(fieldRenderer->getDistortions()[1].scale.x, 1.0625f, 1e-5f);
    // The explosion has now used exactly its 0.5 s and has 0 left, which still keeps it. An item
    // goes only once its time has fallen below zero, as the next step of 0.01 s shows.
    fieldRenderer->update(0.25f);
    EXPECT_EQ(fieldRenderer->getDistortions().size(), 2u) << "the explosion is drawn at its end";
    fieldRenderer->update(0.01f);
    EXPECT_EQ(fieldRenderer->getDistortions().size(), 1u);
    fieldRenderer->update(4.0f);
    EXPECT_TRUE(fieldRenderer->getDistortions().empty());
    EXPECT_EQ(withItems, withoutItems);

    // Switched on, a torch a second old is drawn into the distortion target.
    renderer->setDistortionEnabled(true);
    fieldRenderer->addDistortion(ZK::Vector2(32, 32), ZK::Vector2(1, 1), 4.0f, 1);
    fieldRenderer->update(1.0f);
    device.calls.clear();
    EXPECT_EQ(placesOf("normal").size(), 1u);
    EXPECT_NE(device.calls, withoutItems);
}

TEST_F(FieldFrameTest, AChipIsDrawnFromItsCentreLessHalfACellPlusItsWobble)
{
    useArt();
    play("GameField = { Grid = {}, Chips = { {Type = 'Low_R', PosX = 3, PosY = 4} } }\n");
    Chip* chip = field->getCell(3, 4)->mChip;
    ASSERT_NE(chip, nullptr);
    struct Case
    {
        ZK::Vector2 wobble;
        ZK::Vector2 drawn;
    } cases[] = {
        {ZK::Vector2(0, 0), ZK::Vector2(48, 64)},
        // Truncated toward zero: 1.6 px gives 1, -1.6 px gives -1.
        {ZK::Vector2(0.1f, -0.1f), ZK::Vector2(49, 63)},
    };
    for (const Case& c : cases) {
        // The wobble is measured in cells: 0.1 of a 16-pixel cell is 1.6 pixels, cut to 1, so x
        // goes from 48 to 49. Upwards, -1.6 becomes -1 and y goes from 64 to 63; rounding down
        // would give 62.
        chip->mWobbleOffset = c.wobble;
        EXPECT_EQ(placesOf("low"), std::vector<ZK::Vector2>{c.drawn});
    }
    // A dead chip is not drawn.
    chip->mDead = true;
    EXPECT_TRUE(placesOf("low").empty());
    // The mark was set only for the drawing check, so the chip is put back as the field knows it
    // before the field is torn down.
    chip->mDead = false;
}

TEST_F(FieldFrameDeathTest, ACellMoreSolidThanTheCellSpritesStopsAtItsFirstDraw)
{
    ZKTest::answerFatalWithCancel();
    useArt(3);
    // Loading accepts the level; solidity 4 would need a fourth cell sprite and the list has
    // three, which comes out when the cell is drawn. The message must name the level and the cell,
    // so the mistake can be found in the level's file.
    play("GameField = { Grid = { Cells = { {PosX = 1, PosY = 2, Solidity = 4} } } }\n");
    EXPECT_EXIT(fieldRenderer->render(), testing::ExitedWithCode(255),
                "frame_level_lua.*cell \\(1, 2\\) has solidity 4");
}

TEST_F(FieldFrameTest, WithAFourthCellSpriteASolidityFourCellShowsOnlyTheGlint)
{
    useArt(4);
    play("GameField = { Grid = { Cells = { {PosX = 1, PosY = 2, Solidity = 4} } } }\n");
    EXPECT_TRUE(placesOf("tile3").empty());
    // Steps 1.1 s forward, past the end of the first glint at 0.5 s and into the next one, due
    // after a period of one second. The glint must appear although the tile's own sprite is not
    // drawn.
    for (int i = 0; i < 11; ++i)
        fieldRenderer->update(0.1f);
    EXPECT_EQ(placesOf("glint"), std::vector<ZK::Vector2>{ZK::Vector2(16, 32)});
}

} // namespace

// A 4 x 4 field of 16-pixel cells drawn by OpenGL (Mesa's software renderer
// under SDL's offscreen driver) into a 128 x 128 window that shows its
// workspace 1:1, the field placed at (32, 48).

#include "support/gl_render_fixture.h"

#include <array>
#include <cmath>

namespace {

// A level whose fade-in the test drives.
class FadingLevel : public ZKTest::GameLevelForTests
{
public:
    using GameLevel::startFadeIn;
    using GameLevel::updateFadeIn;
};

// Draws the field with real shaders and reads the picture back. Each part has a flat colour of its
// own, so a single pixel tells which part covers it.
class FieldPixelTest : public ZKTest::GLRenderTest
{
protected:
    static constexpr int kSize = 128;

    void SetUp() override
    {
        window = SDL_CreateWindow("field test", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        device = std::make_unique<ZK::Platform::GLDevice>(window);
        // The design size equals the window's, which makes one unit one pixel. The override is in
        // place before the render system is created, and takes the address of `settings`, which
        // therefore has to live as long as it is in use.
        settings.designWidth = kSize;
        settings.designHeight = kSize;
        ZK::RenderSystem::setScreenFitOverride(&settings);
        content = std::make_unique<ZKTest::ChipContent>();
        textures = std::make_unique<ZK::TextureManager>();
        sprites = std::make_unique<ZK::SpriteManager<ZK::Sprite>>();
        renderer = std::make_unique<ZK::RenderSystem>(nullptr);
        renderer->initialize(device.get());
        factory = std::make_unique<ZK::ObjectFactory>();
        particles = std::make_unique<ZK::ParticleSystem>();
        particles->setUpdateEnabled(false);

        auto solid = [&](const char* name, std::array<unsigned char, 4> rgba) {
            image(name, 16, 16, [rgba](int, int) { return rgba; });
        };
        solid("cell", {255, 0, 0, 255});
        solid("tile1", {0, 255, 255, 255});
        solid("tile2", {0, 0, 255, 255});
        // Fully transparent, so a glint that happens to play cannot change the colour a test
        // expects of a tile.
        solid("glint", {0, 0, 0, 0});
        solid("chip", {0, 255, 0, 255});
        // Neutral but for a ring whose red pushes the picture sideways.
        image("normal", 64, 64, [](int x, int y) {
            // 31.5 is the middle of a 64-pixel image. A red value of 127 stands for no shift, and
            // 255 between the radii 16 and 30 gives a shift to one side; the edge of the image
            // stays neutral.
            const float r = std::hypot(static_cast<float>(x) - 31.5f, static_cast<float>(y) - 31.5f);
            const unsigned char red = r > 16.0f && r < 30.0f ? 255 : 127;
            return std::array<unsigned char, 4>{red, 127, 255, 255};
        });
        for (int c = 0; c < 4; ++c)
            solid(("shadow_" + std::to_string(c)).c_str(), {128, 128, 128, 255});
        for (const ArtFile& file : testFieldArt(4))
            addFile(file.id, std::string(file.id) + ".lua", file.text);
        addFile("gamefield_lua", "gamefield.lua", "Parameters = { gridWidth = 4, gridHeight = 4, cellSize = 16 }\n");
        const char* const empty = "<root><ParticleFX><mParticleEmitters sz=\"0\"/></ParticleFX></root>";
        for (const char* effect :
             {"wave_hor_fx", "wave_ver_fx", "wave_tl_fx", "wave_tr_fx", "explosion_orange_tile_fx", "hint_fx"})
            addFile(effect, std::string(effect) + ".xml", empty);
        addFile("chip_sprites", "chip_sprites.lua", "chip = { Image0 = \"chip\", SrcRect0 = { 0, 0, 16, 16 } }\n");
        content->load(R"(ChipPrototypes = {
  { Name = "Dot", Behavior = { { Name = "Simple", OnIdleDrawables = { { "Sprite", "chip_sprites", "chip", 3 } } } } },
})");
        level.setMode(&mode);
    }
    void TearDown() override
    {
        // As in the frame tests, the users go before what they use. `content` goes last of the
        // members here, before the base class closes the rest.
        fieldRenderer.reset();
        field.reset();
        level.setMode(nullptr);
        particles.reset();
        factory.reset();
        content.reset();
        GLRenderTest::TearDown();
    }

    void addFile(const std::string& id, const std::string& file, const std::string& text)
    {
        content->root().write(file, text);
        ZK::FileSystem::getInstance()->setFileLocation(id, "/" + file, "default");
    }

    void play(const std::string& levelText)
    {
        field = std::make_unique<GameField>(&level);
        fieldRenderer = std::make_unique<GameFieldRenderer>(field.get(), field->getCellSize());
        field->setRenderer(fieldRenderer.get());
        // With row 1 starting at the placed point, cell (x, y) has its top-left pixel at (32 +
        // 16x, 32 + 16y). Cell (0, 1) covers (32, 48) to (47, 63). The sample points in the tests
        // are computed from this.
        fieldRenderer->setPosition(32.0f, 48.0f);
        addFile("pixel_level_lua", "pixel_level.lua", levelText);
        ASSERT_TRUE(field->loadLevel("pixel_level_lua"));
        field->setRefillEnabled(false);
        for (int i = 0; i < 600 && !field->hasBegun(); ++i)
            field->update(1.0f / 60.0f);
        ASSERT_TRUE(field->hasBegun());
    }

    void drawField()
    {
        frame([&] { fieldRenderer->render(); });
    }

    std::unique_ptr<ZKTest::ChipContent> content;
    std::unique_ptr<ZK::ObjectFactory> factory;
    std::unique_ptr<ZK::ParticleSystem> particles;
    ZKTest::RecordingMode mode;
    FadingLevel level;
    std::unique_ptr<GameField> field;
    std::unique_ptr<GameFieldRenderer> fieldRenderer;
};

TEST_F(FieldPixelTest, CellsTilesShadowsAndAChipLandWhereTheyBelong)
{
    // (1, 2) a gap under the real (1, 1); (2, 1) a gap in row 1; (3, 2) a
    // tile of two layers; a chip in (3, 4).
    play("GameField = { Grid = { Cells = { {PosX = 1, PosY = 2, Solidity = 0}, {PosX = 2, PosY = 1, Solidity = 0},"
         " {PosX = 3, PosY = 2, Solidity = 3} } }, Chips = { {Type = 'Dot', PosX = 3, PosY = 4} } }\n");
    drawField();
    const ZKTest::Rgb red{255, 0, 0}, blue{0, 0, 255}, grey{128, 128, 128}, black{0, 0, 0}, green{0, 255, 0};
    // Points in the middle of a cell prove its colour, those beside an edge its exact place. The
    // chip in (3, 4) covers x 80 to 95 and y 96 to 111, so (80, 96) and (95, 111) are its corners,
    // while (79, 104) and (88, 95) must already show the neighbouring cells.
    struct Case
    {
        int x, y;
        ZKTest::Rgb colour;
        const char* what;
    } cases[] = {
        {40, 56, red, "plain cell (0, 1)"},
        {56, 56, red, "plain cell (1, 1)"},
        {56, 72, grey, "shadow in the gap (1, 2)"},
        {72, 56, black, "the gap (2, 1) in row 1"},
        {72, 72, red, "plain cell (2, 2)"},
        {88, 72, blue, "tile of solidity 3 at (3, 2)"},
        {80, 96, green, "the chip's top-left pixel"},
        {95, 111, green, "the chip's bottom-right pixel"},
        {79, 104, red, "the cell left of the chip"},
        {88, 95, red, "the cell above the chip"},
        {96, 104, black, "right of the field"},
        {31, 56, black, "left of the field"},
        {40, 47, black, "above row 1"},
        {40, 112, black, "below the field"},
    };
    for (const Case& c : cases)
        expectNear(at(c.x, c.y), c.colour, 2, c.what);
}

TEST_F(FieldPixelTest, AnExplosionBendsThePictureNearItOnlyAndOnlyWithDistortionOn)
{
    // The black gap (2, 1) among red cells gives the picture edges to move.
    play("GameField = { Grid = { Cells = { {PosX = 2, PosY = 1, Solidity = 0} } } }\n");
    ASSERT_TRUE(renderer->areShadersSupported());
    drawField();
    // Copied because the next drawField() replaces `pixels`; this is the picture without
    // distortion that the later frames are compared with.
    const std::vector<unsigned char> still = pixels;
    // The explosion a destroyed bomb makes, centred on the gap (screen (72, 56)).
    fieldRenderer->addDistortion(ZK::Vector2(40, 24), ZK::Vector2(0.1f, 0.1f), 0.5f, 0);
    fieldRenderer->update(0.1f);
    drawField();
    int near = 0;
    int far = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // The picture has four bytes per pixel, row after row, so `i` is the pixel's red and
            // `i + 2` its blue. A change of up to 8 is taken as noise, not as a moved edge.
            const size_t i = (static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4;
            const bool moved = std::abs(pixels[i] - still[i]) > 8 || std::abs(pixels[i + 2] - still[i + 2]) > 8;
            if (!moved)
                continue;
            if (std::hypot(x - 72.0f, y - 56.0f) <= 24.0f)
                ++near;
            else
                ++far;
        }
    }
    EXPECT_GT(near, 10);
    EXPECT_EQ(far, 0);

    renderer->setDistortionEnabled(false);
    drawField();
    // The explosion still has time left, so an exact match shows that the switch alone removes its
    // effect, not its end.
    EXPECT_EQ(pixels, still);
}

TEST_F(FieldPixelTest, TheLevelsOpacityFadesTheCellsAndChips)
{
    play("GameField = { Grid = {}, Chips = { {Type = 'Dot', PosX = 3, PosY = 4} } }\n");
    // One second of fading takes the level to an opacity of 0.5, which is checked before drawing
    // because the colours below are derived from it.
    level.startFadeIn();
    level.updateFadeIn(1.0f);
    ASSERT_EQ(level.getAlpha(), 0.5f);
    drawField();
    // Over black, a red cell gives 255 x 0.5 = 127. The chip then lets half of that through, 127 x
    // 0.5 = 64 red, and adds 255 x 0.5 = 127 green. The tolerances cover the rounding of each
    // blend.
    expectNear(at(40, 56), ZKTest::Rgb{127, 0, 0}, 3, "a red cell at half opacity");
    // The half-transparent chip over the half-transparent cell.
    expectNear(at(88, 104), ZKTest::Rgb{64, 127, 0}, 4, "the chip over its cell");
}

} // namespace
