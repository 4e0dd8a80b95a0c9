/*
 * Runs a game level in tests on files generated here: scenes, sprites, an interface and a sound.
 * The constructor takes base services from a FieldFixture, creates the managers, registers the
 * files and puts the level under test into the state manager. A test then calls enterLevel(),
 * which waits for the loading jobs, and moves on with frames() and input(). Entering the state
 * reaches LevelMode, which hands the level its scenes and starts it. The destructor ends the jobs
 * first and then takes the parts down in a fixed order.
 */
#include "support/level_fixture.h"

#include "file_system.h"
#include "main_menu.h"
#include "movies/movie_state.h"
#include "ogg_writer.h"
#include "support/image_writers.h"
#include "support/loading_jobs.h"
#include "support/scene_writer.h"
#include "support/sdl_events.h"
#include "tutorial/tutorial_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace ZKTest {

namespace {

// std::to_string writes six decimals, so 1.5 becomes 1.500000 and finer parts are rounded.
std::string text(float value)
{
    std::string s = std::to_string(value);
    return s;
}

// Sets only type, name and parameters; callers that need frames or children add them to the
// result.
SceneObject plainNode(const std::string& name, float x, float y, float z = 0.0f, float angle = 0.0f)
{
    SceneObject o;
    o.type = "Node";
    o.name = name;
    o.parameters = withAttribute(withAttribute(visibleParameters(x, y), "Z", text(z)), "angle", text(angle));
    return o;
}

} // namespace

// Goals, menu button and field centre each come twice, under an @v: name with the portrait values
// and an @h: name with the landscape ones, so a test can tell from a position which one was used.
std::string levelSceneXml(const std::vector<SceneObject>& extra)
{
    SceneObject field = plainNode("#game_field", kGameFieldRest.x, kGameFieldRest.y);
    // Only X differs between frames 0 and 12, so playing "shake" moves the field from its rest
    // position to kGameFieldShaken.x.
    field.frames = {{0, field.parameters}, {12, withAttribute(field.parameters, "X", text(kGameFieldShaken.x))}};
    SceneObject shaker = plainNode("#shaker", 0, 0);
    // Both frames hold the same parameters: "init" takes its six frames without moving anything.
    shaker.frames = {{0, shaker.parameters}, {6, shaker.parameters}};
    SceneObject goalsV = plainNode("@v:goals", kGoalsPortrait[0], kGoalsPortrait[1], kGoalsPortrait[2], kGoalsPortrait[3]);
    SceneObject goalsH =
        plainNode("@h:goals", kGoalsLandscape[0], kGoalsLandscape[1], kGoalsLandscape[2], kGoalsLandscape[3]);
    goalsH.children = {plainNode("inside", 1, 1)};
    std::vector<SceneObject> objects = {field, shaker, goalsV, goalsH,
                                        plainNode("@h:menuButton", kMenuButtonLandscape.x, kMenuButtonLandscape.y),
                                        plainNode("@v:menuButton", kMenuButtonPortrait.x, kMenuButtonPortrait.y),
                                        plainNode("@h:fieldCenter", kFieldCenterLandscape.x, kFieldCenterLandscape.y),
                                        plainNode("@v:fieldCenter", kFieldCenterPortrait.x, kFieldCenterPortrait.y),
                                        plainNode("visible", 1, 2)};
    objects.insert(objects.end(), extra.begin(), extra.end());
    return writeScene(objects,
                      R"(<m name="init"><playList name="#shaker" from="0" to="6"/></m>)"
                      R"(<m name="shake"><playList name="#game_field" from="0" to="12"/></m>)");
}

// Without init the scene still has its "fx" object and the extra ones, but no movie to play.
std::string endEffectSceneXml(bool withInit, const std::vector<SceneObject>& extra)
{
    SceneObject fx = plainNode("fx", 0, 0);
    fx.frames = {{0, fx.parameters}, {24, fx.parameters}};
    std::vector<SceneObject> objects = {fx};
    objects.insert(objects.end(), extra.begin(), extra.end());
    return writeScene(objects, withInit ? R"(<m name="init"><playList name="fx" from="0" to="24"/></m>)" : "");
}

namespace {

// The field's art: every sprite a 16-pixel square of a white picture of its
// own name; three cell looks, the glint, a shadow per column and the two
// normal maps.
void writeFieldArt(LevelFixture& f, int columns)
{
    // The source is the full 16-pixel picture whatever the size: the normal maps ask for 64 and
    // draw the same picture four times as wide and high.
    auto sprite = [](const std::string& name, const std::string& image, int size = 16) {
        const std::string n = std::to_string(size);
        return name + " = { Image0 = \"" + image + "\", SrcRect0 = { 0, 0, 16, 16 }, Size = { " + n + ", " + n + " } }\n";
    };
    // Collects the picture names the sprites refer to; each gets a PNG file at the end, so a
    // sprite with a new picture needs its name added here.
    std::vector<std::string> images = {"cell", "tile1", "tile2", "glint", "normal"};
    std::string list = "CellSprites = {\n";
    std::string sprites;
    for (const char* cell : {"cell", "tile1", "tile2"}) {
        list += std::string("  { file = \"game_field_sprites\", table = \"") + cell + "\" },\n";
        sprites += sprite(cell, cell);
    }
    list += "}\n";
    sprites += "s_blind_tile = { Image0 = \"glint\", SrcRect0 = { 0, 0, 16, 16 }, Size = { 16, 16 },\n"
               "  Animation = { loop = 0, Frames = { { duration = 0.5, SrcRect0 = { 0, 0, 16, 16 } },\n"
               "    { duration = 0, SrcRect0 = { 0, 0, 16, 16 } } } } }\n";
    // Six columns give s_p_0_shadows_psd to s_p_5_shadows_psd, each with a picture of its own.
    for (int c = 0; c < columns; ++c) {
        sprites += sprite("s_p_" + std::to_string(c) + "_shadows_psd", "shadow_" + std::to_string(c));
        images.push_back("shadow_" + std::to_string(c));
    }
    const std::string normals = sprite("explosion_normalmap", "normal", 64) + sprite("fire_normalmap", "normal", 64);
    f.addFile("cells_lua", "art/cells.lua", list);
    f.addFile("game_field_sprites", "art/game_field_sprites.lua", sprites);
    f.addFile("normalmaps_sprites", "art/normalmaps_sprites.lua", normals);
    PngSpec png;
    png.width = 16;
    png.height = 16;
    // Colour type 6 is RGBA, so a row is 16 * 4 = 64 bytes and the picture 1024, the length
    // writePng checks for. All bytes 255 make it opaque white.
    png.colorType = 6;
    png.rows.assign(16 * 16 * 4, 255);
    for (const std::string& image : images)
        f.addFile(image, "art/" + image + ".png", writePng(png));
}

const char* const kInterface = R"(IngameInterface = { id = "ingameInterface", class = "UIWidget", childs = {
    { id = "menuButton", class = "UIButton", size = {40, 40} } },
  events = { { element = "menuButton", slot = "clicked", command = "showIngameMenu" } } }
)";

} // namespace

// The recording comes first and onEntered last, so the callback runs after startLevel has been
// called. Both scenes are handed over before the start. With no level set, only the recording and
// the callback happen.
void LevelMode::onStateEntered(const std::string& stateName)
{
    RecordingMode::onStateEntered(stateName);
    if (level != nullptr) {
        level->setBackgroundScene(backgroundScene);
        level->setLevelScene(levelScene);
        level->startLevel(levelData);
    }
    if (onEntered)
        onEntered();
}

LevelFixture::LevelFixture() : LevelFixture(Options()) {}

LevelFixture::LevelFixture(const Options& options)
{
    FieldFixture::Options fieldOptions;
    fieldOptions.buildField = false;
    fieldOptions.prototypes = options.prototypes;
    mServices = std::make_unique<FieldFixture>(fieldOptions);

    // Window and design screen get the same size. The override is static in RenderSystem and
    // outlives this object unless cleared, which the destructor does.
    mSettings->designWidth = kWidth;
    mSettings->designHeight = kHeight;
    ZK::RenderSystem::setScreenFitOverride(mSettings.get());
    mDevice->windowWidth = kWidth;
    mDevice->windowHeight = kHeight;
    mTextures = std::make_unique<ZK::TextureManager>();
    mSprites = std::make_unique<ZK::SpriteManager<ZK::Sprite>>();
    mRenderer = std::make_unique<ZK::RenderSystem>(nullptr);
    mRenderer->initialize(mDevice.get());
    mCommands = std::make_unique<ZK::LexBindedFunctionManager>();
    mUI = std::make_unique<ZK::UIManager>();
    mJobs = std::make_unique<ZK::JobManager>();
    mInput = std::make_unique<ZK::InputManager>(nullptr);
    mInput->initialize();
    mDialogs = std::make_unique<DialogsForTests>();

    writeFieldArt(*this, 6);
    addFile("test_level_lua", "levels/test_level.lua", kOpenLevel);
    addFile("test_level_scene_xml", "scenes/level.xml", levelSceneXml());
    addFile("test_background_xml", "scenes/background.xml", writeScene({plainNode("sky", 0, 0)}));
    addFile("ingame_interface_ui", "ui/ingame_interface.lua", kInterface);
    // The index picks the flag, the scene's name and the init choice alike. An effectWithoutInit
    // that matches no index leaves every written scene with its "init" movie.
    for (int i = 0; i < kGameLevelEffectCount; ++i) {
        if (!options.endEffects[i])
            continue;
        const std::string name = getEndEffectSceneName(static_cast<GameLevelEffect>(i));
        addFile(name, "scenes/" + name + ".xml", endEffectSceneXml(i != options.effectWithoutInit));
    }
    addFile("game_level_ambient_sound_1_sound", "sounds/ambient.ogg",
            ZKTools::encodeOggVorbis(ZKTools::synthesiseTone(22050, 1, 22050, 220.0), 1, 22050));

    mManager = std::make_unique<GameStateManager>();
    // The level under test takes the place of the manager's own.
    delete mManager->getLevel();
    delete mManager->getMainMenu();
    // The main menu is always removed; the movie state stays only when the options ask for it.
    if (!options.withMovieState)
        delete mManager->getMovieState();
    mLevel = new LevelUnderTest();
    mManager->addState(mLevel);
    // The link goes both ways: the level reports to the mode, and the mode needs this pointer to
    // start the level in onStateEntered.
    mMode->level = mLevel;
    mLevel->setMode(mMode.get());
}

LevelFixture::~LevelFixture()
{
    // A load still running keeps everything here (loading_jobs.h).
    if (!endJobs())
        return;
    // The states go before the managers they were run with.
    mManager.reset();
    TutorialManager::destroyInstance();
    mDialogs.reset();
    mInput.reset();
    mJobs.reset();
    mUI.reset();
    mCommands.reset();
    // Drops the queued render data while the sprites and textures still exist.
    mRenderer->clearRenderData();
    mSprites.reset();
    // What the texture manager prints while it is destroyed is captured and thrown away, to keep
    // it out of the test's output.
    testing::internal::CaptureStdout();
    mTextures.reset();
    testing::internal::GetCapturedStdout();
    mRenderer.reset();
    ZK::RenderSystem::setScreenFitOverride(nullptr);
    // The services were made first and go last.
    mServices.reset();
}

void LevelFixture::addFile(const std::string& resourceId, const std::string& relative, const std::string& bytes)
{
    mServices->addFile(resourceId, relative, bytes);
}

// The wait helpers get this as a callback, so the text tells the state at the moment they ask for
// it. Loading is tested before loaded and wins if both hold.
std::string LevelFixture::jobsActivity() const
{
    return std::to_string(mJobs->getJobCount()) + " loading job(s) not ended (level " +
           (mLevel->isLoading() ? "loading" : mLevel->isLoaded() ? "loaded" : "not loaded") + ")";
}

void LevelFixture::waitForJobs()
{
    waitForLoadingJobs(*mJobs, [this] { return jobsActivity(); });
}

// False means that a job is still running; the destructor then leaves its teardown undone.
bool LevelFixture::endJobs()
{
    return endLoadingJobs(*mJobs, [this] { return jobsActivity(); });
}

// No frame runs here: on return the jobs have been waited for, and frames() moves the level on.
void LevelFixture::enterLevel()
{
    mManager->setState("GameLevel");
    waitForJobs();
}

// Each step advances by the full dt: frames(3, 0.5f) makes three updates and 1.5 seconds in all.
// When beginFrame() refuses, only the drawing is left out; updates and onFrameShown() still
// happen.
void LevelFixture::frames(int count, float dt)
{
    for (int i = 0; i < count; ++i) {
        // As the application: the UI manager just before the states.
        mUI->update();
        mManager->update(dt);
        if (mRenderer->beginFrame()) {
            mManager->render();
            mRenderer->endFrame();
        }
        // The frame is shown, at the pinned clock's time.
        mInput->onFrameShown();
    }
}

// All the events are handed over before the single update, so they count as one batch. Events that
// must be seen apart need separate calls.
void LevelFixture::input(std::initializer_list<SDL_Event> events)
{
    for (const SDL_Event& event : events)
        mInput->handleEvent(event);
    mInput->update();
}

// The motion comes before the press so that the pointer is already at the point. Frames run
// between press and release, which keeps the two in different input updates. None run after the
// release, so the caller chooses when to go on. Coordinates are cut towards zero: 10.9 clicks at
// 10.
void LevelFixture::releaseAt(const ZK::Vector2& point, bool left)
{
    const Uint8 button = left ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
    const int x = static_cast<int>(point.x);
    const int y = static_cast<int>(point.y);
    input({mouseMotion(x, y), mouseButton(true, button, x, y)});
    frames();
    input({mouseButton(false, button, x, y)});
}

} // namespace ZKTest
