#pragma once
// A player's mouse for a field fixture, played from a script: each entry is
// a frame, a screen position and a button going down or up. Every frame the
// entries of that frame reach the input manager as SDL events, the input
// manager takes its sample, and a release of the left or the right button is
// turned into a click on the field as the level turns it (the position less
// the field's origin, then GameField::onClickAt with the left flag; at most
// one click a frame, none while the level is locked); then the field updates.
//
// Without a window there is no screen fit, so the tests' workspace is the
// window: the position is the one the events gave.
#include "input_manager_sdl.h"
#include "support/field_fixture.h"

#include <memory>
#include <vector>

namespace ZKTest {

class ScriptedMouse
{
public:
    struct Event
    {
        int frame = 0;
        Point position;
        bool down = false;
        bool left = true;
    };

    // Uses the input manager there is, or makes one (gone with the mouse).
    explicit ScriptedMouse(FieldFixture& fixture);
    ~ScriptedMouse();
    ScriptedMouse(const ScriptedMouse&) = delete;
    ScriptedMouse& operator=(const ScriptedMouse&) = delete;

    // Entries may come in any order; those of a frame already played are never played.
    void add(const Event& event);
    // The button goes down at `frame` and up at the next frame, at `position`.
    void click(int frame, const Point& position, bool left = true);
    // The screen position of the centre of cell (x, y).
    Point cellCentre(int x, int y) const;

    // Plays `frames` frames from the current one, `dt` seconds each.
    void run(int frames, float dt = FieldFixture::kStep);
    // The next frame to play.
    int frame() const { return mFrame; }
    // The clicks handed to the field so far.
    int clicks() const { return mClicks; }

private:
    FieldFixture& mFixture;
    std::unique_ptr<ZK::InputManager> mOwnInput;
    // Unplayed entries, kept sorted by frame (stable).
    std::vector<Event> mScript;
    std::size_t mNext = 0;
    int mFrame = 0;
    int mClicks = 0;
};

} // namespace ZKTest
