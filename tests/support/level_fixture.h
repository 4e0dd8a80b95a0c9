#pragma once
// A level as the game runs it, headless: the field's services (the field
// fixture without its field), a render system over the recording device
// with a 1024 x 768 design shown 1:1, the command registry, the UI manager,
// the job manager, the input manager fed with synthetic events, the dialog
// window manager and the game-state manager. The level under test takes the
// place of the manager's own and is driven by a recording mode that sets the
// scenes and starts the level when the level is entered. The content is the
// test's own: a level scene with "#game_field" at (100, 50) and layout
// anchors, a background scene, the interface layout, the five end-effect
// scenes and an ambient tone.
#include "dialogs/dialog_window_manager.h"
#include "game_level/game_level.h"
#include "game_state_manager.h"
#include "input_manager_sdl.h"
#include "job_manager.h"
#include "lex_binder.h"
#include "render_system.h"
#include "sprite_manager.h"
#include "support/field_fixture.h"
#include "support/loading_jobs.h"
#include "support/recording_mode.h"
#include "support/recording_render_device.h"
#include "support/scene_writer.h"
#include "texture_manager.h"
#include "ui/ui_manager.h"

#include <atomic>
#include <functional>
#include <thread>
#include <memory>
#include <string>
#include <vector>

namespace ZKTest {

// The recording device, counting the calls that come from another thread
// than the one that made it: the device belongs to the main thread.
class MainThreadDevice : public RecordingRenderDevice
{
public:
    std::atomic<int> offThreadCalls{0};

    TextureHandle createTexture(int width, int height, ZK::Platform::PixelFormat format) override
    {
        check();
        return RecordingRenderDevice::createTexture(width, height, format);
    }
    bool updateTexture(TextureHandle texture, int w, int h, ZK::Platform::PixelFormat format, const void* data) override
    {
        check();
        return RecordingRenderDevice::updateTexture(texture, w, h, format, data);
    }
    void destroyTexture(TextureHandle texture) override
    {
        check();
        RecordingRenderDevice::destroyTexture(texture);
    }
    void createBuffers(int vertexFormat, unsigned maxVertices) override
    {
        check();
        RecordingRenderDevice::createBuffers(vertexFormat, maxVertices);
    }
    ShaderHandle compileShader(ZK::Platform::ShaderStage stage, const char* source, std::string& log) override
    {
        check();
        return RecordingRenderDevice::compileShader(stage, source, log);
    }
    void drawQuads(const void* v, unsigned count) override
    {
        check();
        RecordingRenderDevice::drawQuads(v, count);
    }

private:
    void check()
    {
        if (std::this_thread::get_id() != mOwner)
            ++offThreadCalls;
    }
    std::thread::id mOwner = std::this_thread::get_id();
};

// The level, recording the clicks it hands to the field.
class LevelUnderTest : public GameLevel
{
public:
    struct Click
    {
        ZK::Vector2 point;
        bool left;
    };
    std::vector<Click> clicks;

protected:
    void clickField(const ZK::Vector2& point, bool left) override
    {
        clicks.push_back({point, left});
        GameLevel::clickField(point, left);
    }
};

// A mode that sets the level up as the game's mode does when the level is
// entered, and then runs `onEntered` (on the loading job at the first entry).
class LevelMode : public RecordingMode
{
public:
    void onStateEntered(const std::string& stateName) override;

    GameLevel* level = nullptr;
    std::string backgroundScene = "test_background_xml";
    std::string levelScene = "test_level_scene_xml";
    std::string levelData = "test_level_lua";
    std::function<void()> onEntered;
};

// The dialog manager with a dialog on screen or waiting, as a test sets it
// (the dialogs themselves are never reached).
class DialogsForTests : public DialogWindowManager
{
public:
    void setShown(bool shown) { mShown.assign(shown ? 1 : 0, fakeDialog()); }
    void setPending(bool pending) { mPending = pending ? fakeDialog() : nullptr; }
    // A real dialog left waiting, whatever is on screen.
    void setPendingDialog(DialogWindow* dialog) { mPending = dialog; }
    const std::vector<DialogWindow*>& shownList() const { return mShown; }
    const std::vector<DialogWindow*>& registeredList() const { return mRegistered; }
    DialogWindow* pendingDialog() const { return mPending; }

private:
    static DialogWindow* fakeDialog()
    {
        static char dialog;
        return reinterpret_cast<DialogWindow*>(&dialog);
    }
};

class LevelFixture
{
public:
    struct Options
    {
        // Which end-effect scenes are written (by effect); the others are missing.
        bool endEffects[kGameLevelEffectCount] = {true, true, true, true, true};
        // An end-effect scene written without its "init" marker.
        int effectWithoutInit = -1;
        // The chip prototypes of the field.
        std::string prototypes = kFieldPrototypes;
        // The manager keeps its own movie state (the mode's intro and
        // cut-scenes then play in it); otherwise it has none.
        bool withMovieState = false;
    };

    LevelFixture();
    explicit LevelFixture(const Options& options);
    ~LevelFixture();
    LevelFixture(const LevelFixture&) = delete;
    LevelFixture& operator=(const LevelFixture&) = delete;

    static constexpr float kStep = 1.0f / 60.0f;

    // Asks the manager for the level and waits for its loading job.
    void enterLevel();
    // Waits until the job manager has no job left running, at most until the
    // test's deadline (a fatal failure then: loading_jobs.h).
    void waitForJobs();
    // Ends the loading jobs before anything they use goes: waits for them
    // until the test's deadline, then joins their threads (true). A load
    // still running then is left running and false (endLoadingJobs,
    // loading_jobs.h): the test failed, and the fixture, and the caller's
    // fixture around it, delete nothing the load may use (their objects held
    // in ForJobs are kept by themselves). The fixture's destructor calls it
    // first.
    bool endJobs();
    // `frames` frames of `dt` seconds: the UI manager's and the state
    // manager's updates, then the state manager's render in a frame.
    void frames(int count = 1, float dt = kStep);
    // One input sample of the events (then the mouse's answers hold for the frame).
    void input(std::initializer_list<SDL_Event> events);
    // A release of the button at the screen point: the button goes down in
    // one sample and up in the next, whose frame sees the release.
    void releaseAt(const ZK::Vector2& point, bool left);

    // Writes a file of the media root and lists it in package "default".
    void addFile(const std::string& resourceId, const std::string& relative, const std::string& bytes);

    LevelUnderTest& level() { return *mLevel; }
    LevelMode& mode() { return *mMode; }
    GameStateManager& manager() { return *mManager; }
    MainThreadDevice& device() { return *mDevice; }
    ZK::RenderSystem& renderer() { return *mRenderer; }
    FieldFixture& services() { return *mServices; }
    ZK::UIManager& ui() { return *mUI; }
    ZK::LexBindedFunctionManager& commands() { return *mCommands; }
    DialogsForTests& dialogs() { return *mDialogs; }
    ZK::JobManager& jobs() { return *mJobs; }

    // The design size.
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

private:
    std::string jobsActivity() const;

    // All of it may be used by a load (kept when one is left running).
    ForJobs<FieldFixture> mServices;
    ForJobs<ZK::ScreenFitSettings> mSettings = makeForJobs<ZK::ScreenFitSettings>();
    ForJobs<MainThreadDevice> mDevice = makeForJobs<MainThreadDevice>();
    ForJobs<ZK::TextureManager> mTextures;
    ForJobs<ZK::SpriteManager<ZK::Sprite>> mSprites;
    ForJobs<ZK::RenderSystem> mRenderer;
    ForJobs<ZK::LexBindedFunctionManager> mCommands;
    ForJobs<ZK::UIManager> mUI;
    ForJobs<ZK::JobManager> mJobs;
    ForJobs<ZK::InputManager> mInput;
    ForJobs<DialogsForTests> mDialogs;
    ForJobs<GameStateManager> mManager;
    ForJobs<LevelMode> mMode = makeForJobs<LevelMode>();
    LevelUnderTest* mLevel = nullptr;
};

// The fixture's level scene (with further objects at its end) and an
// end-effect scene whose "init" plays one second (24 frames).
std::string levelSceneXml(const std::vector<SceneObject>& extra = {});
std::string endEffectSceneXml(bool withInit, const std::vector<SceneObject>& extra = {});

// The level scene's anchors, as the fixture writes them: the "goals" anchor
// of each orientation with its depth and rotation, and where "menuButton"
// and "fieldCenter" lie.
constexpr float kGoalsPortrait[4] = {10.0f, 20.0f, 3.7f, 30.0f};   // x, y, posZ, rotation
constexpr float kGoalsLandscape[4] = {30.0f, 40.0f, -1.5f, 0.0f};
const ZK::Vector2 kMenuButtonLandscape(5.0f, 6.0f);
const ZK::Vector2 kMenuButtonPortrait(7.0f, 8.0f);
const ZK::Vector2 kFieldCenterLandscape(400.0f, 300.0f);
const ZK::Vector2 kFieldCenterPortrait(300.0f, 400.0f);
const ZK::Vector2 kGameFieldRest(100.0f, 50.0f);
// Where the marker "shake" takes "#game_field" at its end (frame 12, 0.5 s).
const ZK::Vector2 kGameFieldShaken(120.0f, 50.0f);

} // namespace ZKTest
