#pragma once
// The social integration over the local back end, with the sprite and
// texture services it makes the friends' pictures with: the stock portrait
// "face1_image" is a texture made in memory, so no content or device is
// needed. A recording listener subscribes after the integration.
#include "engine_allocators.h"
#include "facebook/facebook_data_streamer.h"
#include "facebook/facebook_integration.h"
#include "facebook/facebook_message.h"
#include "sprite_manager.h"
#include "texture_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ZKTest {

// Keeps a copy of every message it hears, in order.
class RecordingSocialListener : public FacebookMessageListener
{
public:
    RecordingSocialListener() : FacebookMessageListener(true) {}
    void onFacebookMessage(const FacebookMessage& message) override { heard.push_back(message); }

    std::vector<int> types() const
    {
        std::vector<int> out;
        for (const FacebookMessage& m : heard)
            out.push_back(m.type);
        return out;
    }

    std::vector<FacebookMessage> heard;
};

class SocialFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        allocators = std::make_unique<ZK::EngineAllocators>();
        allocators->initialize();
        textures = std::make_unique<ZK::TextureManager>();
        sprites = std::make_unique<ZK::SpriteManagerS>();
        // Held by the fixture, so that it outlives the pictures of a closed
        // session for the next one.
        textures
            ->createTexture(ZK::Platform::PixelFormat::RGBA8, 64, 64, std::vector<unsigned char>(64 * 64 * 4, 200),
                            "face1_image", "default")
            ->addRef();
        integration = makeIntegration();
        listener = std::make_unique<RecordingSocialListener>();
    }
    void TearDown() override
    {
        listener.reset();
        // The photo worker reads the integration's records: it goes first.
        FacebookDataStreamer::destroyInstance();
        FacebookIntegration::destroyInstance();
        FacebookMessageDispatcher::destroyInstance();
        sprites.reset();
        // The texture manager reports what it still holds on its way out.
        testing::internal::CaptureStdout();
        textures.reset();
        testing::internal::GetCapturedStdout();
        allocators.reset();
    }

    // The integration under test; a fixture may stand in a back end of its own.
    virtual FacebookIntegration* makeIntegration() { return ZK_NEW FacebookIntegration(); }

    void post(const FacebookMessage& message) { FacebookMessageDispatcher::getInstance()->dispatch(message); }

    std::unique_ptr<ZK::EngineAllocators> allocators;
    std::unique_ptr<ZK::TextureManager> textures;
    std::unique_ptr<ZK::SpriteManagerS> sprites;
    FacebookIntegration* integration = nullptr;
    std::unique_ptr<RecordingSocialListener> listener;
};

} // namespace ZKTest
