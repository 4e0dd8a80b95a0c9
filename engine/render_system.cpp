/*
 * Fits the design resolution into the window and maps window points back to design coordinates.
 * The settings come from getScreenFitSettings, which prefers an installed override to the
 * configuration. The getScreenFit overloads supply the window size and pass it with those settings
 * to computeFit, whose size, offset and scale serve getFitScale and screenToWorkspace.
 */
#include "render_system.h"

#include "application.h"
#include "config_manager.h"

#include <atomic>

namespace ZK {

namespace {
// Borrowed, not owned: the settings are copied from it on each query without a lock, so they must
// stay alive and unchanged while installed. Null goes back to the configuration.
std::atomic<const ScreenFitSettings*> sFitOverride{nullptr};
}

RenderSystem::RenderSystem(Application* application) : RenderSystemGL(application) {}

RenderSystem::~RenderSystem() = default;

void RenderSystem::initialize()
{
    createDevice();
    createDistortionShader();
}

void RenderSystem::initialize(Platform::RenderDevice* device)
{
    createDevice(device);
    createDistortionShader();
}

ScreenFitSettings RenderSystem::getScreenFitSettings()
{
    if (const ScreenFitSettings* override = sFitOverride.load())
        return *override;
    ScreenFitSettings settings;
    if (ConfigManager::hasInstance()) {
        const PlatformInfo& platform = ConfigManager::getInstance()->getCurrentPlatform();
        settings.designWidth = platform.resolution.width;
        settings.designHeight = platform.resolution.height;
        settings.fitType = platform.fullscreenFitType;
        settings.minimalAspect = platform.fullscreenMinimalAspect;
        settings.zoom = platform.workspaceZoom;
    }
    return settings;
}

void RenderSystem::setScreenFitOverride(const ScreenFitSettings* settings)
{
    sFitOverride.store(settings);
}

void RenderSystem::getDesignResolution(int& width, int& height)
{
    const ScreenFitSettings settings = getScreenFitSettings();
    width = settings.designWidth;
    height = settings.designHeight;
}

void RenderSystem::computeFit(const Vector2& design, const Vector2& window, int fitType, float minimalAspect,
                              Vector2& size, Vector2& offset, float& scale)
{
    // With zoom 1, fit type 2 gives the same result as type 1.
    computeFit(design, window, fitType, 1.0f, minimalAspect, size, offset, scale);
}

void RenderSystem::computeFit(const Vector2& designIn, const Vector2& windowIn, int fitType, float zoom,
                              float minimalAspect, Vector2& size, Vector2& offset, float& scale)
{
    Vector2 design = designIn;
    Vector2 window = windowIn;
    // The ratios below divide by these sides, so none may be zero.
    if (design.x <= 0.0f || design.y <= 0.0f || window.x <= 0.0f || window.y <= 0.0f) {
        // A minimised window (or no design): nothing to fit into.
        size = Vector2(0.0f, 0.0f);
        offset = Vector2(0.0f, 0.0f);
        scale = 0.0f;
        return;
    }
    const bool portrait = getScreenFitSettings().isPortrait();
    float aD = design.x / design.y;
    float aW = window.x / window.y;
    // Portrait swaps the axes so that the rest handles only the landscape case; the results are
    // swapped back at the end. The choice follows the current settings, not the design passed in.
    if (portrait) {
        aD = 1.0f / aD;
        aW = 1.0f / aW;
        design = Vector2(design.y, design.x);
        window = Vector2(window.y, window.x);
    }
    if (fitType == 1 || fitType == 2) {
        if (minimalAspect <= aW) {
            // The height fills the window and the width may run over the sides: a 1600x800 design
            // in a 1000x800 window keeps 1600x800, with offset -300, if minimalAspect is at most
            // 1.25.
            size = Vector2(window.y * aD, window.y);
        } else {
            // A window narrower than minimalAspect limits the overrun: at 1.25, an 800x800 window
            // shows a 2:1 design as 1000x500, 100 cut from each side and 150 free above and below.
            size.x = window.x * minimalAspect;
            size.y = size.x / aD;
        }
        if (fitType == 2)
            size = Vector2(size.x * zoom, size.y * zoom);
    } else if (aD >= aW) {
        size = Vector2(window.x, window.x / aD);
    } else {
        // The window is wider than the design, so bars stand left and right: 800x600 in 1920x1200
        // gives 1600x1200, offset 160 and scale 2.
        size = Vector2(window.y * aD, window.y);
    }
    offset = Vector2((window.x - size.x) / 2.0f, (window.y - size.y) / 2.0f);
    scale = size.x / design.x;
    if (portrait) {
        // In swapped axes y is the real width, so the scale is again fitted width over design
        // width.
        scale = size.y / design.y;
        offset = Vector2(offset.y, offset.x);
        size = Vector2(size.y, size.x);
    }
}

void RenderSystem::getScreenFit(int windowWidth, int windowHeight, Vector2& size, Vector2& offset, float& scale)
{
    const ScreenFitSettings s = getScreenFitSettings();
    computeFit(Vector2(static_cast<float>(s.designWidth), static_cast<float>(s.designHeight)),
               Vector2(static_cast<float>(windowWidth), static_cast<float>(windowHeight)), s.fitType, s.zoom,
               s.minimalAspect, size, offset, scale);
}

void RenderSystem::getScreenFit(Vector2& size, Vector2& offset, float& scale)
{
    int width = 0;
    int height = 0;
    // The application's window info comes before the device's size. With neither, the size stays
    // 0x0 and computeFit returns an empty fit.
    if (gApplication != nullptr && gApplication->getWindowInfo() != nullptr) {
        width = gApplication->getWindowInfo()->width;
        height = gApplication->getWindowInfo()->height;
    } else if (hasInstance() && getInstance()->getDevice() != nullptr) {
        getInstance()->getDevice()->getWindowSize(width, height);
    }
    getScreenFit(width, height, size, offset, scale);
}

float RenderSystem::getFitScale() const
{
    Vector2 size;
    Vector2 offset;
    float scale = 0.0f;
    getScreenFit(size, offset, scale);
    return scale;
}

void RenderSystem::screenToWorkspace(Point& out, const Point& p)
{
    Vector2 size;
    Vector2 offset;
    float scale = 0.0f;
    getScreenFit(size, offset, scale);
    // An empty fit would make the ratios below divide by zero.
    if (size.x <= 0.0f || size.y <= 0.0f) {
        out = Point(0, 0);
        return;
    }
    int designWidth = 0;
    int designHeight = 0;
    getDesignResolution(designWidth, designHeight);
    const float rx = static_cast<float>(designWidth) / size.x;
    const float ry = static_cast<float>(designHeight) / size.y;
    // The offset is cut to whole pixels before it is subtracted. With 800 design units across 1600
    // pixels and offset 160, x = 960 gives 800 * 0.5 = 400, while x = 0, on the bar, gives -80.
    const float qx = static_cast<float>(p.x - static_cast<int>(offset.x));
    const float qy = static_cast<float>(p.y - static_cast<int>(offset.y));
    out = Point(static_cast<int>(qx * rx), static_cast<int>(qy * ry));
}

bool RenderSystem::isOnWorkspace(const Vector2& p)
{
    int designWidth = 0;
    int designHeight = 0;
    getDesignResolution(designWidth, designHeight);
    // Without a design size nothing is fitted, and nothing is cut away.
    if (designWidth <= 0 || designHeight <= 0)
        return true;
    // The right and bottom edges are outside: a width of 800 accepts 0 up to, but not including,
    // 800.
    return p.x >= 0.0f && p.y >= 0.0f && p.x < static_cast<float>(designWidth) &&
           p.y < static_cast<float>(designHeight);
}

} // namespace ZK
