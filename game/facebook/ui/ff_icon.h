#pragma once
#include "facebook/facebook_message.h"

#include <cstdint>

namespace AE {
class ISceneNode;
}

// The small social status scene ("loading_fb_xml") the application draws
// over every frame. Its markers "wait", "suc", "failed" and "hide" are the
// states 0 to 3; it rests at "hide". Only while it waits for a connection
// does a session-opened or session-failed message switch it to "suc" or
// "failed", and nothing makes it wait, so it stays hidden. Without the scene
// it neither updates nor draws.
//
// The application creates it in its create step, updates and draws it once
// a frame and deletes it in its destroy step. Main thread only.
class FFIcon : public FacebookMessageListener
{
public:
    static constexpr int kWait = 0;
    static constexpr int kSuccess = 1;
    static constexpr int kFailed = 2;
    static constexpr int kHide = 3;

    FFIcon();
    ~FFIcon() override;
    FFIcon(const FFIcon&) = delete;
    FFIcon& operator=(const FFIcon&) = delete;

    // Plays the state's marker from its start when the scene has it; other
    // values do nothing.
    void setState(int state);
    void update(float dt);
    void render();

    void onFacebookMessage(const FacebookMessage& message) override;

    // The scene (owned), or null when the resource is missing.
    AE::ISceneNode* getScene() const { return mScene; }
    bool isWaiting() const { return mWaiting != 0; }

private:
    AE::ISceneNode* mScene = nullptr;
    uint8_t mWaiting = 0;
};
