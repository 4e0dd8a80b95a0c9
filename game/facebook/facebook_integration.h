#pragma once
#include "facebook/facebook_message.h"
#include "facebook/local/facebook_integration_local.h"
#include "singleton.h"

#include <cstdint>

namespace ZK {
class Sprite;
}

// The social layer the rest of the game talks to: the local back end with
// its records, listening to its own session and data messages. Created by
// the application, which deletes the photo streamer before it and the
// message dispatcher after it.
class FacebookIntegration : public ZK::Singleton<FacebookIntegration>,
                            public FacebookIntegrationLocal,
                            public FacebookMessageListener
{
public:
    // Creates the message dispatcher and the photo streamer when missing and
    // subscribes to the dispatcher.
    FacebookIntegration();
    ~FacebookIntegration() override;

    // Null while no integration exists; for the photo worker and the
    // dispatcher, which must not stop the program over it.
    static FacebookIntegration* getInstanceUnchecked();

    void onFacebookMessage(const FacebookMessage& message) override;

    // A data entry for a user (messages 13 and 14). A name the user already
    // has lowers its counter; when that falls below 1 the user's data is
    // complete and message 15 with its id goes out.
    void onUserDataEntry(const FacebookMessage& message);
    // Erases the first entry and the first entry name equal to `name`.
    void removeUserDataEntry(uint64_t userId, const char* name);

    // 0 and a new sprite in `photo` when the back end gives a picture of the
    // user at that size; 1 (and `photo` untouched) otherwise.
    virtual int32_t getUserPhoto(uint64_t userId, ZK::Sprite** photo, int32_t width, int32_t height);
};
