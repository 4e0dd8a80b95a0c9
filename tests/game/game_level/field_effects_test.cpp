/*
 * Exercises the timed effects drawn over the field: particle flights, timed particles, delayed
 * sounds, scene flights with listeners, and the freezing ring. Effects are handed to a
 * GameFieldEffectList as raw pointers; the list updates and renders them and drops them once they
 * finish, so a test may use its pointer only while the effect is still listed. Time is stepped by
 * hand, mostly in eighths of a second, which floats hold exactly. The ring tests go further and
 * read the recorded vertices back to see which cells were covered.
 */
#include "game_level/game_field_effect.h"

#include "animationeditor/scenenode.h"
#include "chip.h"
#include "chip_manager.h"
#include "engine_allocators.h"
#include "game_field.h"
#include "game_field_renderer.h"
#include "particle_system.h"
#include "render_system.h"
#include "sound_system/sound_manager.h"
#include "sprite_manager.h"
#include "support/field_fixture.h"
#include "support/recording_render_device.h"
#include "support/scene_writer.h"
#include "texture_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using ZKTest::FieldFixture;

// The field's prototypes and a freezer chip.
const char* const kPrototypes = R"(ChipPrototypes = {
  { Name = "Simple", DropRate = 1, Behavior = { { Name = "Simple", MultipleColors = 1, score = 10 } } },
  { Name = "Freezer", Behavior = { { Name = "Ice", CanFalling = 0, CanIterateWithGroup = 0 } } },
}
)";

FieldFixture::Options fieldOptions()
{
    FieldFixture::Options options;
    options.prototypes = kPrototypes;
    // The sound effect test plays this id, so it has to be known to the fixture.
    options.sounds = {"ping_sound"};
    return options;
}

// Mirrors the bytes of one recorded vertex: three floats of position, a 32-bit colour with alpha
// in the top byte, and two texture coordinates, 24 bytes in all. The order of the fields must
// follow the render system's vertex format, since drawn copies raw bytes into it.
struct Vertex
{
    float x, y, z;
    std::uint32_t argb;
    float u, v;
};

// A field of 6 x 5 cells with the render services over the recording device
// (made after the field, which draws nothing here), a ring texture of 64 x 64
// as "s_freezing_ring" of "freezing_ring_sprites".
class FieldEffectsTest : public testing::Test
{
protected:
    // The field fixture is built first, as a member; the services follow here, with the allocators
    // initialized before the managers and the render system are created.
    FieldEffectsTest() : f(fieldOptions())
    {
        settings.designWidth = 640;
        settings.designHeight = 480;
        // The render system receives the address of a member, so the destructor has to take it
        // back before the settings die.
        ZK::RenderSystem::setScreenFitOverride(&settings);
        allocators.initialize();
        textures = std::make_unique<ZK::TextureManager>();
        sprites = std::make_unique<ZK::SpriteManager<ZK::Sprite>>();
        renderer = std::make_unique<ZK::RenderSystem>(nullptr);
        renderer->initialize(&device);
        textures
            ->createTexture(ZK::Platform::PixelFormat::RGBA8, 64, 64, std::vector<unsigned char>(64 * 64 * 4, 255),
                            "ring64", "default")
            ->addRef();
        // Uploads the ring texture now, since no main loop runs here to do it.
        textures->processUploads();
        // Ties the sprite name to the texture created above: "s_freezing_ring" takes its picture
        // from "ring64".
        f.addFile("freezing_ring_sprites", "freezing_ring.lua", "s_freezing_ring = { Image0 = \"ring64\" }\n");
    }
    ~FieldEffectsTest() override
    {
        // Effects go first, while the sprites and textures they may use still exist. Then the
        // render data is cleared, the sprites go before the textures, and the renderer goes last;
        // the override is removed once no renderer is left to read it.
        f.renderer().getEffectList()->clear();
        renderer->clearRenderData();
        sprites.reset();
        textures.reset();
        renderer.reset();
        ZK::RenderSystem::setScreenFitOverride(nullptr);
    }

    // The id doubles as the file name, so each scene of a test needs an id of its own.
    void scene(const std::string& id, const std::string& text) { f.addFile(id, id + ".xml", text); }

    // Every vertex `draws` sends to the device inside one frame.
    template <class F>
    std::vector<Vertex> drawn(F&& draws)
    {
        EXPECT_TRUE(renderer->beginFrame());
        // Cleared after beginFrame, so only what the callback draws is counted.
        device.draws.clear();
        draws();
        // Quads may still wait in the render system's batch; without the flush the device's record
        // could be incomplete.
        renderer->flush();
        std::vector<Vertex> out;
        for (const auto& d : device.draws) {
            for (unsigned i = 0; i < d.vertexCount; ++i) {
                Vertex v;
                // Steps by the device's stride and copies the bytes out, since the recorded buffer
                // is a plain byte array and not an array of Vertex.
                std::memcpy(&v, d.vertices.data() + static_cast<size_t>(i) * device.stride, sizeof v);
                out.push_back(v);
            }
        }
        renderer->endFrame();
        return out;
    }

    // Declared first, so it is destroyed last, after the services below.
    FieldFixture f;
    ZK::ScreenFitSettings settings;
    RecordingRenderDevice device;
    ZK::EngineAllocators allocators;
    std::unique_ptr<ZK::TextureManager> textures;
    std::unique_ptr<ZK::SpriteManager<ZK::Sprite>> sprites;
    std::unique_ptr<ZK::RenderSystem> renderer;
};

TEST_F(FieldEffectsTest, AFlightWaitsItsDelayFliesInAStraightLineAndEndsOnTime)
{
    GameFieldEffectList list;
    ZK::ParticleFX* fx = ZK::ParticleSystem::getInstance()->createParticleFX("hint_fx", true);
    // Flies for 1 s after a delay of 0.5 s, so it should be gone at 1.5 s, the twelfth step.
    auto* flight = new FlyingEffect(fx, ZK::Vector2(0, 0), ZK::Vector2(100, 0), 1.0f, 0.5f, 1000);
    list.add(flight);
    EXPECT_EQ(flight->getOrder(), 1000);
    // Steps of an eighth of a second: the delay takes four of them.
    const struct
    {
        int steps;
        float x;
    } expected[] = {{1, 0}, {4, 0}, {5, 12.5f}, {8, 50}, {11, 87.5f}};
    int done = 0;
    for (const auto& e : expected) {
        // The step counts are totals since the start, so each row only adds the steps still
        // missing.
        for (; done < e.steps; ++done)
            list.update(0.125f);
        // Checked with ASSERT because the next lines read through the flight pointer, which must
        // not be used once the flight has left the list.
        ASSERT_EQ(list.getEffects().size(), 1u) << "after " << e.steps << " steps";
        EXPECT_FLOAT_EQ(flight->getPosition().x, e.x) << "after " << e.steps << " steps";
        EXPECT_FLOAT_EQ(flight->getPosition().y, 0.0f);
    }
    list.update(0.125f);
    EXPECT_TRUE(list.getEffects().empty()) << "arrived at 1.5 s and gone";
}

TEST_F(FieldEffectsTest, FlightsAndTimedEffectsGiveTheirParticleEffectsBack)
{
    ZK::ParticleSystem* particles = ZK::ParticleSystem::getInstance();
    GameFieldEffectList list;
    // One complete flight of 0.25 s; three steps give 0.375 s, one more than needed. The ASSERT
    // inside leaves only the lambda.
    auto fly = [&] {
        list.add(new FlyingEffect(particles->createParticleFX("hint_fx", true), ZK::Vector2(0, 0),
                                  ZK::Vector2(10, 10), 0.25f, 0.0f, 1000));
        for (int i = 0; i < 3; ++i)
            list.update(0.125f);
        ASSERT_TRUE(list.getEffects().empty());
    };
    fly();
    // Active plus released is the total number of particle effects in existence. The first flight
    // may create one; the next thousand must reuse it, as any effect not given back would raise
    // the total.
    const size_t afterOne = particles->getActiveCount() + particles->getReleasedCount();
    for (int i = 0; i < 1000; ++i)
        fly();
    EXPECT_EQ(particles->getActiveCount() + particles->getReleasedCount(), afterOne);

    // A timed effect ends when its time is out, and its effect goes back then.
    const size_t released = particles->getReleasedCount("hint_fx");
    list.add(new ParticleEffect(1500, particles->createParticleFX("hint_fx", true), 0.3f, ZK::Vector2(5, 5)));
    // Creating the effect took one out of the released pool, so the count drops by one until the
    // timed effect ends.
    EXPECT_EQ(particles->getReleasedCount("hint_fx"), released - 1);
    // Two steps make 0.25 s, short of the 0.3 s; the third reaches 0.375 s and ends the effect.
    list.update(0.125f);
    list.update(0.125f);
    EXPECT_EQ(list.getEffects().size(), 1u);
    list.update(0.125f);
    EXPECT_TRUE(list.getEffects().empty());
    EXPECT_EQ(particles->getReleasedCount("hint_fx"), released);

    // Flights of no time and no effect arrive at once.
    auto* instant = new FlyingEffect(nullptr, ZK::Vector2(1, 2), ZK::Vector2(3, 4), 0.0f, 0.0f, 5);
    list.add(instant);
    // Rendered before its first update, so a flight without a particle effect has to get through
    // drawing as well as updating.
    list.render();
    list.update(0.125f);
    EXPECT_TRUE(list.getEffects().empty());
}

TEST_F(FieldEffectsTest, ASoundEffectPlaysOnceWhenItsDelayIsOut)
{
    ZK::SoundManager* sounds = ZK::SoundManager::getInstance();
    // The sound starts on the first step whose total reaches the delay: 0.25 s is met exactly on
    // step 2, while 0.3 s waits for step 3 at 0.375 s. A delay of 0 still needs one update.
    struct Case
    {
        float delay;
        int playsAt;
    } cases[] = {{0.0f, 1}, {0.25f, 2}, {0.3f, 3}};
    for (const Case& c : cases) {
        // Voices of earlier cases may keep their slots a while.
        const size_t before = sounds->getSoundHandles().size();
        GameFieldEffectList list;
        list.add(new SoundEffect("ping_sound", c.delay));
        for (int step = 1; step <= 4; ++step) {
            list.update(0.125f);
            const bool played = sounds->getSoundHandles().size() > before;
            EXPECT_EQ(played, step >= c.playsAt) << "delay " << c.delay << ", step " << step;
            // The effect leaves the list on the same step that starts its sound.
            EXPECT_EQ(list.getEffects().empty(), step >= c.playsAt);
        }
        // All four steps have run by now, so a second start on a later step would show here.
        EXPECT_EQ(sounds->getSoundHandles().size(), before + 1) << "played once";
    }
}

struct FlightListener : SceneFlyingEffectListener
{
    // The pointers are kept for counting only; the tests never read through them, because the
    // flight is gone from its list by then.
    void onSceneFlyingEffectFinished(SceneFlyingEffect* effect) override { told.push_back(effect); }
    std::vector<SceneFlyingEffect*> told;
};

// "flight_scene_xml": a sprite with the markers "init", "#time:0.5" and,
// when asked, "end" playing half a second.
std::string flightScene(const char* time, bool withEnd)
{
    // Frame 12 is half a second in, which is what gives "end" its length.
    ZKTest::SceneObject star = ZKTest::textureSpriteObject("star", "ring64", 0, 0);
    star.frames.push_back({12, ZKTest::visibleParameters(0, 0)});
    std::string markers = R"(<m name="init"><playList name="star" from="0" to="1"/></m>)";
    // The time marker plays no frames; the flight time is carried by its name alone. A null time
    // leaves the marker out.
    if (time != nullptr)
        markers += std::string(R"(<m name=")") + time + R"("><playList name="star" from="0" to="0"/></m>)";
    if (withEnd)
        markers += R"(<m name="end"><playList name="star" from="0" to="12"/></m>)";
    return ZKTest::writeScene({star}, markers);
}

TEST_F(FieldEffectsTest, ASceneFlightTakesItsTimeFromItsMarkerAndTellsAfterItsEnd)
{
    scene("flight_scene_xml", flightScene("#time:0.5", true));
    GameFieldEffectList list;
    FlightListener listener;
    auto* flight = new SceneFlyingEffect(150, "flight_scene_xml", ZK::Vector2(0, 0), ZK::Vector2(200, 40), "init");
    flight->addListener(&listener);
    // Added twice on purpose: the single notice checked below shows that a listener is registered
    // once.
    flight->addListener(&listener);
    list.add(flight);
    EXPECT_FLOAT_EQ(flight->getFlightTime(), 0.5f);

    // Two steps are 0.25 s of the 0.5 s flight, so it stands half-way to (200, 40), at (100, 20).
    list.update(0.125f);
    list.update(0.125f);
    EXPECT_FLOAT_EQ(flight->getScene()->getPosition().x, 100.0f) << "half-way in a quarter of a second";
    EXPECT_FLOAT_EQ(flight->getScene()->getPosition().y, 20.0f);
    list.update(0.125f);
    list.update(0.125f);
    EXPECT_FLOAT_EQ(flight->getScene()->getPosition().x, 200.0f);
    EXPECT_TRUE(listener.told.empty()) << "arrived; \"end\" plays first";
    int steps = 0;
    // The bound of 10 steps ends the loop even if the notice never comes; the ASSERT after it then
    // fails.
    while (listener.told.empty() && steps < 10) {
        list.update(0.125f);
        ++steps;
    }
    ASSERT_EQ(listener.told.size(), 1u);
    // "end" runs half a second from the arrival's own step: three or, with
    // the frame time's rounding, four steps more.
    EXPECT_GE(steps, 3);
    EXPECT_LE(steps, 4);
    EXPECT_TRUE(list.getEffects().empty());
}

TEST_F(FieldEffectsTest, ASceneFlightWithoutTimeOrSceneArrivesAtOnce)
{
    scene("untimed_scene_xml", flightScene(nullptr, false));
    scene("zero_scene_xml", flightScene("#time:0", false));
    scene("garbled_scene_xml", flightScene("#time:-.-", false));
    scene("direct_scene_xml", flightScene("#time:0.5", false));
    // A scene without a time marker, a time of 0, text that is no number and a missing scene all
    // count as no flight time, so the first update ends them. The direct scene needs 0.5 s, four
    // steps, and having no "end" marker it tells on the very step it arrives.
    struct Case
    {
        const char* scene;
        int toldAt;
    } cases[] = {{"untimed_scene_xml", 1}, {"zero_scene_xml", 1}, {"garbled_scene_xml", 1},
                 {"missing_scene_xml", 1}, {"direct_scene_xml", 4}};
    for (const Case& c : cases) {
        GameFieldEffectList list;
        FlightListener listener;
        auto* flight = new SceneFlyingEffect(150, c.scene, ZK::Vector2(0, 0), ZK::Vector2(8, 0), "init");
        flight->addListener(&listener);
        list.add(flight);
        for (int step = 1; step <= c.toldAt; ++step) {
            // Checked before each update, which also shows that adding the flight does not notify
            // by itself.
            EXPECT_TRUE(listener.told.empty()) << c.scene << ", step " << step;
            list.update(0.125f);
        }
        EXPECT_EQ(listener.told.size(), 1u) << c.scene;
        EXPECT_TRUE(list.getEffects().empty()) << c.scene;
    }
}

TEST(FlightTimeReaderTest, ReadsTheSecondsAfterThePrefixOnly)
{
    // The prefix "#time:" must match exactly, including the case and the colon. Once it matches,
    // the name counts as read even when no number follows, and the seconds are then 0.
    struct Case
    {
        const char* name;
        bool read;
        float seconds;
    } cases[] = {{"#time:0.5", true, 0.5f}, {"#time:2", true, 2.0f}, {"#time:", true, 0.0f},
                 {"#time:abc", true, 0.0f}, {"time:1", false, 0.0f}, {"#Time:1", false, 0.0f},
                 {"#time", false, 0.0f},    {"", false, 0.0f}};
    for (const Case& c : cases) {
        float seconds = 0.0f;
        EXPECT_EQ(readFlightTime(c.name, seconds), c.read) << c.name;
        EXPECT_FLOAT_EQ(seconds, c.seconds) << c.name;
    }
}

// The freezing ring --------------------------------------------------------------

class FreezingRingTest : public FieldEffectsTest
{
protected:
    // The base constructor has already built the services. A failed ASSERT here keeps the test
    // body from running on a wrong field.
    void SetUp() override
    {
        // A hole at (1, 1), a freezer at (0, 2); every other cell plain.
        ASSERT_TRUE(f.loadLevel("GameField = { Grid = { Cells = { {PosX = 1, PosY = 1, Solidity = 0} } },"
                                "  Chips = { {Type = 'Freezer', PosX = 0, PosY = 2} } }\n"));
        cellSize = static_cast<float>(f.field().getCellSize());
        ASSERT_GT(cellSize, 0.0f);
        Cell* freezer = f.field().getCell(0, 2);
        // The ring tests depend on this chip really being a freezer, so the behavior is confirmed
        // before they start.
        ASSERT_TRUE(freezer->mChip != nullptr && freezer->mChip->hasBehavior(24));
    }

    // The cells the drawn quads lie in, as "column,row", and their alpha bytes.
    std::set<std::string> cellsOf(const std::vector<Vertex>& vertices, std::set<unsigned>* alphas)
    {
        std::set<std::string> cells;
        // A quad is four consecutive vertices, with no shared corners; each group of four is
        // reduced to its bounding box.
        EXPECT_EQ(vertices.size() % 4, 0u);
        for (size_t q = 0; q + 3 < vertices.size(); q += 4) {
            float left = vertices[q].x, top = vertices[q].y, right = left, bottom = top;
            for (size_t i = q; i < q + 4; ++i) {
                left = std::min(left, vertices[i].x);
                right = std::max(right, vertices[i].x);
                top = std::min(top, vertices[i].y);
                bottom = std::max(bottom, vertices[i].y);
                // The alpha byte of every corner is collected, so the caller must pass a set, not
                // null.
                alphas->insert(vertices[i].argb >> 24);
            }
            // The cell comes from the quad's left and top edges. The small addition keeps an edge
            // computed as 0.99999 cells in cell 1 instead of letting floor put it in cell 0.
            const int column = static_cast<int>(std::floor(left / cellSize + 1e-4f));
            const int row = static_cast<int>(std::floor(top / cellSize + 1e-4f));
            EXPECT_LE(right, (column + 1) * cellSize + 1e-3f) << "a piece stays inside its cell";
            EXPECT_LE(bottom, (row + 1) * cellSize + 1e-3f) << "a piece stays inside its cell";
            cells.insert(std::to_string(column) + "," + std::to_string(row));
        }
        return cells;
    }

    float cellSize = 0.0f;
};

TEST_F(FreezingRingTest, ItShowsOnlyOnPlayableCellsWithoutAFreezerAndFadesAsItGrows)
{
    // Centred on the edge cell (0, 1), one and a half cells wide.
    auto* ring = new FreezingRingEffect(&f.field(), ZK::Vector2(0.5f, 1.5f), 1.5f);
    EXPECT_EQ(ring->getOrder(), 1000);
    GameFieldEffectList list;
    list.add(ring);
    EXPECT_TRUE(drawn([&] { list.render(); }).empty()) << "a ring of no size draws nothing";

    // At 0.6 s: t = 0.5, a radius of 0.75 cells: rows 0..2, columns 0..1.
    for (int i = 0; i < 6; ++i)
        list.update(0.1f);
    std::set<unsigned> alphas;
    // The ring square spans x from -0.25 to 1.25 and y from 0.75 to 2.25. Of its six cells, row 0
    // is the spawn row, (1, 1) is the hole and (0, 2) holds the freezer, which leaves two.
    EXPECT_EQ(cellsOf(drawn([&] { list.render(); }), &alphas), (std::set<std::string>{"0,1", "1,2"}));
    // Half of 255 is 127.5, and the fraction is cut off.
    EXPECT_EQ(alphas, (std::set<unsigned>{127})) << "alpha 1 - t";

    // At 1.0 s: a radius of 1.25 cells reaches columns 0..1 and rows 0..2
    // still; every piece lies in the ring square.
    for (int i = 0; i < 4; ++i)
        list.update(0.1f);
    alphas.clear();
    const std::vector<Vertex> late = drawn([&] { list.render(); });
    EXPECT_EQ(cellsOf(late, &alphas), (std::set<std::string>{"0,1", "1,2"}));
    // At 1.0 s, t is 1.0 / 1.2, so the radius is 1.5 times 0.8333, or 1.25 cells.
    const float r = 1.25f * cellSize;
    for (const Vertex& v : late) {
        EXPECT_GE(v.x, 0.5f * cellSize - r - 1e-3f);
        EXPECT_LE(v.x, 0.5f * cellSize + r + 1e-3f);
        // The ring's own top edge lies at 0.25 cells, but row 0 is left out, so nothing is drawn
        // above the top of row 1.
        EXPECT_GE(v.y, cellSize);
        EXPECT_LE(v.y, 1.5f * cellSize + r + 1e-3f);
        // Each piece shows the part of the ring picture that lies there.
        EXPECT_NEAR(v.u, (v.x - (0.5f * cellSize - r)) / (2.0f * r), 1e-3f);
        // The picture is cut, not squeezed into the cell: cell (0, 1) runs from y = 1 to 2 cells
        // and the ring from 0.25 to 2.75, so its v goes from 0.3 to 0.7.
        EXPECT_NEAR(v.v, (v.y - (1.5f * cellSize - r)) / (2.0f * r), 1e-3f);
    }

    list.update(0.1f);
    EXPECT_EQ(list.getEffects().size(), 1u) << "1.1 s";
    list.update(0.1f);
    EXPECT_TRUE(list.getEffects().empty()) << "done at 1.2 s";
}

TEST_F(FreezingRingTest, AWiderRingCoversTheFieldButNeverItsHolesFreezersOrSpawnRow)
{
    // At 0.6 s half of the 4 cells is reached, so the square spans x from -1.5 to 2.5 and y from
    // -0.5 to 3.5.
    auto* ring = new FreezingRingEffect(&f.field(), ZK::Vector2(0.5f, 1.5f), 4.0f);
    GameFieldEffectList list;
    list.add(ring);
    for (int i = 0; i < 6; ++i)
        list.update(0.1f);
    // A radius of 2 cells: columns 0..2 (the ring's left part lies outside
    // the field), rows 0..3.
    std::set<unsigned> alphas;
    // Rows 1 to 3 of columns 0 to 2 are nine cells; without the hole at (1, 1) and the freezer at
    // (0, 2) seven remain.
    EXPECT_EQ(cellsOf(drawn([&] { list.render(); }), &alphas),
              (std::set<std::string>{"0,1", "2,1", "1,2", "2,2", "0,3", "1,3", "2,3"}));

    // A ring of radius 0 draws nothing at any time.
    GameFieldEffectList none;
    none.add(new FreezingRingEffect(&f.field(), ZK::Vector2(2.5f, 2.5f), 0.0f));
    // Five steps end at 0.5 s, well inside the 1.2 s the ring lives, so the empty drawing comes
    // from its size and not from its having finished.
    for (int i = 0; i < 5; ++i) {
        none.update(0.1f);
        EXPECT_TRUE(drawn([&] { none.render(); }).empty());
    }
}

} // namespace
