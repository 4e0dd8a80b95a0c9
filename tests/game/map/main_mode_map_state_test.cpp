/*
 * Runs the episode map state without a window: its scrolling, episode switches, loading, level
 * buttons, avatar, blockers, awards and social parts. The fixtures build on one another: one
 * drives scrolling alone with a pointer the test moves, the next adds a main mode over a small
 * level list, and later ones add a store, a profile and friends' portraits. Tests advance time by
 * calling the map's update methods with chosen steps, so expected positions can be worked out by
 * hand. Animation markers move only when the map scene itself is updated, so a step that waits for
 * a marker needs both calls. Where no job manager exists a load has finished when the call
 * returns.
 */
#include "map/main_mode_map_state.h"

#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "animationeditor/text_scene_node.h"
#include "dialogs/dialog_window_manager.h"
#include "facebook/facebook_integration.h"
#include "facebook/facebook_user.h"
#include "support/photo_worker_scope.h"
#include "game/game_state_fixture.h"
#include "game/map/map_camera.h"
#include "game/map/map_keys_fixture.h"
#include "file_system.h"
#include "game_properties.h"
#include "job_manager.h"
#include "mesh_anim/marketing_tools.h"
#include "modes/main_mode.h"
#include "platform_config.h"
#include "progress_saver.h"
#include "render_system.h"
#include "sprite.h"
#include "sprite_manager.h"
#include "store/store.h"
#include "texture_manager.h"
#include "support/fatal_answer.h"
#include "support/loading_jobs.h"
#include "support/media_root.h"
#include "support/save_folder.h"
#include "ui/ui_scene_node.h"
#include "lex_binder.h"
#include "ui/ui_widget.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <ctime>
#include <initializer_list>

namespace {

// The first argument asks to open the next level, the second to walk the avatar. Either call marks
// the map as entered from a level, whatever the two values are, and the second call replaces both
// requests instead of adding to them: after (true, false) and (false, true) only the walk is left.
TEST(MainModeMapStateTest, ReturnFlagsMarkTheMapAsEnteredFromALevel)
{
    MainModeMapState map;
    EXPECT_FALSE(map.isBackFromLevel());
    map.setReturnFlags(true, false);
    EXPECT_TRUE(map.isBackFromLevel());
    EXPECT_TRUE(map.isOpenNext());
    EXPECT_FALSE(map.isMoveAvatar());
    map.setReturnFlags(false, true);
    EXPECT_TRUE(map.isBackFromLevel());
    EXPECT_FALSE(map.isOpenNext());
    EXPECT_TRUE(map.isMoveAvatar());
}

// Counts of zero or less are dropped, so they leave nothing pending that would hold the map still.
// Positive counts add up: 2 and 1 stars make 3. The last call would reach 12 + INT_MAX, past the
// range of int, so the sum has to stop at INT_MAX.
TEST(MainModeMapStateTest, AwardsQueueUpAndNothingIsQueuedForNone)
{
    MainModeMapState map;
    map.addStarAward(0);
    map.addSilverAward(-4);
    EXPECT_FALSE(map.isAwardPending()) << "nothing to fly";
    map.addStarAward(2);
    map.addStarAward(1);
    map.addSilverAward(12);
    EXPECT_TRUE(map.isAwardPending());
    EXPECT_EQ(map.getStarsToFly(), 3);
    EXPECT_EQ(map.getSilverToFly(), 12);
    map.addSilverAward(INT_MAX);
    EXPECT_EQ(map.getSilverToFly(), INT_MAX) << "a huge award does not wrap into a debt";
}

} // namespace

namespace {

using ZKTest::GameStateTest;

// A map state over a camera node with the given markers, fed by a pointer the
// test moves, on a 1024 x 768 design shown whole unless the test says.
class MapScrollTest : public GameStateTest
{
protected:
    // The map asks the pointer source for a sample when it needs one, so the lambda hands out
    // whatever the test last wrote into the pointer member. A test therefore sets the pointer
    // first and calls the map afterwards.
    void SetUp() override
    {
        GameStateTest::SetUp();
        makeManager();
        map.setPointerSource([this] { return pointer; });
    }
    // The camera node made in useCamera belongs to the fixture, not to the map, and is freed here
    // before the base fixture takes down the managers. Tests that never called useCamera delete a
    // null pointer, which does nothing.
    void TearDown() override
    {
        delete camera;
        GameStateTest::TearDown();
    }

    // The camera of a scene with these markers; the current bounds follow.
    void useCamera(std::initializer_list<const char*> markers, int orientation = 0)
    {
        // The old node goes before the new one is made, so the map holds a stale pointer until
        // setCamera below. Nothing may run the map between the two.
        delete camera;
        camera = new AE::ISceneNode;
        for (const char* name : markers)
            camera->addMarker(new AE::Marker(name));
        // The markers must be on the node before this call, and the orientation is told after it,
        // so that the current bounds come from the new node. Orientation 0 takes the "#h:" ranges,
        // 1 the "#v:" ranges.
        map.setCamera(camera);
        map.onOrientationChanged(orientation);
    }

    // One frame of `dt` seconds with the pointer at (x, y).
    void press(int x, int y, float dt = 0.02f) { step(x, y, dt, true, false, true); }
    // A held frame has neither edge flag, only the button down. The camera moves against the
    // pointer by the distance since the last frame: 100 units to the left carry it 100 to the
    // right.
    void hold(int x, int y, float dt = 0.02f) { step(x, y, dt, false, false, true); }
    // On the release frame the button already reads as up. The distance the pointer covers in this
    // frame, over dt, decides whether the camera is thrown, so releasing at the last held position
    // gives no throw.
    void release(int x, int y, float dt = 0.02f) { step(x, y, dt, false, true, false); }
    // Repeats the last pointer position with no button, so the camera moves only by coasting or
    // settling.
    void idle(float dt) { step(pointer.position.x, pointer.position.y, dt, false, false, false); }
    // Goes straight to updateScroll and leaves out handlePointer, which in a full frame sees the
    // pointer first. Tests that need the buttons' say in a press call both themselves.
    void step(int x, int y, float dt, bool pressed, bool released, bool down)
    {
        pointer.position = Point(x, y);
        pointer.pressed = pressed;
        pointer.released = released;
        pointer.down = down;
        map.updateScroll(dt);
    }

    MainModeMapState map;
    PointerSample pointer;
    // Null until useCamera is called; replaced by each later call.
    AE::ISceneNode* camera = nullptr;
};

// 1024 x 768 shown whole: the camera's x runs 0..2000, its y 0..1000.
const std::initializer_list<const char*> kWideMap = {"#h:bound-hor:0,3024", "#h:bound-ver:0,1768", "#over:40"};

// A throw is the pointer's speed on the release frame turned round and scaled by 0.78. Each frame
// first moves the camera by the current speed and then takes 4.33 x dt off that speed; below 60
// units per second the speed becomes exactly zero. The limit of 1000 frames makes a throw that
// never ends fail the test instead of hanging it.
TEST_F(MapScrollTest, AThrowCoastsAgainstThePointerAndSlowsUntilItStops)
{
    useCamera(kWideMap);
    map.setCameraPosition(ZK::Vector2(1000.0f, 500.0f));
    press(500, 300);
    ASSERT_TRUE(map.isDragging());
    // The release frame: 10 units to the left in 0.02 s.
    release(490, 300);
    EXPECT_FALSE(map.isDragging());
    // 10 / 0.02 x 0.78 = 390 to the right, less 4.33 x 0.02 of it for this frame's coasting.
    EXPECT_NEAR(map.getCameraPosition().x, 1000.0f + 390.0f * 0.02f, 1e-3f);
    EXPECT_NEAR(map.getVelocity().x, 390.0f * (1.0f - 4.33f * 0.02f), 1e-3f);
    EXPECT_EQ(map.getVelocity().y, 0.0f);
    // The map's own position is 1000 + 390 x 0.02 = 1007.8, while the node is put at 1007: the
    // fraction is dropped for drawing but kept in the map, so that slow movement still adds up
    // over the frames.
    EXPECT_EQ(camera->getPosition().x, 1007.0f) << "the node stands on whole units";

    int frames = 0;
    while (map.hasInertia() && frames < 1000) {
        const ZK::Vector2 before = map.getCameraPosition();
        const float speed = map.getVelocity().x;
        idle(0.02f);
        ++frames;
        // The distance uses the speed from before this frame's slowing. Slowing first and moving
        // afterwards would shorten each step by 8.66 percent.
        EXPECT_NEAR(map.getCameraPosition().x, before.x + speed * 0.02f, 1e-3f);
        const float slowed = speed * (1.0f - 4.33f * 0.02f);
        if (slowed < 60.0f) {
            EXPECT_EQ(map.getVelocity().x, 0.0f);
        } else {
            EXPECT_NEAR(map.getVelocity().x, slowed, 1e-3f);
        }
    }
    // 356 x (1 - 0.0866)^n falls below 60 at n = 20.
    EXPECT_EQ(frames, 20);
    EXPECT_FALSE(map.hasInertia());
    const float rest = map.getCameraPosition().x;
    idle(0.02f);
    EXPECT_EQ(map.getCameraPosition().x, rest) << "a stopped camera stays";
}

// The threshold of 60 units per second is applied to each axis after the 0.78 factor. One unit in
// 0.02 s gives 50 x 0.78 = 39, and ten units in 0.2 s give the same 39, so both are dropped. In
// the diagonal case x keeps its 390 while y loses its 39. A step of zero seconds must yield no
// speed, as there is nothing to divide by.
TEST_F(MapScrollTest, OnlyAFastEnoughReleaseThrows)
{
    useCamera(kWideMap);
    struct Case
    {
        int dx, dy;
        float dt;
        ZK::Vector2 velocity;
    } cases[] = {
        {-10, 0, 0.02f, {390.0f, 0.0f}},   // the throw
        {0, 10, 0.02f, {0.0f, -390.0f}},   // upwards as well
        {-1, 0, 0.02f, {0.0f, 0.0f}},      // 39 after the factor: no throw
        {-10, 0, 0.2f, {0.0f, 0.0f}},      // the same distance, slowly
        {-10, -1, 0.02f, {390.0f, 0.0f}},  // the slow axis alone is dropped
        {-7, 0, 0.0f, {0.0f, 0.0f}},       // a step of no time throws nothing
    };
    for (const Case& c : cases) {
        map.setCameraPosition(ZK::Vector2(1000.0f, 500.0f));
        press(500, 300);
        release(500 + c.dx, 300 + c.dy, c.dt);
        EXPECT_EQ(map.hasInertia(), c.velocity != ZK::Vector2()) << c.dx << "," << c.dy << " in " << c.dt;
        // The release frame has already coasted once.
        const float kept = 1.0f - 4.33f * c.dt;
        EXPECT_NEAR(map.getVelocity().x, c.velocity.x * kept, 1e-3f) << c.dx << " in " << c.dt;
        EXPECT_NEAR(map.getVelocity().y, c.velocity.y * kept, 1e-3f) << c.dy << " in " << c.dt;
        // The release frame coasts by the throw's speed and nothing else.
        EXPECT_NEAR(map.getCameraPosition().x, 1000.0f + c.velocity.x * c.dt, 1e-3f) << c.dx << " in " << c.dt;
        EXPECT_NEAR(map.getCameraPosition().y, 500.0f + c.velocity.y * c.dt, 1e-3f) << c.dy << " in " << c.dt;
        // Lets a throw run out before the next case, which would otherwise start with a moving
        // camera. A throw of 390 needs 20 more frames of this length, well under the limit of 100.
        for (int i = 0; i < 100 && map.hasInertia(); ++i)
            idle(0.02f);
    }
}

// The margin of 40 lets a drag go past the bound for as long as the button is held. From 10, a
// drag of 50 to the right puts the camera at -40, and the remaining 50 change nothing. Once
// released it comes back at 300 units per second, 15 in each 0.05 s frame: -40, -25, -10, 0. The
// last step is cut short so that it ends on the bound instead of swinging past it, which is why
// three frames are expected, the release frame being the first.
TEST_F(MapScrollTest, ADragPastABoundStopsAtTheMarginAndSettlesBackOntoTheBound)
{
    useCamera(kWideMap);
    struct Case
    {
        float start;
        int drag;      // pointer units to the right
        float held;    // where the drag stops
        float bound;   // where the camera comes to rest
    } cases[] = {
        {10.0f, 100, -40.0f, 0.0f},
        {1990.0f, -100, 2040.0f, 2000.0f},
    };
    for (const Case& c : cases) {
        map.setCameraPosition(ZK::Vector2(c.start, 500.0f));
        press(500, 300);
        hold(500 + c.drag / 2, 300);
        hold(500 + c.drag, 300);
        EXPECT_EQ(map.getCameraPosition().x, c.held) << c.start;
        hold(500 + 2 * c.drag, 300);
        EXPECT_EQ(map.getCameraPosition().x, c.held) << "no further than the margin";
        // Released where it stands: no throw, then back at 300 per second.
        release(500 + 2 * c.drag, 300, 0.05f);
        // Sign of the way back, so that one set of checks serves both ends of the range: +1 from
        // -40 up to 0, -1 from 2040 down to 2000.
        const float direction = c.bound > c.held ? 1.0f : -1.0f;
        EXPECT_FLOAT_EQ(map.getCameraPosition().x, c.held + direction * 15.0f);
        int frames = 1;
        while (map.getCameraPosition().x != c.bound && frames < 100) {
            const float before = map.getCameraPosition().x;
            idle(0.05f);
            ++frames;
            const float moved = (map.getCameraPosition().x - before) * direction;
            EXPECT_GT(moved, 0.0f);
            EXPECT_LE(moved, 15.0f + 1e-3f);
        }
        EXPECT_EQ(map.getCameraPosition().x, c.bound) << "lands exactly on the bound";
        EXPECT_EQ(frames, 3);
        idle(0.05f);
        EXPECT_EQ(map.getCameraPosition().x, c.bound) << "and stays there";
        EXPECT_EQ(camera->getPosition().x, c.bound);
    }
}

// The throw is 100 / 0.02 x 0.78 = 3900 units per second, 78 in the release frame. From 1990 that
// would reach 2068, past the bound of 2000 plus the margin of 40, so the camera is held at 2040
// and its x speed is set to zero at once. Otherwise the camera would keep pushing against the
// margin while the throw died away, instead of settling.
TEST_F(MapScrollTest, ACoastingCameraStopsAtTheMarginAndLosesThatSpeed)
{
    useCamera(kWideMap);
    map.setCameraPosition(ZK::Vector2(1990.0f, 500.0f));
    press(500, 300);
    release(400, 300); // 3900 to the right
    EXPECT_EQ(map.getCameraPosition().x, 2040.0f);
    EXPECT_EQ(map.getVelocity().x, 0.0f);
    // The next frame finds the throw spent and starts settling back.
    idle(0.02f);
    EXPECT_FALSE(map.hasInertia());
    EXPECT_FLOAT_EQ(map.getCameraPosition().x, 2040.0f - 300.0f * 0.02f);
    for (int i = 0; i < 20; ++i)
        idle(0.05f);
    EXPECT_EQ(map.getCameraPosition().x, 2000.0f);
}

// Two equal numbers in a horizontal marker mean that x is fixed there. Neither end is then
// shifted, although a range of two different numbers would lose the visible width at its right end
// and the cropped 160 units at its left. The vertical range is computed as usual, 1720 less the
// 720 shown, so y still scrolls.
TEST_F(MapScrollTest, EqualLeftAndRightBoundsPinXWithoutTheCropOffset)
{
    // A wide design cropped at the sides: the window's left edge is 160
    // design units in.
    setScreen(1280, 720, 1024, 768, 1);
    ASSERT_NEAR(manager->getScreenOrigin().x, 160.0f, 1e-3f);
    useCamera({"#h:bound-hor:300,300", "#h:bound-ver:0,1720"});
    EXPECT_EQ(map.getCurrentBounds().left, 300.0f);
    EXPECT_EQ(map.getCurrentBounds().right, 300.0f);
    // The camera stands on the fixed x as soon as the bounds are known, before a single frame has
    // run.
    EXPECT_EQ(map.getCameraPosition().x, 300.0f);
    press(500, 300);
    hold(400, 250);
    hold(300, 200);
    EXPECT_EQ(map.getCameraPosition().x, 300.0f);
    EXPECT_EQ(map.getCameraPosition().y, 100.0f) << "y still follows the drag";
    release(200, 100);
    for (int i = 0; i < 50; ++i)
        idle(0.05f);
    EXPECT_EQ(map.getCameraPosition().x, 300.0f);
    EXPECT_EQ(camera->getPosition().x, 300.0f);
}

// The window shows 960 x 720 of the design. In landscape the left end is 0 - 160 = -160, the right
// end 3000 - 960 = 2040 and the bottom 2000 - 720 = 1280. In portrait the same shifts give 100 -
// 160 = -60, 1500 - 960 = 540 and 4000 - 720 = 3280. The landscape marker gives its numbers as
// "3000,0", so this also covers a range written larger number first.
TEST_F(MapScrollTest, BothOrientationsShiftTheirRangesByTheCroppedDesign)
{
    // 1280 x 720 cropped to 960 x 720 on the screen, from x 160.
    setScreen(1280, 720, 1024, 768, 1);
    struct Case
    {
        int orientation;
        MapCameraRect expected;
    } cases[] = {
        {0, {-160.0f, 2040.0f, 0.0f, 1280.0f}},
        {1, {-60.0f, 540.0f, 50.0f, 3280.0f}},
    };
    for (const Case& c : cases) {
        // The manager is turned before the map is told, so the map computes its range for the
        // screen as it now stands.
        manager->setOrientation(c.orientation);
        useCamera({"#h:bound-hor:3000,0", "#h:bound-ver:0,2000", "#v:bound-hor:100,1500", "#v:bound-ver:50,4000"},
                  c.orientation);
        const MapCameraRect& r = map.getCurrentBounds();
        EXPECT_NEAR(r.left, c.expected.left, 1e-3f) << c.orientation;
        EXPECT_NEAR(r.right, c.expected.right, 1e-3f) << c.orientation;
        EXPECT_NEAR(r.top, c.expected.top, 1e-3f) << c.orientation;
        EXPECT_NEAR(r.bottom, c.expected.bottom, 1e-3f) << c.orientation;
    }
}

TEST_F(MapScrollTest, ATurnedScreenSettlesACameraLeftOutsideTheNewRange)
{
    setScreen(1280, 720, 1024, 768, 1);
    useCamera({"#h:bound-hor:0,3000", "#h:bound-ver:0,2000", "#v:bound-hor:100,1500", "#v:bound-ver:50,4000"});
    map.setCameraPosition(ZK::Vector2(2000.0f, 10.0f));
    idle(0.0f);
    manager->setOrientation(1);
    map.onOrientationChanged(1);
    // x 2000 is past the portrait range's 540; y 10 is above its 50.
    for (int i = 0; i < 100; ++i)
        idle(0.1f);
    EXPECT_NEAR(map.getCameraPosition().x, 540.0f, 1e-3f);
    EXPECT_EQ(map.getCameraPosition().y, 50.0f);
}

// Rules for reading the markers: one or two numbers follow the colon, parted by a comma, semicolon
// or space, and text after a number is ignored. A lone "#over:" number serves for both axes,
// whereas a bound marker takes a missing second number as zero. Bounds are then sorted, so
// "500,-20" becomes -20..500 and "7" becomes 0..7. A name without its colon, or an unknown one,
// changes nothing.
TEST_F(MapScrollTest, CameraMarkersGiveRangesAndMargins)
{
    struct Case
    {
        const char* marker;
        MapCameraRect landscape, portrait;
        ZK::Vector2 over;
    } cases[] = {
        {"#over:40", {}, {}, {40.0f, 40.0f}},
        {"#over:40,25", {}, {}, {40.0f, 25.0f}},
        {"#over:1.5;-2.5", {}, {}, {1.5f, -2.5f}},
        {"#over:12x", {}, {}, {12.0f, 12.0f}},
        {"#over:", {}, {}, {0.0f, 0.0f}},
        {"#h:bound-hor:500,-20", {-20.0f, 500.0f, 0.0f, 0.0f}, {}, {}},
        {"#h:bound-ver:9 3junk", {0.0f, 0.0f, 3.0f, 9.0f}, {}, {}},
        {"#v:bound-hor:7", {}, {0.0f, 7.0f, 0.0f, 0.0f}, {}},
        {"#v:bound-ver:", {}, {}, {}},
        {"#v:bound-ver:-5,", {}, {0.0f, 0.0f, -5.0f, 0.0f}, {}},
        {"#h:bound-hor", {}, {}, {}},
        {"init", {}, {}, {}},
    };
    for (const Case& c : cases) {
        // A new node for each case, so that a marker from an earlier case can't leave its numbers
        // behind in this one.
        AE::ISceneNode node;
        node.addMarker(new AE::Marker(c.marker));
        const MapCameraBounds b = readCameraMarkers(&node);
        const MapCameraRect* rects[] = {&c.landscape, &c.portrait};
        for (int o = 0; o < 2; ++o) {
            EXPECT_EQ(b.rects[o].left, rects[o]->left) << c.marker;
            EXPECT_EQ(b.rects[o].right, rects[o]->right) << c.marker;
            EXPECT_EQ(b.rects[o].top, rects[o]->top) << c.marker;
            EXPECT_EQ(b.rects[o].bottom, rects[o]->bottom) << c.marker;
        }
        EXPECT_EQ(b.overScroll.x, c.over.x) << c.marker;
        EXPECT_EQ(b.overScroll.y, c.over.y) << c.marker;
    }
    // A name ends where its string ends, terminator inside or not.
    AE::ISceneNode node;
    // The name has nine characters: "#over:4", a zero character and "5". The margin must be 4,
    // since reading stops at the zero. The literal is split in two because "\05" in one piece
    // would be a single octal escape.
    node.addMarker(new AE::Marker(std::string("#over:4\0" "5", 9)));
    EXPECT_EQ(readCameraMarkers(&node).overScroll, ZK::Vector2(4.0f, 4.0f));
    // A null camera gives zero margins instead of being read.
    EXPECT_EQ(readCameraMarkers(nullptr).overScroll, ZK::Vector2());
}

// The widget covers the top 80 units. A press at y 40 starts no drag, and holding the button
// afterwards doesn't start one late: the decision is made on the press frame. A press at y 300
// drags, and 100 units to the left bring the camera from 1000 to 1100.
TEST_F(MapScrollTest, APressOverTheInterfaceDoesNotDrag)
{
    useCamera(kWideMap);
    ZK::UIWidget gui("gui", nullptr);
    gui.setPosition(ZK::Vector2(0.0f, 0.0f));
    gui.setSize(ZK::Vector2(1024.0f, 80.0f));
    map.setGuiWidget(&gui);
    map.setCameraPosition(ZK::Vector2(1000.0f, 500.0f));
    press(500, 40);
    EXPECT_FALSE(map.isDragging());
    hold(400, 40);
    EXPECT_EQ(map.getCameraPosition(), ZK::Vector2(1000.0f, 500.0f));
    release(400, 40);
    press(500, 300);
    EXPECT_TRUE(map.isDragging()) << "below the panel the map drags";
    hold(400, 300);
    EXPECT_EQ(map.getCameraPosition().x, 1100.0f);
}

// An upright design letterboxed into a 1024 x 768 window stands between black
// bars that show none of the map: a drag made in a bar, as the player's
// window frames arrive (the press and its release go to the buttons first),
// moves nothing, even when it leaves the bar; the same drag on the design
// scrolls.
TEST_F(MapScrollTest, ADragStartedInABlackBarOfTheFitMovesNothing)
{
    // The 768 x 1024 design is scaled by 768 / 1024 = 0.75 and takes 576 of the window's 1024
    // columns, from 224 to 800. Columns 100 and 900 are therefore in the bars, and 500 is on the
    // design.
    setScreen(768, 1024, 1024, 768, 0);
    manager->setOrientation(1);
    useCamera({"#v:bound-hor:0,3000", "#v:bound-ver:0,3000"}, 1);
    // One frame in the application's order: the buttons look at the pointer first, and the map
    // scrolls only if they did not take it. The window position is turned into design units before
    // either sees it, so a column in a bar arrives as an x outside the design.
    auto frame = [this](int windowX, int windowY, bool pressed, bool released, bool down) {
        Point at;
        ZK::RenderSystem::screenToWorkspace(at, Point(windowX, windowY));
        pointer = PointerSample{at, pressed, released, down};
        if (!map.handlePointer())
            map.updateScroll(0.02f);
    };
    struct Case
    {
        int x;      // window column of the drag
        int leaveX; // where it ends
        bool moves;
    } cases[] = {
        {100, 100, false}, // the left bar
        {900, 900, false}, // the right bar
        {100, 500, false}, // from the left bar onto the design
        {500, 500, true},  // on the design
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " to " + std::to_string(c.leaveX));
        const ZK::Vector2 start(1000.0f, 1000.0f);
        map.setCameraPosition(start);
        frame(c.x, 100, true, false, true);
        // Ten held frames carry the pointer from window row 100 to 600, with the column moving
        // evenly from x to leaveX. The 500 rows are about 667 design units, so a drag that counts
        // takes the camera well over 400 units up, while one begun in a bar must leave it exactly
        // where it was.
        for (int y = 150; y <= 600; y += 50)
            frame(c.x + (c.leaveX - c.x) * (y - 100) / 500, y, false, false, true);
        frame(c.leaveX, 600, false, true, false);
        for (int i = 0; i < 20; ++i)
            frame(c.leaveX, 600, false, false, false);
        EXPECT_FALSE(map.isDragging());
        if (c.moves)
            EXPECT_LT(map.getCameraPosition().y, start.y - 400.0f);
        else
            EXPECT_EQ(map.getCameraPosition(), start);
    }
}

// A drag lasts only while the button reads as down, so a frame that finds it up ends the drag even
// if no release was ever reported. Without that the camera would stay at -40, held past its bound.
// The 40 units back take three frames of 0.05 s.
TEST_F(MapScrollTest, ADragEndsWhenTheButtonIsUpEvenWithoutARelease)
{
    useCamera(kWideMap);
    map.setCameraPosition(ZK::Vector2(10.0f, 500.0f));
    press(500, 300);
    hold(600, 300);
    EXPECT_EQ(map.getCameraPosition().x, -40.0f);
    idle(0.05f); // the release went unseen
    EXPECT_FALSE(map.isDragging());
    for (int i = 0; i < 10; ++i)
        idle(0.05f);
    EXPECT_EQ(map.getCameraPosition().x, 0.0f) << "settled instead of held past the bound";
}

// A star still to fly keeps a press from starting a drag. The awards fly over the map to fixed
// targets, and the camera must hold still for them.
TEST_F(MapScrollTest, PendingAwardsKeepTheMapStill)
{
    useCamera(kWideMap);
    map.setCameraPosition(ZK::Vector2(1000.0f, 500.0f));
    map.addStarAward(1);
    press(500, 300);
    hold(400, 300);
    EXPECT_FALSE(map.isDragging());
    EXPECT_EQ(map.getCameraPosition(), ZK::Vector2(1000.0f, 500.0f));
}

// The target puts the button in the middle of what the camera shows. At scale 2 half the width is
// 512 / 2 = 256 units, so x is 1500 - 256 = 1244. A scale of zero can't be divided by and counts
// as 1, so half the height stays 384 and y is 900 - 384 = 516. The result is then kept within
// 0..2000 and 0..1000.
TEST_F(MapScrollTest, ALevelsCameraTargetCentresItsButtonWithinTheBounds)
{
    useCamera(kWideMap);
    camera->setScaleX(2.0f);
    camera->setScaleY(0.0f); // unusable: taken as 1
    struct Case
    {
        ZK::Vector2 button, target;
    } cases[] = {
        {{1500.0f, 900.0f}, {1500.0f - 256.0f, 900.0f - 384.0f}},
        {{100.0f, 100.0f}, {0.0f, 0.0f}},       // clamped to the top-left
        {{9000.0f, 9000.0f}, {2000.0f, 1000.0f}}, // and the bottom-right
    };
    for (const Case& c : cases) {
        AE::ISceneNode button;
        button.setPosition(c.button);
        // The node has no parent scene and runs no frame, so its transform is brought up to date
        // by hand before the map reads where it stands.
        button.updateTransform();
        const ZK::Vector2 target = map.getCameraTargetFor(&button);
        EXPECT_FLOAT_EQ(target.x, c.target.x) << c.button.x;
        EXPECT_FLOAT_EQ(target.y, c.target.y) << c.button.y;
    }
    map.setCameraPosition(ZK::Vector2(77.0f, 66.0f));
    EXPECT_EQ(map.getCameraTargetFor(nullptr), ZK::Vector2(77.0f, 66.0f)) << "no button: the camera stays";
}

} // namespace

namespace {

// The six commands the map registers on loading. The tests compare a count of the names found with
// 6, so a command added to or taken from this list changes that number too.
const char* const kMapCommands[] = {"showMenu",           "showMail",           "showBuyGoldWindow",
                                    "showBuySilverWindow", "showBuyStarsWindow", "buyHolidayPurchase"};

using MapLoadTest = MapScrollTest;

// The commands work on a loaded map, so they have to go with it: a command left behind could be
// called on a map that has no scene. Loading and unloading are both repeated here, since
// activation and deactivation may arrive when the map is already in the state they ask for.
TEST_F(MapLoadTest, CommandsExistOnlyWhileTheMapIsLoaded)
{
    auto registered = [this] {
        int found = 0;
        for (const char* name : kMapCommands)
            found += commands->findFunction(name) != nullptr ? 1 : 0;
        return found;
    };
    EXPECT_EQ(registered(), 0);
    map.load();
    EXPECT_TRUE(map.isLoaded());
    EXPECT_EQ(registered(), 6);
    map.onActivate(); // already loaded: nothing is loaded or registered twice
    EXPECT_EQ(registered(), 6);
    map.unload();
    EXPECT_FALSE(map.isLoaded());
    EXPECT_EQ(registered(), 0);
    map.unload();
    map.onDeactivate();
    EXPECT_EQ(registered(), 0) << "unloading again is harmless";
    map.load();
    EXPECT_EQ(registered(), 6);
    // The store is not there: its commands open nothing and break nothing.
    for (const char* name : kMapCommands) {
        // The binder is the caller's and is freed by the unique_ptr after its call.
        std::unique_ptr<ZK::ILexBinder> command(commands->bindCommand(name));
        ASSERT_NE(command, nullptr) << name;
        command->call();
    }
}

// The drag of (-100, -100) takes the camera from (700, 300) to (800, 400). The release comes at
// the last held position and so adds no throw. The position is kept in the map state and not in
// the scene, so it outlives the unload and is used again by the next load.
TEST_F(MapLoadTest, TheMapReopensWhereItWasLeft)
{
    useCamera(kWideMap);
    map.setCameraPosition(ZK::Vector2(700.0f, 300.0f));
    map.load();
    press(500, 300);
    hold(400, 200);
    release(400, 200, 1.0f);
    const ZK::Vector2 left = map.getCameraPosition();
    EXPECT_EQ(left, ZK::Vector2(800.0f, 400.0f));
    map.onDeactivate();
    map.onActivate();
    EXPECT_TRUE(map.isLoaded());
    EXPECT_EQ(map.getCameraPosition(), left);
}

// The direction chooses the corner: 1 starts at the left and bottom, here (0, 1000), and -1 at the
// left and top, (0, 0). A negative index is refused before anything is unloaded or moved. The
// cases run on one map, each from where the last one ended.
TEST_F(MapLoadTest, AnEpisodeSwitchStartsTheCameraAtTheLeftOnTheSideItCameFrom)
{
    useCamera(kWideMap);
    map.setCameraPosition(ZK::Vector2(700.0f, 300.0f));
    map.load();
    struct Case
    {
        int index, direction;
        ZK::Vector2 camera;
    } cases[] = {
        {-1, -1, {700.0f, 300.0f}},   // before the first episode: nothing changes
        {1, 1, {0.0f, 1000.0f}},      // the next one: left and bottom
        {0, -1, {0.0f, 0.0f}},        // the previous one: left and top
    };
    for (const Case& c : cases) {
        const int before = map.getEpisodeIndex();
        map.switchEpisode(c.index, c.direction);
        EXPECT_TRUE(map.isLoaded()) << c.index;
        EXPECT_EQ(map.getEpisodeIndex(), c.index < 0 ? before : c.index);
        EXPECT_EQ(map.getCameraPosition(), c.camera) << c.index;
    }
}

// With a job manager present, load and switchEpisode only start the work. The loaded flag, the
// commands and the camera may be read only after the jobs have ended, hence the wait after each of
// the two calls.
TEST_F(MapLoadTest, TheMapLoadsOnAJob)
{
    ZK::JobManager jobs;
    useCamera(kWideMap);
    map.load();
    ASSERT_TRUE(ZKTest::waitForLoadingJobs(jobs));
    EXPECT_TRUE(map.isLoaded());
    EXPECT_NE(commands->findFunction("showMenu"), nullptr);
    map.switchEpisode(1, 1);
    ASSERT_TRUE(ZKTest::waitForLoadingJobs(jobs));
    EXPECT_TRUE(map.isLoaded());
    EXPECT_EQ(map.getCameraPosition(), ZK::Vector2(0.0f, 1000.0f));
}

} // namespace

namespace {

using MapArrowTest = MapScrollTest;

// A map scene with both episode arrows.
struct ArrowScene
{
    // The map finds its arrows by these two node names. A scene that lacks one of them simply gets
    // no button for it.
    ArrowScene()
    {
        auto* next = new AE::ISceneNode;
        next->setName("@nextEpisode");
        auto* prev = new AE::ISceneNode;
        prev->setName("@prevEpisode");
        root.addChild(next, true);
        root.addChild(prev, true);
    }
    AE::ISceneNode root;
};

// On episode 0 the press must stop before any reload, since a reload would drop the arrows and
// move the camera. From episode 2 the same arrow goes to episode 1 with direction -1, so the
// camera starts at the range's left and top, (100, 50). Bounds that do not begin at zero tell this
// corner apart from a position merely reset to (0, 0).
TEST_F(MapArrowTest, ThePreviousArrowOnTheFirstEpisodeChangesNothing)
{
    // The camera runs 100..2100 and 50..1050.
    useCamera({"#h:bound-hor:100,3124", "#h:bound-ver:50,1818", "#over:40"});
    ArrowScene scene;
    map.load();
    map.switchEpisode(0, 0);
    map.setCameraPosition(ZK::Vector2(700.0f, 300.0f));
    map.createEpisodeArrows(&scene.root);
    ASSERT_NE(map.getPrevArrow(), nullptr);
    map.onMapButton(map.getPrevArrow());
    EXPECT_EQ(map.getEpisodeIndex(), 0);
    EXPECT_TRUE(map.isLoaded());
    EXPECT_EQ(map.getCameraPosition(), ZK::Vector2(700.0f, 300.0f));
    ASSERT_NE(map.getPrevArrow(), nullptr) << "no reload: the arrows stay";

    // From the third episode it goes back one, the camera at the left and top.
    map.switchEpisode(2, 0);
    // The switch above reloaded the map and dropped its arrows, so they are made again before one
    // can be pressed.
    map.createEpisodeArrows(&scene.root);
    map.onMapButton(map.getPrevArrow());
    EXPECT_EQ(map.getEpisodeIndex(), 1);
    EXPECT_EQ(map.getCameraPosition(), ZK::Vector2(100.0f, 50.0f));
    EXPECT_EQ(map.getPrevArrow(), nullptr) << "the reload dropped the old scene's arrows";
}

// Without a main mode the map can't know of a following episode, so the arrow does nothing. A null
// button is ignored in the same way.
TEST_F(MapArrowTest, TheNextArrowNeedsAnEpisodeAfterThisOne)
{
    useCamera(kWideMap);
    ArrowScene scene;
    map.load();
    map.switchEpisode(0, 0);
    map.createEpisodeArrows(&scene.root);
    map.setCameraPosition(ZK::Vector2(700.0f, 300.0f));
    map.onMapButton(map.getNextArrow()); // no main mode: no episode after
    map.onMapButton(nullptr);
    EXPECT_EQ(map.getEpisodeIndex(), 0);
    EXPECT_EQ(map.getCameraPosition(), ZK::Vector2(700.0f, 300.0f));
}

// An arrow in its selected state counts as lying under the pointer, and the map then leaves the
// press alone. Held frames after such a press don't drag either. Once the arrow is back in its
// regular state the same press starts a drag.
TEST_F(MapArrowTest, AnArrowUnderThePointerTakesThePressFromTheMap)
{
    useCamera(kWideMap);
    ArrowScene scene;
    map.createEpisodeArrows(&scene.root);
    AE::ISceneNode bare;
    map.setCameraPosition(ZK::Vector2(1000.0f, 500.0f));
    map.getNextArrow()->setState(MapButton::kSelected);
    press(500, 300);
    EXPECT_FALSE(map.isDragging());
    hold(400, 300);
    EXPECT_EQ(map.getCameraPosition(), ZK::Vector2(1000.0f, 500.0f));
    map.getNextArrow()->setState(MapButton::kRegular);
    press(500, 300);
    EXPECT_TRUE(map.isDragging());
    release(500, 300);
    // A scene without arrows makes none.
    map.createEpisodeArrows(&bare);
    EXPECT_EQ(map.getNextArrow(), nullptr);
    EXPECT_EQ(map.getPrevArrow(), nullptr);
}

} // namespace

namespace {

// A marker of `name` on `node` that runs the node's timeline for a while.
AE::Marker* addMarker(AE::ISceneNode* node, const char* name)
{
    // The track over frames 0 to 30 gives the marker a length, so that it keeps playing until the
    // scene has been updated far enough. The tests rely on this to see a step wait for a marker.
    auto* marker = new AE::Marker(name);
    marker->addTrack(node, 0, 30, false, false);
    node->addMarker(marker);
    return marker;
}

// The returned pointer is for further set-up; the position is relative to the parent.
AE::ISceneNode* addNode(AE::ISceneNode* parent, const char* name, ZK::Vector2 position = {})
{
    auto* node = new AE::ISceneNode;
    node->setName(name);
    node->setPosition(position);
    parent->addChild(node, true);
    return node;
}

// A node hit inside a fixed box of map coordinates.
class HitBox : public AE::ISceneNode
{
public:
    // Left and top belong to the box, right and bottom do not, so neighbouring boxes never both
    // claim a point. The test ignores the node's own position and transform: the box stays where
    // it was given even if its parent moves.
    HitBox(int left, int top, int right, int bottom) : mLeft(left), mTop(top), mRight(right), mBottom(bottom) {}
    bool hitTest(int x, int y, bool checkAlpha) override
    {
        (void)checkAlpha;
        return x >= mLeft && x < mRight && y >= mTop && y < mBottom;
    }

private:
    int mLeft, mTop, mRight, mBottom;
};

// The main mode over a level list of the test's own (episode 1 of parts
// {a, b, c} and {d, e}, episode 2 of {f}) and a map of episode 1 whose
// placeholders stand in a group: every level but "e" has one, and so does
// the blocker of every part and of the next episode's first part. The
// episodes' own scenes, loaded once the map given here is unloaded, hold
// the camera alone.
class MapBuildTest : public ZKTest::GameStateTest
{
protected:
    // The files are registered before the main mode is made, because it reads its episodes from
    // them. The first part is unlocked and the position computed before the map is built on the
    // mode, so the player stands on the first level. All other parts stay closed until a test
    // opens them.
    void SetUp() override
    {
        GameStateTest::SetUp();
        makeManager();
        mRoot.write("main_mode.lua", R"(episodes = {
  { mapScene = "m1", parts = {
      { openMarker = "o1", levels = { { file = "a", title = "One" }, { file = "b", title = "#TITLE_B" }, { file = "c" } } },
      { openMarker = "o2", levels = { { file = "d" }, { file = "e" } } } } },
  { mapScene = "m2", parts = { { levels = { { file = "f" } } } } },
})");
        mFiles.setFileLocation("main_mode_lua", "/main_mode.lua", "default");
        mRoot.write("camera_map.xml", ZKTest::writeScene({ZKTest::mapCameraObject()}));
        for (const char* id : {"m1", "m2"})
            mFiles.setFileLocation(id, "/camera_map.xml", "default");
        mode = std::make_unique<MainMode>("");
        mode->getEpisode(0)->getPart(0)->unlock();
        mode->updatePosition();
        map = std::make_unique<MainModeMapState>(mode.get());
        map->setPointerSource([this] { return pointer; });

        scene = new AE::ISceneNode;
        group = addNode(scene, "group", {1000.0f, 0.0f});
        const char* files[] = {"#a", "#b", "#c", "#d"};
        for (int i = 0; i < 4; ++i)
            addNode(group, files[i], {100.0f * static_cast<float>(i), 50.0f});
        for (int i = 0; i < 3; ++i)
            addNode(group, ("#blocker:" + std::to_string(i)).c_str(), {0.0f, 300.0f * static_cast<float>(i)});
        camera = ZKTest::addMapCamera(scene);
        // From here the scene is the map's to delete, together with everything placed in it. The
        // fixture keeps plain pointers into it, which go stale once the map is unloaded or given
        // another scene.
        map->setMapScene(scene);

        // The template each level button is cloned from. The avatar stands at a button's "#user",
        // 5 right and 20 above its origin, and awards fly from its "#center", 30 right and 30
        // below. The expected positions in the tests come from these offsets and the group's x of
        // 1000.
        AE::ISceneNode* level = addNode(&levelScene, "level");
        addNode(level, "#user", {5.0f, -20.0f});
        addNode(level, "#center", {30.0f, 30.0f});
        for (const char* name : {"init", "select", "show", "disable", "star0", "star1", "star2", "star3", "onSelect",
                                 "onRegular", "expand"})
            addMarker(level, name);
        for (const char* name : {"init", "open"})
            addMarker(&blockerScene, name);
    }
    void TearDown() override
    {
        // The map holds a plain pointer to the mode, so it goes first. Both go before the base
        // fixture takes down the managers they use.
        map.reset();
        mode.reset();
        GameStateTest::TearDown();
    }

    // Builds the buttons, the avatar and the blockers, then shows the progress.
    void build()
    {
        // The buttons come first, because the avatar is placed on one and the blockers go into the
        // same records. The two templates are cloned and stay with the fixture, while the avatar
        // becomes part of the map scene. The closing update of zero seconds brings the transforms
        // up to date without playing any marker on, so world positions can be read at once.
        map->buildLevelButtons(&levelScene);
        avatar = new AE::ISceneNode;
        avatar->setName("avatar");
        addMarker(avatar, "init");
        map->buildAvatar(avatar);
        map->buildBlockers(&blockerScene);
        map->refreshButtons();
        scene->update(0.0f);
    }
    AE::ISceneNode* button(int part, int level) const
    {
        // Valid for the shown episode's own parts only, as the record of the next episode's part
        // holds no buttons. The result is null for a level that has no placeholder, such as (1,
        // 1).
        return map->getRecords()[static_cast<std::size_t>(part)].buttons[static_cast<std::size_t>(level)];
    }
    LevelInfo* levelInfo(int part, int level) const { return mode->getEpisode(0)->getPart(part)->getLevel(level); }
    static bool playing(AE::ISceneNode* node, const char* marker)
    {
        // A marker that does not exist also counts as not playing, so a false result alone does
        // not show that the node has it.
        AE::Marker* found = node->findMarker(marker);
        return found != nullptr && found->isPlaying();
    }
    // The markers of `node` now playing, by name.
    static std::vector<std::string> playingNames(AE::ISceneNode* node)
    {
        // The names come in the order the markers were added to the node, so expected lists have
        // to follow that order, "init" before "select" or "star2".
        std::vector<std::string> names;
        for (int i = 0; i < node->getMarkersCount(); ++i)
            if (node->getMarkerAt(i)->isPlaying())
                names.push_back(node->getMarkerAt(i)->getName());
        return names;
    }

    ZKTest::TempMediaRoot mRoot;
    ZK::FileSystem mFiles;
    std::unique_ptr<MainMode> mode;
    std::unique_ptr<MainModeMapState> map;
    PointerSample pointer;
    AE::ISceneNode* scene = nullptr; // the map's
    AE::ISceneNode* group = nullptr;
    AE::ISceneNode* camera = nullptr; // the map's
    AE::ISceneNode* avatar = nullptr;
    AE::ISceneNode levelScene;
    AE::ISceneNode blockerScene;
};

// A button takes over its placeholder's name, parent and position, and the placeholder goes.
// Finding the button itself under that name in the group proves that no second node of the name
// stands before it. Level "e" has no placeholder but keeps its slot, a null one, so that indices
// in a record match the level indices of its part.
TEST_F(MapBuildTest, EveryPlaceholderBecomesALevelButtonInItsPlace)
{
    build();
    const std::vector<MapPartRecord>& records = map->getRecords();
    ASSERT_EQ(records.size(), 3u) << "two parts and the next episode's first";
    EXPECT_EQ(records[0].part, mode->getEpisode(0)->getPart(0));
    EXPECT_EQ(records[1].part, mode->getEpisode(0)->getPart(1));
    EXPECT_EQ(records[2].part, mode->getEpisode(1)->getPart(0));
    ASSERT_EQ(records[0].buttons.size(), 3u);
    ASSERT_EQ(records[1].buttons.size(), 2u);
    EXPECT_TRUE(records[2].buttons.empty());

    struct Case
    {
        int part, level;
        const char* name;
        ZK::Vector2 position;
    } cases[] = {
        {0, 0, "#a", {0.0f, 50.0f}},
        {0, 1, "#b", {100.0f, 50.0f}},
        {0, 2, "#c", {200.0f, 50.0f}},
        {1, 0, "#d", {300.0f, 50.0f}},
    };
    for (const Case& c : cases) {
        AE::ISceneNode* built = button(c.part, c.level);
        ASSERT_NE(built, nullptr) << c.name;
        EXPECT_EQ(built->getName(), c.name);
        EXPECT_EQ(built->getPosition(), c.position) << c.name;
        EXPECT_EQ(built->getParent(), group) << c.name;
        EXPECT_NE(built->findChild("#user"), nullptr) << "a clone of the template: " << c.name;
        EXPECT_EQ(group->findChild(c.name), built) << "the placeholder is gone: " << c.name;
    }
    EXPECT_EQ(button(1, 1), nullptr) << "a level without a place on the map has no button";
    EXPECT_EQ(levelScene.getChildrenCount(), 1) << "the template stays the caller's";
}

// Blockers are numbered through the records and not by part within an episode: "#blocker:2"
// belongs to the first part of the next episode, which is the third record here.
TEST_F(MapBuildTest, BlockersStandOnTheirPlaceholdersAndShowTheirPartsNeed)
{
    build();
    const std::vector<MapPartRecord>& records = map->getRecords();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string name = "#blocker:" + std::to_string(i);
        ASSERT_NE(records[i].blocker, nullptr) << name;
        EXPECT_EQ(records[i].blocker->getName(), name);
        EXPECT_EQ(records[i].blocker->getPosition(), ZK::Vector2(0.0f, 300.0f * static_cast<float>(i)));
        EXPECT_EQ(records[i].blocker->getParent(), group);
        EXPECT_NE(records[i].blocker->findMarker("open"), nullptr);
    }
    // The first part is open: its blocker stands opened; the others wait closed.
    EXPECT_EQ(records[0].blocker->findMarker("open")->getState(), AE::Marker::kFinished);
    for (std::size_t i = 1; i < records.size(); ++i) {
        EXPECT_TRUE(playing(records[i].blocker, "init")) << i;
        EXPECT_NE(records[i].blocker->findMarker("open")->getState(), AE::Marker::kFinished) << i;
    }
}

TEST_F(MapBuildTest, AMapWithoutBlockerPlacesHasNoBlockers)
{
    // The placeholders have to go before build(), which replaces them with blockers.
    for (int i = 0; i < 3; ++i)
        delete group->findChild(("#blocker:" + std::to_string(i)).c_str());
    build();
    for (const MapPartRecord& record : map->getRecords())
        EXPECT_EQ(record.blocker, nullptr);
}

TEST_F(MapBuildTest, ButtonsShowStarsForPassedLevelsTheNextOneAndDisableTheRest)
{
    // a passed with two stars, b the next to play, c behind it; d in a closed part.
    levelInfo(0, 0)->setPassed(1500);
    // The position is derived from the passed levels and is not updated by setPassed. Without this
    // call a would still count as the level to play, and b would be shown disabled.
    mode->updatePosition();
    build();
    struct Case
    {
        int part, level;
        std::vector<std::string> markers;
    } cases[] = {
        {0, 0, {"init", "star2"}},
        {0, 1, {"init", "select"}}, // its "show" was run to its end; the avatar stands there
        {0, 2, {"init", "disable"}},
        {1, 0, {"init", "disable"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(playingNames(button(c.part, c.level)), c.markers) << c.part << "," << c.level;
    EXPECT_EQ(button(0, 1)->findMarker("show")->getState(), AE::Marker::kFinished) << "the next level shows";
}

TEST_F(MapBuildTest, TheAvatarStandsAtTheCurrentLevelsUserPoint)
{
    levelInfo(0, 0)->setPassed(600);
    mode->updatePosition();
    ASSERT_EQ(mode->getCurrentLevelIndex(), 1);
    build();
    ASSERT_EQ(avatar->getParent(), scene);
    EXPECT_TRUE(avatar->isVisible());
    // Level b's button stands at (1100, 50); its "#user" 5 right and 20 above.
    EXPECT_EQ(avatar->getWorldPosition(), ZK::Vector2(1105.0f, 30.0f));
    EXPECT_TRUE(playing(button(0, 1), "select"));
}

// With a, b and c passed the position is already in the second part, although that part is still
// locked. The avatar can't stand on a closed level, so it goes to c, the last level of the part
// before: 1200 + 5 and 50 - 20.
TEST_F(MapBuildTest, BeforeAClosedPartTheAvatarWaitsOnThePreviousPartsLastLevel)
{
    for (int l = 0; l < 3; ++l)
        levelInfo(0, l)->setPassed(600);
    mode->updatePosition();
    ASSERT_EQ(mode->getCurrentPart(), 1);
    build();
    // Level c's button stands at (1200, 50).
    EXPECT_EQ(avatar->getWorldPosition(), ZK::Vector2(1205.0f, 30.0f));
}

TEST_F(MapBuildTest, TheAvatarHidesOnAnotherEpisodesMap)
{
    // The switch loads episode 2's own scene and deletes the one from SetUp. It is then replaced
    // by an empty scene, so the avatar has no button to stand on, and the player's position is in
    // episode 1 anyway.
    map->switchEpisode(1, 1);
    scene = new AE::ISceneNode;
    map->setMapScene(scene);
    build();
    EXPECT_FALSE(avatar->isVisible());
}

// The cases that must select nothing come first: the selection starts at -1 and stays on the last
// level opened, so -1 can be expected only until the first playable click. A click on c or d is
// still taken by the button, which keeps it from becoming a drag of the map.
TEST_F(MapBuildTest, AClickOnAPlayableLevelSelectsItAndOthersDoNot)
{
    levelInfo(0, 0)->setPassed(600);
    mode->updatePosition();
    build();
    // Each button is hit over its own 60 x 60 square of the map.
    for (int p = 0; p < 2; ++p)
        for (int l = 0; l < 3; ++l)
            if (AE::ISceneNode* b = p < 2 && l < static_cast<int>(map->getRecords()[p].buttons.size()) ? button(p, l) : nullptr) {
                // Boxes of 60 units begin at 500, 600, 700 and 800 for a, b, c and d, so each
                // click lands ten units inside its own box. The map's camera is at zero here,
                // which makes pointer and map coordinates the same.
                const int x = 500 + static_cast<int>(b->getPosition().x);
                b->addChild(new HitBox(x, 50, x + 60, 110), true);
            }
    // A click is two frames, a press and a release at the same place, and counts as taken only if
    // the buttons took both. The release is handled even when the press was refused, since it
    // comes first in the condition.
    auto click = [this](int x, int y) {
        pointer = PointerSample{Point(x, y), true, false, true};
        const bool pressTaken = map->handlePointer();
        pointer = PointerSample{Point(x, y), false, true, false};
        return map->handlePointer() && pressTaken;
    };
    struct Case
    {
        int x, y;
        bool taken;
        int part, level;
    } cases[] = {
        {710, 70, true, -1, -1}, // c: its previous level is not passed
        {810, 70, true, -1, -1}, // d: its part is closed
        {1000, 500, false, -1, -1}, // nothing there
        {610, 70, true, 0, 1},   // b: the next playable level
        {510, 70, true, 0, 0},   // a: passed
    };
    for (const Case& c : cases) {
        EXPECT_EQ(click(c.x, c.y), c.taken) << c.x;
        if (c.part >= 0) {
            EXPECT_EQ(map->getSelectedPart(), c.part) << c.x;
            EXPECT_EQ(map->getSelectedLevel(), c.level) << c.x;
        } else {
            EXPECT_EQ(map->getSelectedPart(), -1) << c.x;
        }
    }
}

// A press in a black bar beside the design moves no map, and its release
// over a playable level opens nothing either.
TEST_F(MapBuildTest, APressInABlackBarLetGoOverALevelOpensNothing)
{
    // An x of -30 lies left of the design and stands for the bar. The pointer then moves over b
    // with the button held and is let go there. What counts is where the press began, so nothing
    // is selected; the same release after a press on b selects it.
    levelInfo(0, 0)->setPassed(600);
    mode->updatePosition();
    build();
    AE::ISceneNode* b = button(0, 1);
    const int x = 500 + static_cast<int>(b->getPosition().x);
    b->addChild(new HitBox(x, 50, x + 60, 110), true);
    auto frame = [this](int px, int py, bool pressed, bool released, bool down) {
        pointer = PointerSample{Point(px, py), pressed, released, down};
        if (!map->handlePointer())
            map->updateScroll(0.02f);
    };
    frame(-30, 70, true, false, true);
    frame(300, 70, false, false, true);
    frame(610, 70, false, false, true);
    frame(610, 70, false, true, false);
    EXPECT_EQ(map->getSelectedPart(), -1);
    frame(610, 70, true, false, true);
    frame(610, 70, false, true, false);
    EXPECT_EQ(map->getSelectedLevel(), 1) << "a press on the design opens b";
}

TEST_F(MapBuildTest, TheCameraTurnsThePointerIntoMapCoordinates)
{
    map->setCameraPosition(ZK::Vector2(300.0f, 40.0f));
    EXPECT_EQ(map->toMapPoint(Point(10, 20)), ZK::Vector2(310.0f, 60.0f));
    AE::ISceneNode camera;
    camera.setScaleX(2.0f);
    camera.setScaleY(2.0f);
    map->setCamera(&camera);
    map->setCameraPosition(ZK::Vector2(300.0f, 40.0f));
    // (10 - 512) / 2 + 512 + 300, (20 - 384) / 2 + 384 + 40
    EXPECT_EQ(map->toMapPoint(Point(10, 20)), ZK::Vector2(561.0f, 242.0f));
    // The map must let go of this local node before the test function ends and destroys it.
    map->setCamera(nullptr);
}

TEST_F(MapBuildTest, UnloadingDeletesTheMapAndItsButtons)
{
    build();
    // The load uses the scene already given to the map, since it holds a "#camera". The unload
    // then has a whole map to delete, and the records, which point at nodes in that scene, are
    // emptied with it.
    map->initialize();
    ASSERT_TRUE(map->isLoaded());
    map->unload();
    EXPECT_EQ(map->getMapScene(), nullptr);
    EXPECT_TRUE(map->getRecords().empty());
    EXPECT_EQ(map->getAvatar(), nullptr);
}

// The walk goes through numbered states: 1 glides the camera for 0.6 s, 2 waits for the new
// button's "show", 3 walks the avatar for 0.6 s, 4 has arrived, and one more update returns to 0
// and carries out the open-next request. Half of the walk takes x from 1005 to 1055, the whole of
// it to 1105.
TEST_F(MapBuildTest, WinningTheNextLevelMovesTheCameraShowsTheNewButtonThenWalks)
{
    levelInfo(0, 0)->setPassed(600);
    mode->updatePosition(); // the current level is b
    build();
    // The position already names b as the level to play, while the avatar is put back on a, the
    // level just won. The walk leads from one to the other.
    map->setAvatarPosition(0, 0);
    map->setReturnFlags(true, true);
    map->startAvatarMove();
    EXPECT_FALSE(map->isBackFromLevel());
    EXPECT_FALSE(map->isMoveAvatar());
    EXPECT_EQ(map->getAvatarState(), 1);
    EXPECT_EQ(avatar->getWorldPosition(), ZK::Vector2(1005.0f, 30.0f)) << "from a's place";
    EXPECT_TRUE(playing(button(0, 0), "select"));
    AE::Marker* show = button(0, 1)->findMarker("show");
    EXPECT_FALSE(show->isPlaying());

    map->updateAvatarMove(0.3f);
    EXPECT_EQ(map->getAvatarState(), 1);
    map->updateAvatarMove(0.3f);
    EXPECT_EQ(map->getAvatarState(), 2) << "the camera arrived";
    EXPECT_TRUE(show->isPlaying()) << "the new level shows itself";
    map->updateAvatarMove(0.1f);
    EXPECT_EQ(map->getAvatarState(), 2) << "the walk waits for the show";
    EXPECT_EQ(avatar->getWorldPosition(), ZK::Vector2(1005.0f, 30.0f));
    for (int i = 0; i < 100 && show->isPlaying(); ++i)
        scene->update(0.1f);
    ASSERT_FALSE(show->isPlaying());
    // Updating the walk does not play the marker and updating the scene does not move the walk.
    // Only this call, after the marker has ended, notices it and goes on to state 3.
    map->updateAvatarMove(0.0f);
    EXPECT_EQ(map->getAvatarState(), 3);
    EXPECT_TRUE(playing(button(0, 1), "select"));
    map->updateAvatarMove(0.3f);
    EXPECT_EQ(avatar->getWorldPosition(), ZK::Vector2(1055.0f, 30.0f)) << "half way";
    map->updateAvatarMove(0.3f);
    EXPECT_EQ(map->getAvatarState(), 4);
    EXPECT_EQ(avatar->getWorldPosition(), ZK::Vector2(1105.0f, 30.0f)) << "at b";
    map->updateAvatarMove(0.0f);
    EXPECT_EQ(map->getAvatarState(), 0);
    EXPECT_EQ(map->getSelectedPart(), 0);
    EXPECT_EQ(map->getSelectedLevel(), 1) << "open-next opens the level after the one left";
}

// Without a walk the map goes straight to state 4, and the next update ends at 0. Before a closed
// part it stays at 0 and keeps the walk request, which the blocker's opening takes up later. In
// each case the return itself counts as handled. The closed part comes last, because the check
// after the loop reads the request it left behind.
TEST_F(MapBuildTest, SomeReturnsDoNotWalk)
{
    struct Case
    {
        const char* what;
        int passedInFirstPart; // levels a, b, c passed from the start
        int avatarLevel;
        bool moveAvatar;
        int state;       // right after the start
        bool stillBack;  // the return is still to be handled
    } cases[] = {
        {"no walk asked", 1, 0, false, 4, false},
        {"an old level whose successor was passed", 2, 0, true, 4, false},
        {"the current part is closed", 3, 2, true, 0, false},
    };
    for (const Case& c : cases) {
        for (int l = 0; l < 3; ++l)
            levelInfo(0, l)->clear();
        for (int l = 0; l < c.passedInFirstPart; ++l)
            levelInfo(0, l)->setPassed(600);
        mode->updatePosition();
        // A fresh scene for each case, so no marker of the previous buttons is still playing.
        // Setting it deletes the previous case's scene.
        scene = new AE::ISceneNode;
        group = addNode(scene, "group");
        for (const char* name : {"#a", "#b", "#c", "#d"})
            addNode(group, name);
        map->setMapScene(scene);
        build();
        map->setAvatarPosition(0, c.avatarLevel);
        map->setReturnFlags(false, c.moveAvatar);
        map->startAvatarMove();
        EXPECT_EQ(map->getAvatarState(), c.state) << c.what;
        EXPECT_EQ(map->isBackFromLevel(), c.stillBack) << c.what;
        map->updateAvatarMove(0.0f);
        EXPECT_EQ(map->getAvatarState(), 0) << c.what;
        EXPECT_EQ(map->getSelectedPart(), -1) << "nothing opens without open-next: " << c.what;
    }
    EXPECT_TRUE(map->isMoveAvatar()) << "a walk into a closed part waits for its blocker";
}

TEST_F(MapBuildTest, OnAnotherEpisodesMapTheReturnHidesTheAvatar)
{
    map->switchEpisode(1, 1);
    scene = new AE::ISceneNode;
    map->setMapScene(scene);
    build();
    // The avatar was hidden when it was built on this map. It is shown again so that the check
    // below proves that startAvatarMove hides it by itself.
    avatar->setVisible(true);
    map->setReturnFlags(false, true);
    map->startAvatarMove();
    EXPECT_FALSE(avatar->isVisible());
    EXPECT_EQ(map->getAvatarState(), 0);
}

// A flight lasts 0.42 s, so steps of 0.21 s show its start, middle and end. The frame that begins
// a flight moves nothing. Half way from (1130, 80) to (900, 10) is (1015, 45). A star leaves the
// queue when its flight begins, so the count runs 2, 1, 0.
TEST_F(MapBuildTest, EveryStarFliesAloneThenAllTheSilverAfterAPause)
{
    build();
    auto* star = new AE::ISceneNode;
    addMarker(star, "init");
    auto* silver = new AE::ISceneNode;
    addMarker(silver, "init");
    map->buildAwards(star, silver);
    EXPECT_EQ(star->getParent(), scene);
    EXPECT_FALSE(star->isVisible());
    EXPECT_FALSE(silver->isVisible());
    map->setAvatarPosition(0, 1); // b's centre is at (1130, 80)
    map->setAwardTargets(Point(900, 10), Point(700, 10));
    map->addStarAward(3);
    map->addSilverAward(120);

    const ZK::Vector2 from(1130.0f, 80.0f);
    for (int flight = 0; flight < 3; ++flight) {
        map->updateAwards(0.21f);
        EXPECT_TRUE(star->isVisible()) << flight;
        EXPECT_FALSE(silver->isVisible()) << flight;
        EXPECT_EQ(map->getStarsToFly(), 2 - flight) << "one star at a time";
        EXPECT_EQ(star->getWorldPosition(), from);
        map->updateAwards(0.21f);
        EXPECT_EQ(star->getWorldPosition(), ZK::Vector2(1015.0f, 45.0f)) << "half way, flight " << flight;
        map->updateAwards(0.21f);
        EXPECT_EQ(star->getWorldPosition(), ZK::Vector2(900.0f, 10.0f)) << "at the star icon, flight " << flight;
    }
    EXPECT_EQ(map->getSilverToFly(), 120) << "the silver waits for the stars";
    map->updateAwards(0.21f);
    EXPECT_FALSE(star->isVisible());
    EXPECT_TRUE(silver->isVisible());
    EXPECT_EQ(map->getSilverToFly(), 0);
    EXPECT_EQ(map->getSilverFlying(), 120) << "all the silver in one flight";
    // The silver is visible but still at its start 0.89 s after the frame that began it. The 0.02
    // s step takes it past the end of the pause, and what is left of that step is not flown: half
    // of the flight is reached exactly 0.21 s later.
    map->updateAwards(0.5f);
    map->updateAwards(0.39f);
    EXPECT_EQ(silver->getWorldPosition(), from) << "still in its pause";
    map->updateAwards(0.02f); // the pause ends
    map->updateAwards(0.21f);
    EXPECT_EQ(silver->getWorldPosition(), ZK::Vector2(915.0f, 45.0f)) << "half way to the silver icon";
    map->updateAwards(0.21f);
    EXPECT_EQ(silver->getWorldPosition(), ZK::Vector2(700.0f, 10.0f));
    // Both queues are empty by now, yet the award counts as pending until the update after the
    // landing, so the map stays still to the end of the flight.
    EXPECT_TRUE(map->isAwardPending());
    map->updateAwards(0.01f);
    EXPECT_FALSE(map->isAwardPending());
    EXPECT_FALSE(silver->isVisible());
}

// Loading plays the open marker of each part the player has already left behind. With a, b and c
// passed and the second part open, the player stands in part two, so "o1" plays and "o2" does not.
// Episode 2's part names no marker, so on its map neither of them plays.
TEST_F(MapBuildTest, LoadingShowsThePartsBehindThePlayerOpen)
{
    struct Case
    {
        int shown;
        int passedInFirstPart;
        bool o1, o2;
    } cases[] = {
        {0, 0, false, false}, // standing in the first part
        {0, 3, true, false},  // standing before the second
        {1, 0, false, false}, // another episode ahead: its own markers only
    };
    for (const Case& c : cases) {
        for (int l = 0; l < 3; ++l)
            levelInfo(0, l)->clear();
        for (int l = 0; l < c.passedInFirstPart; ++l)
            levelInfo(0, l)->setPassed(600);
        mode->getEpisode(0)->getPart(1)->lock();
        if (c.passedInFirstPart == 3)
            mode->getEpisode(0)->getPart(1)->unlock();
        mode->updatePosition();
        map->unload();
        if (c.shown != map->getEpisodeIndex() && map->getEpisodeIndex() >= 0)
            map->switchEpisode(c.shown, 1);
        // Switching has loaded the episode's own scene, which is dropped here so that the test's
        // scene with the two markers can take its place. When nothing was switched, this second
        // unload does nothing.
        map->unload();
        scene = new AE::ISceneNode;
        addMarker(scene, "o1");
        addMarker(scene, "o2");
        // A load stops the game if its scene has no "#camera", so even this small scene needs one.
        ZKTest::addMapCamera(scene);
        map->setMapScene(scene);
        map->initialize();
        ASSERT_TRUE(map->isLoaded());
        EXPECT_EQ(playing(scene, "o1"), c.o1) << c.shown << "," << c.passedInFirstPart;
        EXPECT_EQ(playing(scene, "o2"), c.o2) << c.shown << "," << c.passedInFirstPart;
    }
}

// Lets a test put a dialog on screen without building one.
class ScreenWithDialog : public DialogWindowManager
{
public:
    void showSomething() { mShown.push_back(reinterpret_cast<DialogWindow*>(this)); }
    ~ScreenWithDialog() override { mShown.clear(); }
};

// A hover only marks the button and leaves the pointer to the map. An open dialog takes away the
// hover as well as the press. During a drag the buttons refuse the release too, so it reaches the
// scrolling and ends the drag there instead of opening the level it happens over.
TEST_F(MapBuildTest, ADialogOrADragKeepsThePointerFromTheButtons)
{
    levelInfo(0, 0)->setPassed(600);
    mode->updatePosition();
    build();
    button(0, 0)->addChild(new HitBox(1000, 50, 1060, 110), true);
    pointer = PointerSample{Point(1010, 70), false, false, false};
    EXPECT_FALSE(map->handlePointer()) << "a hover takes no pointer";
    EXPECT_EQ(map->getHoveredButton(), button(0, 0));
    pointer.position = Point(1500, 500);
    map->handlePointer();
    EXPECT_EQ(map->getHoveredButton(), nullptr);

    {
        ScreenWithDialog dialogs;
        dialogs.showSomething();
        pointer = PointerSample{Point(1010, 70), true, false, true};
        EXPECT_FALSE(map->handlePointer());
        EXPECT_EQ(map->getHoveredButton(), nullptr);
    }
    // A press that starts a drag elsewhere on the design (past its edge would
    // be a black bar, which starts nothing), then comes over the button.
    pointer = PointerSample{Point(700, 500), true, false, true};
    map->updateScroll(0.02f);
    ASSERT_TRUE(map->isDragging());
    pointer = PointerSample{Point(1010, 70), false, true, false};
    EXPECT_FALSE(map->handlePointer());
    EXPECT_EQ(map->getSelectedPart(), -1) << "a drag's release opens nothing";
}

using MapBuildDeathTest = MapBuildTest;

// The code inside each EXPECT_EXIT runs in a child process. Deleting the camera or clearing the
// scene there leaves this process and its fixture unchanged, so every case starts from the same
// state.
TEST_F(MapBuildDeathTest, AnEpisodeMapThatDoesNotLoadOrHasNoCameraStopsTheGameNamingItsScene)
{
    ZKTest::answerFatalWithCancel();
    // The scene the map is given is checked for its camera too, and named by its episode.
    EXPECT_EXIT(
        {
            delete camera;
            map->initialize();
        },
        testing::ExitedWithCode(255), "episode's map\nm1: the scene has no node \"#camera\"");

    ZKTest::SceneObject ground;
    ground.type = "Node";
    ground.name = "ground";
    ground.parameters = ZKTest::visibleParameters();
    struct Case
    {
        const char* file;
        std::string text; // empty: no such file
        const char* says;
    } cases[] = {
        {"/gone.xml", "", "episode's map\nm1: no such scene"},
        {"/broken.xml", "<Scene><Node", "episode's map\nm1: no such scene"},
        {"/bare.xml", ZKTest::writeScene({ground}), "episode's map\nm1: the scene has no node \"#camera\""},
    };
    for (const Case& c : cases) {
        // The first case never writes its file, so the location leads nowhere. The others write
        // below the media root, where the path has to be relative, hence without its leading
        // slash.
        if (!c.text.empty())
            mRoot.write(c.file + 1, c.text);
        EXPECT_EXIT(
            {
                mFiles.setFileLocation("m1", c.file, "default");
                map->setMapScene(nullptr);
                map->initialize();
            },
            testing::ExitedWithCode(255), c.says)
            << c.file;
    }
}

} // namespace

namespace {

// The map of MapBuildTest with the store's star needs (part 1: 40, the next
// episode's first part: 85), the player's profile and the progress saver
// writing into a folder of the test's, and a camera over a 2000 x 1000 range.
class MapBlockerTest : public MapBuildTest
{
protected:
    // The configuration file has to be registered before PlatformConfig is made, as it is read
    // from there. The bound markers are put on the camera before the map is given it and told the
    // orientation, which leaves a range of 0..2000 by 0..1000.
    void SetUp() override
    {
        MapBuildTest::SetUp();
        mRoot.write("platform_config.lua", "platformCode = 1\nmodes = {}");
        mFiles.setFileLocation("platform_config_lua", "/platform_config.lua", "default");
        config = std::make_unique<PlatformConfig>();
        store = std::make_unique<Store>();
        properties = std::make_unique<GameProperties>();
        saver = std::make_unique<ProgressSaver>();
        for (const char* name : {"#h:bound-hor:0,3024", "#h:bound-ver:0,1768"})
            camera->addMarker(new AE::Marker(name));
        map->setCamera(camera);
        map->onOrientationChanged(0);
    }
    // Takes the objects down in the reverse of the order they were made in, and before the base
    // fixture, whose main mode they were made after.
    void TearDown() override
    {
        saver.reset();
        properties.reset();
        store.reset();
        config.reset();
        MapBuildTest::TearDown();
    }
    void setStars(int stars)
    {
        // The profile takes changes and not totals, so the difference is added. It is negative
        // when a case needs fewer stars than the one before: from 500 to 84 it is -416.
        Profile* profile = properties->getProfile();
        profile->addStars(stars - profile->getStars(), 0);
    }
    // Whether the profile file was written since the last call.
    bool saved()
    {
        // Reading the answer also removes the file, so each call covers only the time since the
        // last one. A call whose result is not used serves to forget earlier saves.
        const bool there = std::filesystem::exists(folder.file("profile_0.dat"));
        std::filesystem::remove(folder.file("profile_0.dat"));
        return there;
    }
    // Runs the map scene until the marker has ended.
    void finish(AE::Marker* marker)
    {
        // Gives up after 100 updates, ten seconds of scene time. The assertion ends only this
        // helper and not the calling test, which goes on with its own checks.
        for (int i = 0; i < 100 && marker->isPlaying(); ++i)
            scene->update(0.1f);
        ASSERT_FALSE(marker->isPlaying());
    }

    ZKTest::ScopedSaveFolder folder;
    std::unique_ptr<PlatformConfig> config;
    std::unique_ptr<Store> store;
    std::unique_ptr<GameProperties> properties;
    std::unique_ptr<ProgressSaver> saver;
};

// Opening also runs through states: 1 glides the camera for 0.6 s, 2 waits for the blocker's
// "open", 3 finds it ended, and the next update unlocks the part, saves and returns to 0. The
// camera's target is 1000 - 512 = 488 and 300 - 384 = -84, raised to 0. Half way from (1500, 800)
// that makes (994, 400).
TEST_F(MapBlockerTest, AMetNeedGlidesToTheBlockerOpensItAndWalksInFromThePreviousPart)
{
    for (int l = 0; l < 3; ++l)
        levelInfo(0, l)->setPassed(600);
    mode->updatePosition();
    EpisodePart* closed = mode->getEpisode(0)->getPart(1);
    ASSERT_EQ(mode->getCurrentPart(), 1);
    ASSERT_TRUE(closed->isLocked());
    setStars(40);
    build();
    // Back from winning c: the walk waits before the closed part.
    map->setAvatarPosition(0, 2);
    map->setReturnFlags(false, true);
    map->startAvatarMove();
    EXPECT_EQ(map->getAvatarState(), 0);
    ASSERT_TRUE(map->isMoveAvatar());

    map->setCameraPosition(ZK::Vector2(1500.0f, 800.0f));
    map->checkBlocker();
    EXPECT_EQ(map->getBlockerState(), 1);
    // The blocker stands at (1000, 300): the camera centres it, its y clamped to the top.
    map->updateBlockerOpening(0.3f);
    EXPECT_EQ(map->getCameraPosition(), ZK::Vector2(994.0f, 400.0f)) << "half way";
    EXPECT_EQ(camera->getPosition(), ZK::Vector2(994.0f, 400.0f));
    // Moving the camera by hand and checking again must not restart the glide. If it did, the next
    // 0.3 s would end half way once more and not at (488, 0).
    map->setCameraPosition(ZK::Vector2(1500.0f, 800.0f));
    map->checkBlocker(); // nothing starts again while it opens
    map->updateBlockerOpening(0.3f);
    EXPECT_EQ(map->getCameraPosition(), ZK::Vector2(488.0f, 0.0f));
    EXPECT_EQ(map->getBlockerState(), 2);
    AE::Marker* open = map->getRecords()[1].blocker->findMarker("open");
    EXPECT_TRUE(open->isPlaying());
    EXPECT_TRUE(closed->isLocked()) << "the part opens once its blocker has";
    map->updateBlockerOpening(0.5f);
    EXPECT_EQ(map->getBlockerState(), 2) << "waits for the blocker's \"open\"";
    EXPECT_FALSE(saved());

    finish(open);
    // State 3 is reached by the scene update that ended the marker, with no call to
    // updateBlockerOpening in between. Unlocking and saving are left to the next such call, below.
    EXPECT_EQ(map->getBlockerState(), 3);
    map->updateBlockerOpening(0.0f);
    EXPECT_EQ(map->getBlockerState(), 0);
    EXPECT_FALSE(closed->isLocked());
    EXPECT_TRUE(saved()) << "the opened part is kept at once";
    EXPECT_EQ(map->getAvatarPart(), 0);
    EXPECT_EQ(map->getAvatarLevel(), 2) << "the previous part's last level";
    EXPECT_EQ(map->getAvatarState(), 1) << "the walk into the part starts";
    EXPECT_FALSE(map->isMoveAvatar());
    // From c's "#user" to d's.
    EXPECT_EQ(avatar->getWorldPosition(), ZK::Vector2(1205.0f, 30.0f));
    map->updateAvatarMove(0.6f);
    ASSERT_EQ(map->getAvatarState(), 2);
    finish(button(1, 0)->findMarker("show"));
    map->updateAvatarMove(0.0f);
    map->updateAvatarMove(0.6f);
    EXPECT_EQ(map->getAvatarState(), 4);
    EXPECT_EQ(avatar->getWorldPosition(), ZK::Vector2(1305.0f, 30.0f));
    map->checkBlocker();
    EXPECT_EQ(map->getBlockerState(), 0) << "an open part needs nothing";
}

// However the player came to the met need (back from a win, a load of the
// map, the developer key), the opened part's first level is shown playable
// by the avatar's walk into it and not left looking closed.
TEST_F(MapBlockerTest, AnOpenedPartsFirstLevelShowsPlayableHoweverThePlayerCameToTheGate)
{
    struct Case
    {
        const char* how;
        bool backFromAWin;
    } cases[] = {
        {"back from winning the part's last level", true},
        {"a load of the map, or the developer key", false},
    };
    // Built once for both cases, which therefore share scene, avatar and blockers. Each round puts
    // the progress back and refreshes the buttons instead.
    build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Clears the progress of the round before, in which the second part was opened. The levels
        // are then passed anew, the position computed and the stars set before the buttons are
        // refreshed, since what they show depends on the passed levels and the position.
        mode->reset(true);
        for (int l = 0; l < 3; ++l)
            levelInfo(0, l)->setPassed(600);
        mode->updatePosition();
        setStars(40);
        map->refreshButtons();
        scene->update(0.0f);
        EpisodePart* closed = mode->getEpisode(0)->getPart(1);
        ASSERT_TRUE(closed->isLocked());
        EXPECT_TRUE(playing(button(1, 0), "disable")) << "d looks closed behind the gate";
        if (c.backFromAWin) {
            map->setAvatarPosition(0, 2);
            map->setReturnFlags(false, true);
            map->startAvatarMove();
        }
        // In the second case no avatar position and no return flags were set. Opening the part has
        // to start the walk by itself, from the last level of the part before, or d would keep its
        // "disable" look.
        map->checkBlocker();
        map->updateBlockerOpening(0.6f);
        finish(map->getRecords()[1].blocker->findMarker("open"));
        map->updateBlockerOpening(0.0f);
        EXPECT_FALSE(closed->isLocked());
        EXPECT_EQ(map->getAvatarState(), 1) << "the walk into the part starts";
        map->updateAvatarMove(0.6f);
        ASSERT_EQ(map->getAvatarState(), 2);
        AE::Marker* show = button(1, 0)->findMarker("show");
        EXPECT_TRUE(show->isPlaying()) << "d's \"show\" plays";
        finish(show);
        map->updateAvatarMove(0.0f);
        map->updateAvatarMove(0.6f);
        EXPECT_EQ(avatar->getWorldPosition(), ZK::Vector2(1305.0f, 30.0f)) << "at d's \"#user\"";
        map->updateAvatarMove(0.0f);
        EXPECT_EQ(map->getAvatarState(), 0);
    }
}

// A button's "text" shows its level's title (a "#" title as a key looked up
// when drawn) and a blocker's "#stars" its part's need.
TEST_F(MapBlockerTest, ButtonsShowTheirTitlesAndBlockersTheirPartsNeed)
{
    auto addText = [](AE::ISceneNode* parent, const char* name) {
        auto* text = new AE::TextSceneNode("", u"");
        text->setName(name);
        parent->addChild(text, true);
    };
    // The text nodes go into the templates before build(), because buttons and blockers are clones
    // made at that point. A text added to a template later would reach none of them.
    addText(levelScene.findChild("level"), "text");
    addText(&blockerScene, "#stars");
    build();
    auto* plain = dynamic_cast<AE::TextSceneNode*>(button(0, 0)->findChild("text"));
    auto* keyed = dynamic_cast<AE::TextSceneNode*>(button(0, 1)->findChild("text"));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(plain->getText(), u"One");
    EXPECT_FALSE(plain->getLocaleEnabled());
    EXPECT_EQ(keyed->getText(), u"TITLE_B");
    EXPECT_TRUE(keyed->getLocaleEnabled());
    auto* stars = dynamic_cast<AE::TextSceneNode*>(map->getRecords()[1].blocker->findChild("#stars"));
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->getText(), u"40");
}

// The need is met by exactly 40 stars and not by 39. The case that starts an opening comes last,
// as nothing here would bring the state back from 1 to 0. Even then the part stays locked, since
// it opens only after its blocker has.
TEST_F(MapBlockerTest, APartStaysClosedUntilItsNeedIsMet)
{
    for (int l = 0; l < 3; ++l)
        levelInfo(0, l)->setPassed(600);
    mode->updatePosition();
    build();
    struct Case
    {
        int stars;
        bool store;
        int state;
    } cases[] = {
        {39, true, 0},
        {40, false, 0}, // without the store no need is known
        {40, true, 1},
    };
    for (const Case& c : cases) {
        setStars(c.stars);
        if (!c.store)
            store.reset();
        else if (!store)
            store = std::make_unique<Store>();
        map->checkBlocker();
        EXPECT_EQ(map->getBlockerState(), c.state) << c.stars;
        EXPECT_TRUE(mode->getEpisode(0)->getPart(1)->isLocked());
    }
}

// There is no marker to wait for, so the opening must not stop in the waiting state for ever: the
// first update ends the glide and the second opens the part. No avatar is built here either, so
// opening has to work without one.
TEST_F(MapBlockerTest, ABlockerWithoutItsOpenStillOpensThePart)
{
    for (int l = 0; l < 3; ++l)
        levelInfo(0, l)->setPassed(600);
    mode->updatePosition();
    setStars(40);
    AE::ISceneNode bare;
    addMarker(&bare, "init");
    map->buildLevelButtons(&levelScene);
    map->buildBlockers(&bare);
    map->refreshButtons();
    ASSERT_NE(map->getRecords()[1].blocker, nullptr);
    map->checkBlocker();
    map->updateBlockerOpening(0.6f);
    map->updateBlockerOpening(0.0f);
    EXPECT_EQ(map->getBlockerState(), 0);
    EXPECT_FALSE(mode->getEpisode(0)->getPart(1)->isLocked());
}

// The blocker of the next episode's first part stands on this episode's map but belongs to a part
// the player is not shown from within. With 85 stars it is unlocked and saved inside checkBlocker
// itself, its "open" just plays, and the glide's states are never entered. A player still in
// episode 1 who looks at episode 2's map opens nothing, whatever the stars.
TEST_F(MapBlockerTest, OnTheEpisodeBehindThePlayerTheNextEpisodesPartOpensAtOnce)
{
    struct Case
    {
        const char* what;
        int shown;
        int stars;
        bool opens;
    } cases[] = {
        {"the need is met", 0, 85, true},
        {"a star short", 0, 84, false},
        {"seen from the episode ahead of the player", 1, 500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EpisodePart* next = mode->getEpisode(1)->getPart(0);
        next->lock();
        for (int p = 0; p < 2; ++p)
            for (int l = 0; l < mode->getEpisode(0)->getPart(p)->getLevelCount(); ++l)
                levelInfo(p, l)->clear();
        mode->getEpisode(0)->getPart(1)->lock();
        mode->updatePosition();
        if (c.shown == 1) {
            map->switchEpisode(1, 1);
            scene = new AE::ISceneNode;
            group = addNode(scene, "group");
            addNode(group, "#blocker:0");
            map->setMapScene(scene);
        }
        build();
        ASSERT_EQ(map->getEpisodeIndex(), c.shown);
        if (c.shown == 0) {
            // The player finishes the episode: the position moves on to the next one.
            mode->getEpisode(0)->getPart(1)->unlock();
            for (int p = 0; p < 2; ++p)
                for (int l = 0; l < mode->getEpisode(0)->getPart(p)->getLevelCount(); ++l)
                    levelInfo(p, l)->setPassed(600);
            mode->updatePosition();
            ASSERT_EQ(mode->getCurrentEpisode(), 1);
        }
        setStars(c.stars);
        // Forgets a save made by an earlier case, so that the check below sees only what
        // checkBlocker writes.
        saved();
        map->checkBlocker();
        EXPECT_EQ(map->getBlockerState(), 0) << "no glide on another episode";
        EXPECT_EQ(!next->isLocked(), c.opens);
        EXPECT_EQ(saved(), c.opens);
        // The last record is that same part on either map: the third record on episode 1's map,
        // and the only one on episode 2's, which has no episode after it.
        AE::ISceneNode* blocker = map->getRecords().back().blocker;
        ASSERT_NE(blocker, nullptr);
        EXPECT_EQ(playing(blocker, "open"), c.opens);
    }
}

} // namespace

namespace {

// All calls ask for episode 2, and the index shows what the load made of it. It goes back to
// episode 1 only if that episode is finished, the first part of episode 2 is still locked and its
// need of 85 stars is met, so that the player sees the blocker open. If one of the three fails,
// the episode asked for is shown.
TEST_F(MapBlockerTest, LoadingShowsTheEpisodeBeforeWhileItsBlockerIsDueToOpen)
{
    struct Case
    {
        const char* what;
        bool previousDone;  // every level of episode 1 passed and its parts open
        bool firstOpen;     // episode 2's first part is open already
        int stars;
        int shown;
    } cases[] = {
        {"the need is met", true, false, 85, 0},
        {"a star short", true, false, 84, 1},
        {"the episode before is unfinished", false, false, 500, 1},
        {"the part is open already", true, true, 500, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EpisodePart* first = mode->getEpisode(1)->getPart(0);
        c.firstOpen ? first->unlock() : first->lock();
        mode->getEpisode(0)->getPart(1)->unlock();
        // In the unfinished case the first level of each part is cleared and the others are
        // passed, so a single gap is enough to make the episode count as unfinished.
        for (int p = 0; p < 2; ++p)
            for (int l = 0; l < mode->getEpisode(0)->getPart(p)->getLevelCount(); ++l)
                c.previousDone || l > 0 ? levelInfo(p, l)->setPassed(600) : levelInfo(p, l)->clear();
        setStars(c.stars);
        // Loading recomputes the position itself.
        map->switchEpisode(1, 1);
        EXPECT_EQ(map->getEpisodeIndex(), c.shown);
        EXPECT_TRUE(map->isLoaded());
    }
}

// The discount runs from an hour ago to an hour ahead, so it is active whenever the test runs.
// Both lists are checked after the load as well, which shows that it is the unload that empties
// them.
TEST_F(MapBlockerTest, UnloadingEmptiesTheStoresDiscountsAndOffers)
{
    const std::time_t now = std::time(nullptr);
    auto discount = std::make_unique<Discount>();
    discount->identifier = "spring";
    const std::time_t begin = now - 3600;
    const std::time_t end = now + 3600;
    localtime_r(&begin, &discount->begin);
    localtime_r(&end, &discount->end);
    store->addDiscountForTest(std::move(discount));
    ValutaOffer offer;
    offer.kind = kCurrencyGold;
    offer.amount = 10;
    store->addOfferForTest(offer);
    map->initialize();
    ASSERT_NE(store->getActiveDiscount(), nullptr);
    ASSERT_EQ(store->getValutaOffers(kCurrencyGold).size(), 1u);
    map->unload();
    EXPECT_EQ(store->getActiveDiscount(), nullptr);
    EXPECT_TRUE(store->getValutaOffers(kCurrencyGold).empty());
}

// The first update after a load asks at once, and from then on time is added up: 59 s are too few,
// one more makes the minute. Once a multiplier above 1 is found the map keeps it together with its
// stamp, 5000 + 1, and stops asking. The later clock and multiplier would give 9001 and 2 if it
// asked again.
TEST_F(MapBlockerTest, TheSaleIsAskedForOnTheFirstFrameAndThenEveryMinuteUntilItBegins)
{
    store->setClock([] { return std::time_t(5000); });
    map->initialize();
    EXPECT_EQ(map->getSaleMultiplier(), 1);
    map->update(0.01f);
    EXPECT_EQ(map->getSaleMultiplier(), 1) << "no sale";
    EXPECT_EQ(map->getSaleStamp(), 0u);
    store->setSaleMultiplierForTest(3);
    map->update(59.0f);
    EXPECT_EQ(map->getSaleMultiplier(), 1) << "not before the minute is up";
    map->update(1.0f);
    EXPECT_EQ(map->getSaleMultiplier(), 3);
    EXPECT_EQ(map->getSaleStamp(), 5001u) << "the store's clock plus a second";
    store->setSaleMultiplierForTest(2);
    store->setClock([] { return std::time_t(9000); });
    map->update(60.0f);
    EXPECT_EQ(map->getSaleMultiplier(), 3) << "a running sale is not asked again";
    EXPECT_EQ(map->getSaleStamp(), 5001u);
    map->unload();
    map->initialize();
    EXPECT_EQ(map->getSaleMultiplier(), 1) << "every load starts without a sale";
    EXPECT_EQ(map->getSaleStamp(), 0u);
}

TEST_F(MapBlockerTest, ALoadMakesTheArrowsOfItsScene)
{
    addNode(group, "@nextEpisode");
    map->initialize();
    EXPECT_NE(map->getNextArrow(), nullptr);
    EXPECT_EQ(map->getPrevArrow(), nullptr) << "the scene has none";
}

// A level button template with the friends' roller and its three portraits.
class MapSocialTest : public MapBlockerTest
{
protected:
    // The roller is added to the template before any test calls build(), so every button cloned
    // from it carries the roller and its three portraits.
    void SetUp() override
    {
        MapBlockerTest::SetUp();
        AE::ISceneNode* roller = addNode(levelScene.findChild("level"), "#roller");
        for (const char* name : {"#portret", "#portret1", "#portret2"})
            addNode(addNode(roller, name), "#trigger");
    }
    // Whether the roller and the portraits of the button show.
    static std::vector<bool> shown(AE::ISceneNode* button)
    {
        std::vector<bool> flags;
        for (const char* name : {"#roller", "#portret", "#portret1", "#portret2"})
            flags.push_back(button->findChild(name)->isVisible());
        return flags;
    }
};

// No friends are known here, so the four nodes are hidden together. The refresh of the whole map
// waits for a loaded map, while setFriendPortraits works on the button it is given at any time. A
// button that lacks one portrait is not changed at all, so it can't end up half hidden. A null
// level or button is ignored.
TEST_F(MapSocialTest, WithoutFriendsAtALevelItsPortraitsAndRollerHide)
{
    build();
    AE::ISceneNode* a = button(0, 0);
    const std::vector<bool> all(4, true), none(4, false);
    ASSERT_EQ(shown(a), all);
    map->refreshSocial(true);
    EXPECT_EQ(shown(a), all) << "nothing before the map is loaded";
    map->setFriendPortraits(levelInfo(0, 0), a);
    EXPECT_EQ(shown(a), none);

    // A button short of a portrait is left as it is.
    AE::ISceneNode* b = button(0, 1);
    delete b->findChild("#portret2");
    map->setFriendPortraits(levelInfo(0, 1), b);
    EXPECT_TRUE(b->findChild("#roller")->isVisible());
    EXPECT_TRUE(b->findChild("#portret")->isVisible());
    map->setFriendPortraits(nullptr, a);
    map->setFriendPortraits(levelInfo(0, 0), nullptr);
}

TEST_F(MapSocialTest, TheFirstFrameOfALoadedMapSetsEveryButtonsPortraits)
{
    build();
    map->initialize();
    // The load found no button template in this media; the test's goes in again.
    build();
    const std::vector<bool> all(4, true), none(4, false);
    EXPECT_EQ(shown(button(1, 0)), all);
    // The portraits are visible after the load and hidden by this one update, however short: the
    // refresh belongs to the first frame and doesn't wait for an interval.
    map->update(0.01f);
    for (int p = 0; p < 2; ++p)
        for (AE::ISceneNode* b : map->getRecords()[static_cast<std::size_t>(p)].buttons) {
            if (b != nullptr) {
                EXPECT_EQ(shown(b), none) << b->getName();
            }
        }
}

// The avatar's "portret" takes a copy of the player's social picture, at the
// size the node had, once; without a picture it keeps its own and the next
// refresh tries again.
TEST_F(MapSocialTest, TheAvatarShowsACopyOfThePlayersPictureOnceThereIsOne)
{
    // The load replaces the buttons and avatar built before it, so build() runs again. The avatar
    // member then points to the new node, and the portrait below is added to that one.
    build();
    map->initialize();
    build();
    auto* portrait = new AE::SpriteSceneNode(nullptr);
    portrait->setName("portret");
    ZK::Sprite* own = ZK::SpriteManagerS::getInstance()->createFromTexture(nullptr);
    own->setSize(ZK::Vector2(20.0f, 24.0f));
    portrait->setSprite(own);
    avatar->addChild(portrait, true);
    {
        FacebookIntegration social;
        ZKTest::PhotoWorkerScope worker;
        FacebookUser& player = social.getUser();
        map->refreshSocial(false);
        EXPECT_EQ(portrait->getSprite(), own) << "no picture yet";

        ZK::Sprite* picture = ZK::SpriteManagerS::getInstance()->createFromTexture(nullptr);
        {
            // The picture is shared with the worker that loads photos, so it is changed only under
            // the record's mutex, and the lock is released before the map refreshes.
            ZK::ScopedLock lock(&player.mutex);
            player.photo = picture;
            player.photoLoaded = 1;
        }
        map->refreshSocial(false);
        ZK::Sprite* shown = portrait->getSprite();
        ASSERT_NE(shown, own);
        ASSERT_NE(shown, picture) << "a copy: the player's record keeps its own";
        EXPECT_EQ(shown->getSize(), ZK::Vector2(20.0f, 24.0f));
        map->refreshSocial(false);
        map->refreshSocial(true);
        EXPECT_EQ(portrait->getSprite(), shown) << "applied once";

        // The picture goes (a closed session): the next one is copied anew.
        player.releasePhoto();
        // A refresh without a picture leaves the last copy on the avatar instead of emptying it.
        // The next picture must then replace that copy, although one has been applied before.
        map->refreshSocial(true);
        EXPECT_EQ(portrait->getSprite(), shown);
        {
            ZK::ScopedLock lock(&player.mutex);
            player.photo = ZK::SpriteManagerS::getInstance()->createFromTexture(nullptr);
        }
        map->refreshSocial(false);
        EXPECT_NE(portrait->getSprite(), shown);
    }
    FacebookMessageDispatcher::destroyInstance();
}

// The mode makes a map state of its own here, apart from the fixture's map, and it is this one
// that receives the requests. A message of type 8 replaces the kept list, so one with no requests
// empties it; type 3 does not touch it.
TEST_F(MapSocialTest, TheMainModeHandsIncomingRequestsToItsMap)
{
    mode->createStates();
    MainModeMapState* state = mode->getMapState();
    ASSERT_NE(state, nullptr);
    struct Case
    {
        int type;
        std::size_t requests;
        std::size_t kept;
    } cases[] = {
        {8, 2, 2},
        {3, 1, 2}, // another message leaves them
        {8, 0, 0},
    };
    for (const Case& c : cases) {
        FacebookMessage message(c.type);
        message.requests.resize(c.requests);
        mode->onFacebookMessage(message);
        EXPECT_EQ(state->getRequests().size(), c.kept) << c.type;
    }
}

// On every way to the map a logged-in player's requests are asked for and
// reach the map through the mode; a logged-out player's never.
TEST_F(MapSocialTest, GoingToTheMapWhileLoggedInHandsItTheFriendsRequests)
{
    mode->createStates();
    MainModeMapState* state = mode->getMapState();
    ASSERT_NE(state, nullptr);
    // The friends' stock portrait, made in memory.
    ZK::TextureManager::getInstance()
        ->createTexture(ZK::Platform::PixelFormat::RGBA8, 64, 64, std::vector<unsigned char>(64 * 64 * 4, 200),
                        "face1_image", "default")
        ->addRef();
    {
        FacebookIntegration social;
        ZKTest::PhotoWorkerScope worker;
        // The requests reach the map in two steps: the dispatcher calls the mode, and the mode
        // passes them on. Without this registration the map would get none.
        FacebookMessageDispatcher::getInstance()->addListener(mode.get());
        mode->goToMap();
        EXPECT_TRUE(state->getRequests().empty()) << "logged out";
        social.openSession();
        for (int visit = 0; visit < 2; ++visit) {
            // Empties the list before each visit, so the second round passes only if the requests
            // were asked for again and not merely kept.
            state->onSocialRequests({});
            mode->goToMap();
            std::vector<std::pair<uint64_t, std::string>> got;
            // Cuts off what stands before "type=" and compares the rest along with the sender. If
            // a request lacked that text, substr would throw and the test would fail.
            for (const FacebookRequest& r : state->getRequests())
                got.emplace_back(r.senderId, r.data.substr(r.data.find("type=")));
            EXPECT_EQ(got, (std::vector<std::pair<uint64_t, std::string>>{
                               {1, "type=\"takeLife\" value=\"1\" />\n"},
                               {2, "type=\"takeSteps\" value=\"1\" />\n"},
                               {3, "type=\"giveLife\" value=\"1\" />\n"}}))
                << "visit " << visit;
        }
        social.closeSession();
    }
    FacebookMessageDispatcher::destroyInstance();
}

// The scroll plays forwards to open and in reverse to close, and moves only when the list goes
// from empty to not empty or back. The load has already opened it for the two waiting requests, so
// the first empty list closes it. When nothing changes, the direction stays as the last move left
// it.
TEST_F(MapSocialTest, TheMailScrollTurnsWithTheRequestsAndPlaysOnlyOnAChange)
{
    AE::ISceneNode guiNode;
    AE::Marker* scroll = addMarker(&guiNode, "scroll_open");
    ZK::UISceneNode gui("gui", &guiNode, nullptr, false);
    map->setGuiWidget(&gui);
    const std::vector<FacebookRequest> some(2), none;

    map->onSocialRequests(some);
    EXPECT_EQ(map->getRequests().size(), 2u) << "kept for the requests window";
    EXPECT_FALSE(scroll->isPlaying()) << "not while the map is unloaded";
    map->initialize();
    map->setGuiWidget(&gui);
    struct Case
    {
        const std::vector<FacebookRequest>* requests;
        bool plays;
        bool reversed;
    } cases[] = {
        {&none, true, true},    // closes
        {&none, false, true},   // closed already
        {&some, true, false},   // opens
        {&some, false, false},  // open already
        {&none, true, true},
    };
    for (const Case& c : cases) {
        // Stops the marker left playing by the case before, so that isPlaying shows only what the
        // next call started.
        scroll->stop(true);
        map->onSocialRequests(*c.requests);
        EXPECT_EQ(map->getRequests().size(), c.requests->size());
        EXPECT_EQ(scroll->isPlaying(), c.plays) << c.requests->size();
        EXPECT_EQ(scroll->isReversed(), c.reversed) << c.requests->size();
    }
    // The interface widget and its node are locals of this test, so the map is unloaded while they
    // still exist.
    map->unload();
}

// Notes each numbered report and whether the map was loaded when it came.
class MarketingRecorder : public MarketingTools
{
public:
    // Constructing the recorder is enough for the map's reports to reach it, as it is never handed
    // to the map. It keeps a reference to the map to ask for its state at the moment of the
    // report, so the map must outlive it.
    explicit MarketingRecorder(const MainModeMapState& map) : mMap(map) {}
    void reportEvent(int number, const Params& params) override
    {
        reports.push_back({number, params.size(), mMap.isLoaded()});
    }
    struct Report
    {
        int number;
        std::size_t params;
        bool loaded;
        bool operator==(const Report&) const = default;
    };
    std::vector<Report> reports;

private:
    const MainModeMapState& mMap;
};

// The only report is number 2 without parameters, and it comes while the map still counts as not
// loaded. The scroll starts out reversed, so finding it forwards afterwards shows that the load
// set the direction itself.
TEST_F(MapSocialTest, ALoadOpensTheMailScrollForWaitingRequestsAndReportsItselfBeforeItIsLoaded)
{
    AE::ISceneNode guiNode;
    AE::Marker* scroll = addMarker(&guiNode, "scroll_open");
    scroll->setReversed(true);
    ZK::UISceneNode gui("gui", &guiNode, nullptr, false);
    map->setGuiWidget(&gui);
    map->onSocialRequests(std::vector<FacebookRequest>(1));
    MarketingRecorder marketing(*map);
    map->initialize();
    EXPECT_TRUE(scroll->isPlaying());
    EXPECT_FALSE(scroll->isReversed()) << "forwards";
    EXPECT_EQ(marketing.reports, (std::vector<MarketingRecorder::Report>{{2, 0, false}}));
    map->unload();

    // Without requests the scroll stays as it is.
    map->onSocialRequests({});
    // The scroll was set playing by the first load. Stopping it here makes the check after the
    // second load mean something: only that load could have started it again.
    scroll->stop(true);
    map->setGuiWidget(&gui);
    map->initialize();
    EXPECT_FALSE(scroll->isPlaying());
    map->unload();
}

} // namespace

namespace {

using ZKTest::MapKeysTest;

// Each developer key is pressed and released in turn, and one snapshot taken before is compared
// with one taken after. A key that did anything the snapshot holds would make the two differ.
TEST_F(MapKeysTest, TheReleaseBuildHasNoDeveloperKeys)
{
    const Snapshot before = snapshot();
    const std::string sceneName = map->getMapScene()->getName();
    // Marks the scene object itself. A reload would put a new scene in its place, without this
    // name, which a comparison of the map's state alone might miss.
    map->getMapScene()->setName("kept");
    for (SDL_Scancode key : ZKTest::kMapDeveloperKeys)
        pressAndRelease(key);
    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(map->getMapScene()->getName(), "kept") << "R reloads nothing";
}

} // namespace
