/*
 * Plays a frame-ordered script of mouse entries against a field fixture. New entries are sorted
 * into a list that run walks with an index that only moves forward: it feeds the frame's entries
 * to the input manager, samples it, hands a release to the field as a click, then steps the
 * fixture. The index and the frame counter outlive a run, so a script can be extended and
 * continued.
 */
#include "support/scripted_mouse.h"

#include "mouse_device_sdl.h"
#include "support/sdl_events.h"

#include <algorithm>

namespace ZKTest {

ScriptedMouse::ScriptedMouse(FieldFixture& fixture) : mFixture(fixture)
{
    if (!ZK::InputManager::hasInstance())
        mOwnInput = std::make_unique<ZK::InputManager>(nullptr);
    ZK::InputManager::getInstance()->initialize();
}

ScriptedMouse::~ScriptedMouse() = default;

void ScriptedMouse::add(const Event& event)
{
    // The search starts at the first unplayed entry, so mNext stays valid; upper_bound puts an
    // entry behind others of the same frame, keeping the order of the calls.
    const auto at = std::upper_bound(mScript.begin() + static_cast<std::ptrdiff_t>(mNext), mScript.end(), event,
                                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    mScript.insert(at, event);
}

void ScriptedMouse::click(int frame, const Point& position, bool left)
{
    add({frame, position, true, left});
    add({frame + 1, position, false, left});
}

Point ScriptedMouse::cellCentre(int x, int y) const
{
    const ZK::Vector2 screen =
        mFixture.field().cellToScreen(ZK::Vector2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
    return Point(static_cast<int>(screen.x), static_cast<int>(screen.y));
}

void ScriptedMouse::run(int frames, float dt)
{
    ZK::InputManager* input = ZK::InputManager::getInstance();
    for (int i = 0; i < frames; ++i, ++mFrame) {
        // Steps over entries added too late, which would otherwise hold up the index: at frame 5
        // an entry for frame 3 is dropped.
        while (mNext < mScript.size() && mScript[mNext].frame < mFrame)
            ++mNext;
        for (; mNext < mScript.size() && mScript[mNext].frame == mFrame; ++mNext) {
            const Event& event = mScript[mNext];
            input->handleEvent(mouseMotion(event.position.x, event.position.y));
            input->handleEvent(mouseButton(event.down, event.left ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT,
                                           event.position.x, event.position.y));
        }
        input->update();
        ZK::MouseDeviceSDL* mouse = input->getMouseDevice();
        const bool left = mouse->isLeftButtonReleased();
        if ((left || mouse->isRightButtonReleased()) && !mFixture.level().isLocked()) {
            const Point at = mouse->getWindowPosition();
            GameField& field = mFixture.field();
            field.onClickAt(field.screenToLocal(ZK::Vector2(static_cast<float>(at.x), static_cast<float>(at.y))), left);
            ++mClicks;
        }
        mFixture.step(1, dt);
    }
}

} // namespace ZKTest
