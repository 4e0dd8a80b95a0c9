#pragma once
#include <cstdint>

namespace AE {
class ISceneNode;
}
class MoveLimitHelper;

// Counts down the last five moves of a move-limited level: the scene
// "move_warning_xml" plays its marker "5" .. "0" as the moves left (with the
// ones still flying in) reach that number, each once per descent. Without its
// scene it does nothing. Main thread only.
class MoveWarning
{
public:
    // Loads the scene, lays it out for the manager's orientation and stops it.
    MoveWarning();
    // Deletes the scene.
    ~MoveWarning();
    MoveWarning(const MoveWarning&) = delete;
    MoveWarning& operator=(const MoveWarning&) = delete;

    // The helper watched, not owned; null for a level without a move limit.
    // The amount it holds now is taken as shown, so nothing plays for it.
    void setLimitHelper(MoveLimitHelper* helper);
    void update(float dt);
    void render();

    AE::ISceneNode* getScene() const { return mScene; }
    int32_t getCount() const { return mCount; }

private:
    MoveLimitHelper* mHelper = nullptr;
    AE::ISceneNode* mScene = nullptr;
    int32_t mCount = -1;
    int32_t mOrientation = 0;
};
