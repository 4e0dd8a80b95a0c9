#pragma once
#include "platform/render_system_gl.h"
#include "singleton.h"

namespace ZK {

// The platform's screen settings that the fit uses.
struct ScreenFitSettings
{
    int designWidth = 1024;
    int designHeight = 768;
    int fitType = 0;
    float minimalAspect = 1.33f;
    float zoom = 1.0f;
    bool isPortrait() const { return designHeight >= designWidth; }
};

// The engine's one renderer.
class RenderSystem : public RenderSystemGL, public Singleton<RenderSystem>
{
public:
    explicit RenderSystem(Application* application);
    ~RenderSystem() override;

    // Creates the device on the application's window (once the window exists).
    void initialize();
    // The same with a device made elsewhere (not owned).
    void initialize(Platform::RenderDevice* device);

    // The screen fit: how large the workspace (design size) is shown in the
    // window and where. Fit type 0 fits inside keeping the aspect; 1 and 2
    // fit the height down to the minimal aspect (2 then zooms).
    // A portrait platform (height >= width) is fitted in a swapped frame;
    // the results are always in window orientation.
    static void computeFit(const Vector2& design, const Vector2& window, int fitType, float zoom,
                           float minimalAspect, Vector2& size, Vector2& offset, float& scale);
    static void computeFit(const Vector2& design, const Vector2& window, int fitType, float minimalAspect,
                           Vector2& size, Vector2& offset, float& scale);
    // The fit of the current platform in the application's window.
    static void getScreenFit(Vector2& size, Vector2& offset, float& scale);
    // The same for a window size given in pixels.
    static void getScreenFit(int windowWidth, int windowHeight, Vector2& size, Vector2& offset, float& scale);
    float getFitScale() const;
    // A window position (the mouse) in workspace coordinates; not clamped.
    static void screenToWorkspace(Point& out, const Point& p);
    // Whether a workspace point lies on the design area, the only part of
    // the workspace a frame shows: beyond it lie the black bars of the fit.
    // Every point counts as on it while no design size is configured.
    static bool isOnWorkspace(const Vector2& p);

    // The current platform's screen settings (the defaults without a
    // configuration).
    static ScreenFitSettings getScreenFitSettings();
    static void getDesignResolution(int& width, int& height);
    // Tests: settings used in place of the configuration's (null: none).
    static void setScreenFitOverride(const ScreenFitSettings* settings);
};

} // namespace ZK
