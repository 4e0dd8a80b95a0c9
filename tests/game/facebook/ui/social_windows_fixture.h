#pragma once
// The map's social lists as the game runs them, headless: the map dialogs'
// fixture (UI and dialog managers, the shipped pictures, texts, the store,
// a profile and the scenes and layouts of both windows and their row) with
// the game's properties holding a real main mode, and the social
// integration over the local back end with the requests it is asked to send
// and delete recorded.
#include "facebook/facebook_data_streamer.h"
#include "facebook/facebook_integration.h"
#include "facebook/facebook_message.h"
#include "facebook/facebook_user.h"
#include "game/dialogs/map_window_fixture.h"
#include "game/dialogs/shipped_dialog_content.h"
#include "game_properties.h"
#include "modes/main_mode.h"
#include "platform_config.h"
#include "tutorial/tutorial_manager.h"
#include "ui/ui_scene_list.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ZKTest {

// The local back end, recording what the game sends through it.
class RecordingIntegration : public FacebookIntegration
{
public:
    struct SentRequest
    {
        std::string message;
        std::string receivers;
        std::string extra;
        std::string data;
        bool operator==(const SentRequest&) const = default;
    };

    int32_t sendRequest(const char* message, const char* receivers, const char* extra, const char* data) override
    {
        sent.push_back({message, receivers, extra, data});
        return static_cast<int32_t>(sent.size());
    }
    void deleteRequest(const char* requestId) override { deleted.emplace_back(requestId); }

    std::vector<SentRequest> sent;
    std::vector<std::string> deleted;
};

class SocialWindowsTest : public ::testing::Test
{
protected:
    SocialWindowsTest()
    {
        LevelFixture& level = w.f.level();
        level.addFile("main_mode_lua", "main_mode.lua",
                      "episodes = { { mapScene = \"m1\", parts = { { openMarker = \"p0\", levels = { { file = "
                      "\"a\" } } } } } }\n");
        level.addFile("platform_config_lua", "platform_config.lua",
                      "platformCode = 1\nmodes = { { class = \"MainMode\" } }");
        config = std::make_unique<PlatformConfig>();
        // The properties of the dialogs' fixture have no modes: these hold the main mode.
        w.properties.reset();
        w.properties = std::make_unique<GameProperties>(
            [](const std::string& className, std::map<std::string, std::string>& params) {
                return createMode(className, params);
            });
        mode = static_cast<MainMode*>(GameProperties::getInstance()->getMode("MainMode"));
        w.texts->setText("HELP_FROM_FRIEND_TITLE", u"A gift");
        w.texts->setText("HELP_FROM_FRIEND_DESC_HEART", u"%s sent a life");
        w.texts->setText("HELP_FROM_FRIEND_DESC_STEPS", u"%s sent moves");
        w.texts->setText("HELP_FOR_FRIEND_TITLE", u"Ask %s");
        w.texts->setText("HELP_FOR_FRIEND_TEXT", u"for moves");
        w.texts->setText("SEND_STEPS_REQUEST_TEXT", u"Send me moves");
        social = new RecordingIntegration();
    }
    ~SocialWindowsTest() override
    {
        // The photo worker reads the records; the dispatcher outlives every listener.
        FacebookDataStreamer::destroyInstance();
        delete social;
        FacebookMessageDispatcher::destroyInstance();
        w.properties.reset();
        config.reset();
        TutorialManager::destroyInstance();
    }

    // The main mode as a profile file leaves it: `lives` lives, `extraMoves` extra moves.
    void setLivesAndMoves(uint32_t lives, int32_t extraMoves)
    {
        std::vector<char> blob;
        AE::VectorStream out(blob);
        out << int32_t{12} << lives << int64_t{0} << false << extraMoves << int32_t{0} << int32_t{0} << int32_t{0}
            << int32_t{0};
        AE::VectorStream in(blob);
        mode->load(in);
        ASSERT_EQ(mode->getLives(), static_cast<int>(lives));
        ASSERT_EQ(mode->getExtraMoves(), extraMoves);
    }

    // A request of `kind` from the user `sender`.
    static FacebookRequest request(const char* kind, uint64_t sender, const std::string& id)
    {
        FacebookRequest r;
        r.requestId = id;
        r.senderId = sender;
        r.senderName = u"Friend";
        makeRequestParams(r.data, kind);
        return r;
    }

    // The text the node `name` of a row shows.
    static std::string rowText(ZK::UISceneListItem* row, const char* name)
    {
        return MapWindowFixture::textOf(row->getNode(), name);
    }

    // Frames until the dialog is in `state`.
    bool until(DialogWindow& dialog, int state) { return w.until(dialog, state); }

    // Clicks the dialog's button `name`, by its place on the screen.
    void clickButton(DialogWindow& dialog, const char* name)
    {
        AE::ISceneNode* look = dialog.getRoot()->findChild(name);
        ASSERT_NE(look, nullptr) << name;
        w.f.click(MapWindowFixture::centreOf(look));
        w.f.frames(2);
    }

    MapWindowFixture w;
    std::unique_ptr<PlatformConfig> config;
    MainMode* mode = nullptr;
    RecordingIntegration* social = nullptr;
};

} // namespace ZKTest
