/*
 * Drives dialogs from a hand-stepped clock over generated scenes and layouts. Each pass of
 * frames() advances the clock, feeds queued window events to the input manager if it is in use,
 * then updates the UI manager and the dialogs. Clicks take one of two routes: press() and
 * release() dispatch straight to the hand controller with no frame passing, while quickClick() and
 * slowClick() queue events and need useInputManager() first.
 */
#include "support/dialog_fixture.h"

#include "input_manager_sdl.h"
#include "support/field_fixture.h"
#include "support/sdl_events.h"

#include <cmath>

namespace ZKTest {

namespace {

// A white square of the fixture's art ("cell", 16 x 16) scaled by `scale`.
SceneObject square(const std::string& name, float scale)
{
    SceneObject o = textureSpriteObject(name, "cell", 0.0f, 0.0f);
    o.parameters = withAttribute(o.parameters, "scaleX", std::to_string(scale));
    o.parameters = withAttribute(o.parameters, "scaleY", std::to_string(scale));
    // The key frame at 0 holds its own copy of the parameters, so it is rebuilt to carry the new
    // scale too.
    o.frames = {{0, o.parameters}};
    return o;
}

} // namespace

TestDialog::TestDialog(const std::string& uiScript, int* destroyed)
    : DialogWindow(uiScript, "Dialog", "gui"), mDestroyed(destroyed)
{
    bindButton("btnOk", this, &TestDialog::onOk);
    bindButton("btnCancel", this, &TestDialog::onCancel);
}

TestDialog::~TestDialog()
{
    // The counter belongs to the caller and has to outlive the dialog.
    if (mDestroyed != nullptr)
        ++*mDestroyed;
}

void TestDialog::onOk()
{
    ++clicks;
    // The result is set before hide(), so anything that closing sets off already finds it.
    setResult(0);
    hide();
}

void TestDialog::onCancel()
{
    ++clicks;
    setResult(1);
    hide();
}

void TestDialog::update(float dt)
{
    ++updates;
    DialogWindow::update(dt);
}

void TestDialog::updateLayout()
{
    ++layouts;
    DialogWindow::updateLayout();
}

DialogFixture::DialogFixture()
{
    FieldFixture::setTicks(mTicks);
    mTimers = std::make_unique<ZK::TimerManager>();
    mHand = new HandRoutingController(&ui());
    ui().setController(mHand);
}

DialogFixture::~DialogFixture()
{
    mTimers.reset();
}

void DialogFixture::addDialog(const std::string& uiScript, const std::string& table, const DialogScene& scene)
{
    const std::string sceneId = uiScript + "_scene_xml";
    mLevel.addFile(sceneId, "scenes/" + sceneId + ".xml", dialogSceneXml(scene));
    mLevel.addFile(uiScript, "ui/" + uiScript + ".lua", dialogLayoutLua(table, sceneId, scene));
}

void DialogFixture::addStandardDialog(const std::string& uiScript, int fadeFrames, bool withInit)
{
    // With 64 x 64 buttons, l-400t-500 puts the centre of btnOk at 432, 532, which is kOk; anchors
    // and constants have to change together.
    addDialog(uiScript, "Dialog",
              simpleScene({{"btnOk", "l-400t-500", "l-100t-700"}, {"btnCancel", "l-600t-500", "l-300t-700"}},
                          fadeFrames, withInit));
}

DialogScene DialogFixture::simpleScene(const std::vector<DialogButtonPlace>& buttons, int fadeFrames, bool withInit)
{
    DialogScene scene;
    // 320 x 240 in the middle of the design area.
    scene.panel = {square("panel", 20.0f), "ch--160cv--120", "ch--160cv--120"};
    for (const DialogButtonPlace& b : buttons)
        scene.buttons.push_back({square(b.name, 4.0f), b.landscape, b.portrait});
    scene.fadeFrames = fadeFrames;
    scene.withInit = withInit;
    return scene;
}

void DialogFixture::frames(int count)
{
    for (int i = 0; i < count; ++i) {
        // A frame of 0.025 s adds 25 ms; rounding keeps a product just under a whole number from
        // losing a millisecond.
        mTicks += static_cast<int64_t>(std::lround(kFrame * 1000.0f));
        FieldFixture::setTicks(mTicks);
        mTimers->update();
        if (mInputManager) {
            // Events go in before update() takes the sample, and are then cleared so that none is
            // delivered twice.
            for (const SDL_Event& event : mEvents)
                ZK::InputManager::getInstance()->handleEvent(event);
            mEvents.clear();
            ZK::InputManager::getInstance()->update();
        }
        // As the application: the UI manager, then the dialogs.
        ui().update();
        dialogs().update(mTimers->getFrameTime());
        // The frame is shown: a dialog opened or closed in it now shows.
        if (ZK::InputManager::hasInstance())
            ZK::InputManager::getInstance()->onFrameShown();
    }
}

void DialogFixture::useInputManager()
{
    mInputManager = true;
    // The UI manager owns the hand controller, which is replaced here, so the pointer is dropped;
    // press() and release() need it non-null.
    mHand = nullptr;
    ui().setController(new ZK::UIPCController(&ui()));
}

void DialogFixture::quickClick(const ZK::Vector2& point)
{
    const int x = static_cast<int>(point.x);
    const int y = static_cast<int>(point.y);
    send(mouseMotion(x, y));
    send(mouseButton(true, SDL_BUTTON_LEFT, x, y));
    send(mouseButton(false, SDL_BUTTON_LEFT, x, y));
    frames(1);
}

void DialogFixture::slowClick(const ZK::Vector2& point, int heldFrames)
{
    const int x = static_cast<int>(point.x);
    const int y = static_cast<int>(point.y);
    send(mouseMotion(x, y));
    frames(1);
    send(mouseButton(true, SDL_BUTTON_LEFT, x, y));
    // With heldFrames at 2 the whole click spans 4 frames, or 100 ms; at 0 the press and release
    // would share one sample.
    frames(heldFrames);
    send(mouseButton(false, SDL_BUTTON_LEFT, x, y));
    frames(1);
}

void DialogFixture::press(const ZK::Vector2& point)
{
    mHand->set(point, true);
    mHand->dispatch(ZK::UIPCController::kLeftPressed);
    mHand->dispatch(ZK::UIPCController::kLeftHeld);
}

void DialogFixture::release(const ZK::Vector2& point)
{
    mHand->set(point, false);
    mHand->dispatch(ZK::UIPCController::kLeftReleased);
}

} // namespace ZKTest
