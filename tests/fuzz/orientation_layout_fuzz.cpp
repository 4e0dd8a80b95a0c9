// Marker names of any content laid out by the orientation layout: the first
// byte picks the screen (how the window crops the design) and the
// orientation, the rest is split at line feeds into marker names spread over
// a small scene tree shown by a scene-node widget. Every position and scale
// the layout sets must stay a finite number, and the number readers must
// stop inside the text they were given. The same names go through the
// readers of the flight time ("#time:") and the score texts' size limits
// ("limit:"), and name the four nodes too: a level-scene anchor name
// ("@v:"/"@h:") is found again by its placement's name and gives a placement
// of finite numbers whatever depth the node has. As the marker names of a
// map's camera, they give ranges and margins of finite numbers, and a drag,
// a throw and the settling that follows keep the camera finite.
#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "game_helpers/score_text_helper.h"
#include "game_level/game_field_effect.h"
#include "game_level/game_level.h"
#include "game_state_manager.h"
#include "map/main_mode_map_state.h"
#include "orientation_layout.h"
#include "render_system.h"
#include "sprite_manager.h"
#include "tests/support/recording_render_device.h"
#include "texture_manager.h"
#include "ui/ui_scene_node.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Screen
{
    int designW, designH, windowW, windowH, fitType;
    float minimalAspect;
};

// Whole, cropped at the sides, cropped all round, portrait, square, none,
// minimised.
const Screen kScreens[] = {
    {1024, 768, 1280, 768, 0, 1.33f}, {1280, 720, 1024, 768, 1, 1.33f}, {1280, 720, 1024, 768, 1, 1.5f},
    {720, 1280, 768, 1024, 1, 1.5f},  {1024, 1024, 800, 600, 2, 1.33f}, {0, 0, 800, 600, 0, 1.33f},
    {1280, 720, 0, 0, 1, 1.33f},
};
constexpr std::size_t kScreenCount = sizeof(kScreens) / sizeof(kScreens[0]);

struct World
{
    World()
    {
        renderer.initialize(&device);
    }
    RecordingRenderDevice device;
    ZK::TextureManager textures;
    ZK::SpriteManager<ZK::Sprite> sprites;
    ZK::RenderSystem renderer{nullptr};
    GameStateManager manager;
    ZK::ScreenFitSettings settings;
    MainModeMapState map;
    PointerSample pointer;
};

World& world()
{
    static World* instance = new World;
    return *instance;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool finite(const ZK::Vector2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// The names as the markers of a map's camera, then a few frames of dragging
// and coasting across the ranges they give.
void scrollCamera(World& w, const std::vector<std::string>& names, int orientation)
{
    AE::ISceneNode camera;
    for (const std::string& name : names)
        camera.addMarker(new AE::Marker(name));
    w.map.setCamera(&camera);
    const MapCameraBounds& bounds = w.map.getCameraBounds();
    for (const MapCameraRect& r : bounds.rects) {
        check(std::isfinite(r.left) && std::isfinite(r.right) && r.left <= r.right);
        check(std::isfinite(r.top) && std::isfinite(r.bottom) && r.top <= r.bottom);
    }
    check(finite(bounds.overScroll));
    w.map.setPointerSource([&w] { return w.pointer; });
    w.map.setCameraPosition(ZK::Vector2(0.0f, 0.0f));
    w.map.onOrientationChanged(orientation);
    const int steps[][4] = {{500, 300, 1, 1}, {300, 100, 0, 1}, {-200, 900, 0, 1}, {100, 50, 0, 0}};
    for (const auto& s : steps) {
        w.pointer.position = Point(s[0], s[1]);
        w.pointer.pressed = s[2] != 0 && s[3] != 0;
        w.pointer.down = s[3] != 0;
        w.pointer.released = s[3] == 0;
        w.map.updateScroll(0.02f);
        check(finite(w.map.getCameraPosition()) && finite(w.map.getVelocity()));
    }
    w.pointer = PointerSample();
    for (int i = 0; i < 20; ++i) {
        w.map.updateScroll(i % 2 == 0 ? 0.5f : 0.0f);
        check(finite(w.map.getCameraPosition()) && finite(w.map.getVelocity()));
    }
    check(finite(camera.getPosition()));
    w.map.setCamera(nullptr);
}

void checkNode(const AE::ISceneNode* node)
{
    check(std::isfinite(node->getPosition().x) && std::isfinite(node->getPosition().y));
    check(std::isfinite(node->getScaleX()) && std::isfinite(node->getScaleY()));
    check(std::isfinite(node->getRotation()));
    for (int i = 0; i < node->getChildrenCount(); ++i)
        checkNode(node->getChild(i));
}

// The readers on every suffix of the name, each on a copy of exactly that
// size so that reading past its end does not go unseen.
void readNumbers(const std::string& name)
{
    for (std::size_t start = 0; start < name.size(); ++start) {
        const std::size_t size = name.size() - start;
        std::vector<char> copy(name.begin() + static_cast<std::ptrdiff_t>(start), name.end());
        copy.push_back('\0');
        const char* text = copy.data();
        int i = 0;
        float f = 0;
        check(static_cast<std::size_t>(parseDashInt(text, i) - text) <= size);
        check(static_cast<std::size_t>(parseInt(text, i) - text) <= size);
        check(static_cast<std::size_t>(parseFloat(text, f) - text) <= size);
        check(std::isfinite(f));
    }
    float seconds = 0.0f;
    if (readFlightTime(name, seconds))
        check(std::isfinite(seconds));
    int limit = 0;
    readSizeMarkerLimit(name, limit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    World& w = world();
    const Screen& screen = kScreens[(data[0] >> 1) % kScreenCount];
    w.settings.designWidth = screen.designW;
    w.settings.designHeight = screen.designH;
    w.settings.fitType = screen.fitType;
    w.settings.minimalAspect = screen.minimalAspect;
    ZK::RenderSystem::setScreenFitOverride(&w.settings);
    w.device.windowWidth = screen.windowW;
    w.device.windowHeight = screen.windowH;
    w.manager.setOrientation(data[0] & 1);

    std::vector<std::string> names(1);
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == '\n')
            names.emplace_back();
        else
            names.back().push_back(static_cast<char>(data[i]));
    }

    // root -> a -> c, root -> b; the markers go round the four nodes.
    auto* root = new AE::ISceneNode;
    auto* a = new AE::ISceneNode;
    auto* b = new AE::ISceneNode;
    auto* c = new AE::ISceneNode;
    root->addChild(a, true);
    root->addChild(b, true);
    a->addChild(c, true);
    AE::ISceneNode* nodes[] = {root, a, b, c};
    for (std::size_t i = 0; i < names.size(); ++i) {
        nodes[i % 4]->addMarker(new AE::Marker(names[i]));
        readNumbers(names[i]);
    }
    scrollCamera(w, names, data[0] & 1);
    for (std::size_t i = 0; i < names.size() && i < 4; ++i) {
        const std::string& name = names[i];
        nodes[i]->setName(name);
        if (name.size() < 3 || name[0] != '@' || name[2] != ':' || (name[1] != 'v' && name[1] != 'h'))
            continue;
        check(getLayoutAnchorName(name.substr(3), name[1] == 'v' ? 1 : 0) == name);
        // Nodes are looked up by C string: a name holding a 0 byte is cut there.
        if (name.find('\0') == std::string::npos)
            check(root->findChild(name.c_str()) != nullptr);
        float z = 0.0f;
        parseFloat(name.c_str() + 3, z);
        // Beyond every int, and not a number, as well as what the name says.
        const float depths[] = {z, z * 1e30f, -z * 1e30f, std::nanf("")};
        for (float depth : depths) {
            nodes[i]->setPosZ(depth);
            const LayoutPlacement placement = getAnchorPlacement(*nodes[i]);
            check(std::isfinite(placement.position.x) && std::isfinite(placement.position.y));
            check(std::isfinite(placement.rotation));
        }
        nodes[i]->setPosZ(0.0f);
    }

    {
        ZK::UISceneNode widget("scene", root, nullptr, true);
        applyOrientationLayoutToWidgets(&widget);
        checkNode(root);
        w.manager.setOrientation(1 - (data[0] & 1));
        applyOrientationLayout(a);
        checkNode(root);
    }
    ZK::RenderSystem::setScreenFitOverride(nullptr);
    return 0;
}
