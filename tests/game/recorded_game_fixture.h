#pragma once
// The whole game over the shipped content, drawn on the recording device in
// a window of the test's size, with its keys pressed through SDL events.
#include "game_application.h"

#include "animationeditor/scenenode.h"
#include "game_properties.h"
#include "game_state_manager.h"
#include "job_manager.h"
#include "map/main_mode_map_state.h"
#include "modes/main_mode.h"

#include "input_manager_sdl.h"
#include "platform_config.h"
#include "render_system.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"
#include "video_player.h"
#include "video_surface.h"
#include "support/game_activity.h"
#include "support/loading_jobs.h"
#include "support/media_root.h"
#include "support/recording_render_device.h"
#include "support/scoped_clock_source.h"
#include "support/sdl_events.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ZKTest {

// Activates the main mode and sends it to its episode map; `frame` runs
// (framesBesideLoads) until the map is current and loaded, at most 3000
// frames of the game. Null when there is no main mode, and with a failure
// that says what the game was doing when the map never comes.
inline MainMode* enterMainModeMap(const std::function<void()>& frame)
{
    auto* mode = static_cast<MainMode*>(GameProperties::getInstance()->getMode("MainMode"));
    if (mode == nullptr)
        return nullptr;
    mode->activate();
    // A new player's activation queues the intro movie: started and skipped
    // at once, as its frames would leave the game unupdated for as long as
    // the decoding thread takes to play it (a skip ends a started movie
    // only; the player's update starts the queued one).
    for (int i = 0; i < 8 && ZK::VideoPlayer::hasInstance() && ZK::VideoPlayer::getInstance()->isPlaying(); ++i) {
        ZK::VideoPlayer::getInstance()->update();
        ZK::VideoPlayer::getInstance()->skip();
    }
    mode->goToMap();
    GameStateManager* states = GameStateManager::getInstance();
    const std::string gaveUp = framesBesideLoads(
        frame,
        [&] {
            const bool videoPlays = ZK::VideoPlayer::hasInstance() && ZK::VideoPlayer::getInstance()->isPlaying();
            return !videoPlays && mode->getMapState() != nullptr && states->getCurrentState() == mode->getMapState() &&
                   mode->getMapState()->isLoaded();
        },
        3000);
    if (!gaveUp.empty()) {
        ADD_FAILURE() << "the main mode went to its map and it never came: " << gaveUp;
        return nullptr;
    }
    return mode;
}

// The workspace point of a node of the map's scene: its world position
// under the map's camera.
inline ZK::Vector2 mapNodeOnWorkspace(MainModeMapState* map, AE::ISceneNode* node)
{
    ZK::Vector2 scale(1.0f, 1.0f);
    if (AE::ISceneNode* camera = map->getMapScene()->findChild("#camera")) {
        if (camera->getScaleX() > 0.0f)
            scale.x = camera->getScaleX();
        if (camera->getScaleY() > 0.0f)
            scale.y = camera->getScaleY();
    }
    const ZK::Vector2 half = GameStateManager::getInstance()->getDesignSize() * 0.5f;
    const ZK::Vector2 world = node->getWorldPosition();
    const ZK::Vector2 camera = map->getCameraPosition();
    return ZK::Vector2((world.x - camera.x - half.x) * scale.x + half.x,
                       (world.y - camera.y - half.y) * scale.y + half.y);
}

// What a frame draws, whatever its colours: the vertices drawn with each
// texture.
using VerticesByTexture = std::map<unsigned, unsigned>;

// Vertices drawn with each texture; a texture named in `countedAs` counts
// under the texture it maps to (pictures that take turns in several).
inline VerticesByTexture verticesByTexture(const std::vector<RecordingRenderDevice::Draw>& draws,
                                           const std::map<unsigned, unsigned>& countedAs = {})
{
    VerticesByTexture vertices;
    for (const RecordingRenderDevice::Draw& d : draws) {
        const auto as = countedAs.find(static_cast<unsigned>(d.texture));
        vertices[as != countedAs.end() ? as->second : static_cast<unsigned>(d.texture)] += d.vertexCount;
    }
    return vertices;
}

// "texture <handle>: <first> then <next> vertices" for each texture two
// frames draw otherwise; empty when they draw alike.
inline std::string vertexDifferences(VerticesByTexture first, const VerticesByTexture& next)
{
    std::string text;
    for (const auto& [texture, count] : next)
        first.try_emplace(texture, 0);
    for (const auto& [texture, count] : first) {
        const unsigned then = next.count(texture) ? next.at(texture) : 0;
        if (count != then)
            text += "texture " + std::to_string(texture) + ": " + std::to_string(count) + " then " +
                    std::to_string(then) + " vertices; ";
    }
    return text;
}

class RecordedGameTest : public ::testing::Test
{
protected:
    void start(int windowWidth, int windowHeight, const std::string& mediaFolder = ZK_MEDIA_DIR)
    {
        media = makeForJobs<MediaRootOverride>(mediaFolder);
        app = new GameApplication();
        app->getWindowInfo()->width = windowWidth;
        app->getWindowInfo()->height = windowHeight;
        device.windowWidth = windowWidth;
        device.windowHeight = windowHeight;
        ZK::RenderSystem::getInstance()->initialize(&device);
        ZK::InputManager::getInstance()->initialize();
        // Made as main makes it: the modes come from it.
        platformConfig = makeForJobs<PlatformConfig>();
        app->create();
    }
    void TearDown() override
    {
        if (app != nullptr) {
            // A load still running at the test's deadline keeps the game and
            // all the rest (loading_jobs.h).
            if (ZK::JobManager::hasInstance() && !endLoadingJobs(*ZK::JobManager::getInstance(), gameActivity))
                return;
            app->shutdown();
            delete app;
            gApplication = nullptr;
        }
        platformConfig.reset();
        media.reset();
    }

    // The engine's clocks read `source` (`frequency` ticks a second) until
    // the test's end (a game started again in the test keeps it), or the
    // program's when a load was left running.
    void useClock(ZK::TickSource source, int64_t frequency)
    {
        mClock.reset();
        mClock = makeForJobs<ScopedClockSource>(source, frequency);
    }
    // A copy of the shipped content with its platform upright (and the fit
    // `fitType`), kept as long as the clock (writeUprightMedia); its folder,
    // or empty with a failure.
    std::string uprightMedia(int fitType = 0)
    {
        mMediaCopy = makeForJobs<TempDir>();
        return writeUprightMedia(*mMediaCopy, ZK_MEDIA_DIR, fitType);
    }
    // A copy of the shipped content whose file `relative` reads `text`,
    // kept as long as the clock (writeMediaWithFile); its folder.
    std::string mediaWithFile(const std::string& relative, const std::string& text)
    {
        mMediaCopy = makeForJobs<TempDir>();
        return writeMediaWithFile(*mMediaCopy, ZK_MEDIA_DIR, relative, text);
    }

    // The key goes down in one input sample and up in the next; the game's
    // update of that second sample sees it let go.
    void tap(SDL_Scancode key)
    {
        ZK::InputManager* input = ZK::InputManager::getInstance();
        input->handleEvent(ZKTest::key(true, key));
        input->update();
        app->onUpdate();
        input->handleEvent(ZKTest::key(false, key));
        input->update();
        app->onUpdate();
        // A sample without events: the key is no longer let go.
        input->update();
    }

    // The main mode on its episode map (enterMainModeMap), the frames run
    // with the loading job's completions.
    MainMode* enterMap()
    {
        return enterMainModeMap([this] {
            ZK::JobManager::getInstance()->update();
            app->onUpdate();
        });
    }

    // One rendered frame's draws.
    std::vector<RecordingRenderDevice::Draw> render()
    {
        device.draws.clear();
        app->onRender();
        return device.draws;
    }

    // The top edge of every quad of `height` drawn with its left edge at
    // `left` (the coordinates the device was given), in drawing order.
    static std::vector<float> quadTopsAt(const std::vector<RecordingRenderDevice::Draw>& draws, unsigned stride,
                                         float left, float height)
    {
        std::vector<float> tops;
        for (const RecordingRenderDevice::Draw& d : draws) {
            if (d.lines)
                continue;
            for (unsigned q = 0; q + 4 <= d.vertexCount; q += 4) {
                float minX = 1e9f;
                float minY = 1e9f;
                float maxY = -1e9f;
                for (unsigned v = q; v < q + 4; ++v) {
                    float xy[2];
                    std::memcpy(xy, d.vertices.data() + static_cast<std::size_t>(v) * stride, sizeof xy);
                    minX = std::min(minX, xy[0]);
                    minY = std::min(minY, xy[1]);
                    maxY = std::max(maxY, xy[1]);
                }
                if (std::abs(minX - left) < 0.01f && std::abs(maxY - minY - height) < 0.01f)
                    tops.push_back(minY);
            }
        }
        return tops;
    }

    // Where the workspace lies in the window and the design's size.
    struct ScreenFit
    {
        ZK::Vector2 size;
        ZK::Vector2 offset;
        int width = 0;
        int height = 0;
    };
    static ScreenFit screenFit()
    {
        ScreenFit fit;
        float scale = 0.0f;
        ZK::RenderSystem::getScreenFit(fit.size, fit.offset, scale);
        ZK::RenderSystem::getDesignResolution(fit.width, fit.height);
        return fit;
    }

    // The mouse button event at the window pixel of a workspace point.
    static SDL_Event mouseAt(bool down, const ZK::Vector2& workspace, Uint8 button)
    {
        const ScreenFit fit = screenFit();
        const float x = fit.offset.x + (workspace.x + 0.5f) * fit.size.x / static_cast<float>(fit.width);
        const float y = fit.offset.y + (workspace.y + 0.5f) * fit.size.y / static_cast<float>(fit.height);
        return ZKTest::mouseButton(down, button, static_cast<int>(x), static_cast<int>(y));
    }

    // Waits until the decoding thread has made the pictures the playing
    // movie's clock has made due (as a frame would find them on a quick
    // machine), at most until the test's deadline: a thread of its own, as
    // a load's. False when it did not: the test failed, saying how far the
    // decoding got (loading_jobs.h).
    static bool waitForVideoPictures()
    {
        ZK::VideoPlayer* player = ZK::VideoPlayer::getInstance();
        ZK::VideoSurface* surface = player->getCurrent() == 0 ? player->getMovie(0).surface : nullptr;
        if (surface == nullptr)
            return true;
        return waitUntil([surface] { return !surface->hasFrameDue(); },
                         [surface] {
                             return "the decoding thread made no due picture (" +
                                    std::to_string(surface->getFramesDecoded()) + " decoded, the stream " +
                                    (surface->isPlaying() ? "plays" : "stopped") + "); " + gameActivity();
                         });
    }

    // The current game state's name.
    static std::string current()
    {
        IGameState* state = GameStateManager::getInstance()->getCurrentState();
        return state != nullptr ? state->getName() : "(none)";
    }
    // Whether the state `name` is current and loaded.
    static bool shows(const char* name)
    {
        IGameState* state = GameStateManager::getInstance()->getCurrentState();
        return state != nullptr && state->getName() == name && state->isLoaded() && !state->isLoading();
    }

    // The shown top-level widget of that name, or null.
    static ZK::UIWidget* shownWidget(const std::string& name)
    {
        for (ZK::UIWidget* w : ZK::UIManager::getInstance()->getTopLevelWidgets())
            if (w->getName() == name && w->isShown() && w->isVisible() && !w->isReleased())
                return w;
        return nullptr;
    }

    // All of it may be used by a load (kept when one is left running).
    ForJobs<ScopedClockSource> mClock;
    ForJobs<TempDir> mMediaCopy;
    ForJobs<MediaRootOverride> media;
    ForJobs<PlatformConfig> platformConfig;
    ForJobs<RecordingRenderDevice> mDevice = makeForJobs<RecordingRenderDevice>();
    RecordingRenderDevice& device = *mDevice;
    GameApplication* app = nullptr;
};

} // namespace ZKTest
