#pragma once
// The social layer's windows and rows headless: the dialog fixture with the
// made scenes and layouts (social_ui_content.h), the texts, the store and a
// profile, a save folder of its own, and the social integration over a back
// end that records the requests and feed posts the game sends (handles 1, 2,
// ... in order) instead of sending nothing.
#include "animationeditor/scenenode.h"
#include "dialogs/dialog_window.h"
#include "facebook/facebook_integration.h"
#include "facebook/facebook_message.h"
#include "game/facebook/ui/social_ui_content.h"
#include "game_properties.h"
#include "platform_config.h"
#include "profile.h"
#include "store/store.h"
#include "support/dialog_fixture.h"
#include "support/photo_worker_scope.h"
#include "support/loading_jobs.h"
#include "support/save_folder.h"
#include "ui/text_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ZKTest {

class RecordingSocial : public FacebookIntegration
{
public:
    struct Sent
    {
        std::string message, receivers, extra, data;
    };
    struct Post
    {
        std::string name, caption, picture, link, poster;
        bool textNull = false;
    };

    int32_t sendRequest(const char* message, const char* receivers, const char* extra, const char* data) override
    {
        sent.push_back({message, receivers, extra, data});
        return static_cast<int32_t>(sent.size());
    }
    int32_t postFeed(const char* name, const char* caption, const char* text, const char* pictureUrl,
                     const char* link, const char* posterId) override
    {
        posts.push_back({name, caption, pictureUrl, link, posterId, text == nullptr});
        return 0;
    }

    std::vector<Sent> sent;
    std::vector<Post> posts;
};

// The message dispatcher goes after everything that listens to it.
struct DispatcherScope
{
    DispatcherScope() = default;
    DispatcherScope(const DispatcherScope&) = delete;
    DispatcherScope& operator=(const DispatcherScope&) = delete;
    ~DispatcherScope() { FacebookMessageDispatcher::destroyInstance(); }
};

class SocialUiFixture
{
public:
    SocialUiFixture()
    {
        addSocialUiFiles(f.level());
        // The save files' tag reads the platform.
        f.level().addFile("platform_config_lua", "platform_config.lua", "platformCode = 1\nmodes = {}\n");
        platform = std::make_unique<PlatformConfig>();
        texts = std::make_unique<ZK::TextManager>();
        texts->setText("SEND_LIFE_REQUEST_TEXT", u"Une vie pour toi");
        store = std::make_unique<Store>();
        properties = std::make_unique<GameProperties>();
        social = std::make_unique<RecordingSocial>();
    }

    Profile& profile() { return *GameProperties::getInstance()->getProfile(); }
    void post(int type, int32_t handle = 0)
    {
        FacebookMessage message(type);
        message.requestHandle = handle;
        FacebookMessageDispatcher::getInstance()->dispatch(message);
    }

    // The middle of a scene node as it is drawn now.
    static ZK::Vector2 centreOf(AE::ISceneNode* node)
    {
        node->updateTransform();
        const ZK::Vector2 size = node->getSize();
        return node->getWorldPosition() + ZK::Vector2(size.x * node->getScaleX(), size.y * node->getScaleY()) * 0.5f;
    }
    // A click on the dialog's scene node `name`.
    void clickNode(DialogWindow& dialog, const char* name) { f.click(centreOf(dialog.getRoot()->findChild(name))); }
    bool until(DialogWindow& dialog, int state)
    {
        return f.framesUntil([&] { return dialog.getState() == state; });
    }

    DispatcherScope dispatcher;
    // Kept for a load left running (loading_jobs.h).
    ForJobs<ScopedSaveFolder> mSaves = makeForJobs<ScopedSaveFolder>();
    ScopedSaveFolder& saves = *mSaves;
    DialogFixture f;
    std::unique_ptr<PlatformConfig> platform;
    std::unique_ptr<ZK::TextManager> texts;
    std::unique_ptr<Store> store;
    std::unique_ptr<GameProperties> properties;
    std::unique_ptr<RecordingSocial> social;
    // The photo worker reads the integration's records: it goes first.
    PhotoWorkerScope photoWorker;
};

} // namespace ZKTest
