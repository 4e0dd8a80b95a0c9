#pragma once
// The menus with volume bars, headless: the dialog fixture with the game's
// properties, the progress saver over a save folder of the test's own and a
// platform configuration (so a save writes the profile file), test bars in
// the menus' scenes and the mouse moved through the input manager with SDL
// events, as the bars read it.
#include "dialogs/dialog_window.h"
#include "game_properties.h"
#include "platform_config.h"
#include "progress_saver.h"
#include "support/dialog_fixture.h"
#include "support/loading_jobs.h"
#include "support/save_folder.h"
#include "support/scene_writer.h"
#include "support/sdl_events.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ZKTest {

// A test bar: its groove runs from `left` to `left + kBarReach` across (down
// for a vertical bar), 16 pixels thick at `top`; the thumb's keys run over
// kBarTravel pixels from the bar's origin, so the groove reaches 10 pixels
// past both ends of the thumb's travel.
struct TestBar
{
    std::string name;
    int left = 0;
    int top = 0;
    bool vertical = false;
    // The thumb's name ("#thumb", or "#thumb1" as some layouts call it).
    std::string thumb = "#thumb";
};

constexpr float kBarTravel = 200.0f;
constexpr float kBarReach = 220.0f;
// The bar's animation: 24 frames, one second.
constexpr int kBarFrames = 24;

// A white square of the fixture's art ("cell", 16 x 16), scaled.
inline SceneObject barSquare(const std::string& name, float x, float y, float scaleX, float scaleY)
{
    SceneObject o = textureSpriteObject(name, "cell", x, y);
    o.parameters = withAttribute(o.parameters, "scaleX", std::to_string(scaleX));
    o.parameters = withAttribute(o.parameters, "scaleY", std::to_string(scaleY));
    o.frames = {{0, o.parameters}};
    return o;
}

// The bar node: its groove, the thumb (a 16 x 16 square centred on it) and
// the markers "#thumbs" (and "#ver" for a vertical bar).
inline SceneObject testBarObject(const TestBar& bar)
{
    const float thick = 1.0f, reach = kBarReach / 16.0f;
    SceneObject groove = bar.vertical ? barSquare("groove", 0, -10, thick, reach) : barSquare("groove", -10, 0, reach, thick);
    SceneObject thumb;
    thumb.type = "Node";
    thumb.name = bar.thumb;
    const XmlAttributes start = bar.vertical ? visibleParameters(8, 0) : visibleParameters(0, 8);
    const XmlAttributes end = bar.vertical ? visibleParameters(8, kBarTravel) : visibleParameters(kBarTravel, 8);
    thumb.parameters = start;
    thumb.frames = {{0, start}, {kBarFrames, end}};
    thumb.children = {barSquare("knob", -8, -8, 1, 1)};
    SceneObject node;
    node.type = "Node";
    node.name = bar.name;
    node.parameters = visibleParameters(0, 0);
    node.frames = {{0, node.parameters}, {kBarFrames, node.parameters}};
    node.children = {groove, thumb};
    node.markers = markerElement("#thumbs", {{bar.thumb, 0, kBarFrames}});
    if (bar.vertical)
        node.markers += markerElement("#ver");
    return node;
}

inline DialogPart testBarPart(const TestBar& bar)
{
    const std::string anchor = "l-" + std::to_string(bar.left) + "t-" + std::to_string(bar.top);
    return {testBarObject(bar), anchor, anchor};
}

// Where the value `value` of the bar lies on the screen (on its thumb's line).
inline ZK::Vector2 barPoint(const TestBar& bar, float value)
{
    const float along = kBarTravel * value;
    return bar.vertical ? ZK::Vector2(bar.left + 8.0f, bar.top + along) : ZK::Vector2(bar.left + along, bar.top + 8.0f);
}

// The menus' test bars: sound above music, left of the panel.
const TestBar kSoundBar{"#soundBar", 100, 300};
const TestBar kMusicBar{"#musicBar", 100, 400};

// The layout letters of a 64 x 64 button centred at `at`.
inline std::string anchorOf(const ZK::Vector2& at)
{
    return "l-" + std::to_string(static_cast<int>(at.x) - 32) + "t-" + std::to_string(static_cast<int>(at.y) - 32);
}

class MenuFixture
{
public:
    MenuFixture()
    {
        f.level().addFile("platform_config_lua", "platform_config.lua", "platformCode = 1\nmodes = {}\n");
        platform = std::make_unique<PlatformConfig>();
        properties = std::make_unique<GameProperties>();
        saver = std::make_unique<ProgressSaver>();
    }
    ~MenuFixture()
    {
        saver.reset();
        properties.reset();
        platform.reset();
    }

    // A menu layout of the fixture's panel, the buttons and the two bars.
    void addMenu(const std::string& uiScript, const std::string& table, const std::vector<DialogButtonPlace>& buttons,
                 const std::vector<TestBar>& bars = {kSoundBar, kMusicBar})
    {
        DialogScene scene = DialogFixture::simpleScene(buttons);
        for (const TestBar& bar : bars)
            scene.texts.push_back(testBarPart(bar));
        f.addDialog(uiScript, table, scene);
    }

    // The map menu ("btnAccept", "btnClose", "btnMainMenu", "btnHelp",
    // "btnAuthors" at kMapMenuButtons) with its help pages and credits
    // (their "btnClose" at kHelpClose and kAuthorsClose).
    void addMapMenu()
    {
        std::vector<DialogButtonPlace> buttons;
        for (const auto& [name, at] : kMapMenuButtons)
            buttons.push_back({name, anchorOf(at), anchorOf(at)});
        addMenu("map_menu_ui", "MapMenu", buttons);
        f.addDialog("help_window_ui", "HelpWindow",
                    DialogFixture::simpleScene({{"btnClose", anchorOf(kHelpClose), anchorOf(kHelpClose)}}));
        f.addDialog("authors_window_ui", "AuthorsWindow",
                    DialogFixture::simpleScene({{"btnClose", anchorOf(kAuthorsClose), anchorOf(kAuthorsClose)}}));
    }
    // The map menu's buttons by name, each a 64 x 64 square by its centre.
    static constexpr std::pair<const char*, ZK::Vector2> kMapMenuButtons[] = {
        {"btnAccept", {532.0f, 132.0f}},  {"btnClose", {632.0f, 132.0f}},   {"btnMainMenu", {732.0f, 132.0f}},
        {"btnHelp", {832.0f, 132.0f}},    {"btnAuthors", {932.0f, 132.0f}},
    };
    static constexpr ZK::Vector2 kHelpClose{732.0f, 632.0f};
    static constexpr ZK::Vector2 kAuthorsClose{832.0f, 632.0f};
    static ZK::Vector2 mapMenuButton(const std::string& name)
    {
        for (const auto& [button, at] : kMapMenuButtons)
            if (name == button)
                return at;
        return {-100.0f, -100.0f};
    }

    // The mouse goes to `at` with the left button down there; one frame.
    void hold(const ZK::Vector2& at)
    {
        mAt = at;
        const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
        f.level().input({mouseMotion(x, y), mouseButton(true, SDL_BUTTON_LEFT, x, y)});
        f.frames();
    }
    // The held mouse moves to `at`; one frame.
    void moveTo(const ZK::Vector2& at)
    {
        mAt = at;
        f.level().input({mouseMotion(static_cast<int>(at.x), static_cast<int>(at.y))});
        f.frames();
    }
    // The left button comes up where the mouse is; one frame.
    void letGo()
    {
        f.level().input({mouseButton(false, SDL_BUTTON_LEFT, static_cast<int>(mAt.x), static_cast<int>(mAt.y))});
        f.frames();
    }
    // Frames as the game runs them: the input manager samples the mouse
    // before each (a press or a release counts in its own frame only).
    void frames(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            f.level().input({});
            f.frames();
        }
    }
    template <class Done>
    bool framesUntil(Done done, int limit = 400)
    {
        for (int i = 0; i < limit && !done(); ++i)
            frames();
        return done();
    }
    // A drag on a bar from `from` to `to`.
    void drag(const ZK::Vector2& from, const ZK::Vector2& to)
    {
        hold(from);
        moveTo(to);
        letGo();
    }

    Profile& profile() { return *properties->getProfile(); }
    // Whether the profile file was written since the last call.
    bool saved()
    {
        const bool there = std::filesystem::exists(folder.file("profile_0.dat"));
        std::filesystem::remove(folder.file("profile_0.dat"));
        return there;
    }

    // Kept for a load left running (loading_jobs.h).
    ForJobs<ScopedSaveFolder> mFolder = makeForJobs<ScopedSaveFolder>();
    ScopedSaveFolder& folder = *mFolder;
    DialogFixture f;
    std::unique_ptr<PlatformConfig> platform;
    std::unique_ptr<GameProperties> properties;
    std::unique_ptr<ProgressSaver> saver;

private:
    ZK::Vector2 mAt;
};

} // namespace ZKTest
