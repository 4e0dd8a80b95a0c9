#pragma once
#include "facebook/facebook_integration_base.h"

#include <cstdint>
#include <string>

namespace ZK {
class Texture;
}

// The social back end of this build: no network. A session opens and closes
// locally, the current user gets a placeholder identity, 29 friends share one
// stock picture, three incoming requests are produced on demand, and
// outgoing requests, feed posts and picture requests are accepted and do
// nothing. Messages go out through the message dispatcher.
class FacebookIntegrationLocal : public FacebookIntegrationBase
{
public:
    FacebookIntegrationLocal() = default;
    ~FacebookIntegrationLocal() override = default;

    // Sets the flag first, then posts message 1, whose handlers fill the
    // user and the friends before this returns.
    void openSession();
    // Posts message 2 (delivered whatever the flag), then clears the flag.
    void closeSession();
    bool isSessionOpen() const { return mSessionOpen; }

    // Fills the current user with the placeholder identity.
    void requestUser();
    // Builds the 29 stock friends and posts message 6.
    void requestFriends();
    // While the session is open, posts one message 8 with three requests.
    void requestIncomingRequests();

    // The outgoing side sends nothing and posts no answer. They may be
    // replaced, so that tests can record what the game asks for.
    // All arguments are narrow C strings; returns the request handle.
    virtual int32_t sendRequest(const char* message, const char* receivers, const char* extra, const char* data);
    virtual int32_t postFeed(const char* name, const char* caption, const char* text, const char* pictureUrl,
                             const char* link, const char* posterId);
    virtual void deleteRequest(const char* requestId);
    // 0 (no error) and no texture: no picture request ever yields one.
    virtual int32_t loadPhotoTexture(ZK::Texture** texture, uint64_t userId, int32_t width, int32_t height);

private:
    bool mSessionOpen = false;
};

// The request XML of `kind` ("takeLife", "takeSteps", "giveLife") with
// value 1: a declaration line and `<params type="..." value="1" />`, each
// ended by a line feed.
void makeRequestParams(std::string& out, const char* kind);
