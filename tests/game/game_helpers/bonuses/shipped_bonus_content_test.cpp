#include "game_helpers/bonuses/bonus.h"

#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "config_manager.h"
#include "file_system.h"
#include "game/shipped_media_fixture.h"
#include "log_system.h"
#include "support/media_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The active bonuses' scenes and sounds as the game ships them.
class ShippedBonusContentTest : public ZKTest::ShippedMediaTest
{
protected:
    // Every sprite node of the tree has its sprite.
    static void expectSprites(AE::ISceneNode* node, int& count)
    {
        if (auto* sprite = dynamic_cast<AE::SpriteSceneNode*>(node)) {
            EXPECT_NE(sprite->getSprite(), nullptr) << node->getName();
            ++count;
        }
        for (int i = 0; i < node->getChildrenCount(); ++i)
            expectSprites(node->getChild(i), count);
    }
};

TEST_F(ShippedBonusContentTest, TheScenesHaveTheirMarkersAndPicturesAndDraw)
{
    struct Case
    {
        const char* id;
        std::vector<std::string> markers;
    } cases[] = {
        {"bonus_effects_scene_xml", {"meteor", "group", "light", "artem", "ares", "color", "plus", "moves", "times"}},
        {"bonus_arrow_effect_xml", {"init_0", "init_1", "init_2"}},
        {"bonus_detonate_effect_xml", {"init"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string path = std::string(ZK_MEDIA_DIR) + files->getFileLocation("default", c.id);
        EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
        std::unique_ptr<AE::ISceneNode> scene(AE::ISceneNode::loadScene(c.id));
        ASSERT_NE(scene, nullptr);
        int sprites = 0;
        expectSprites(scene.get(), sprites);
        EXPECT_GT(sprites, 0);
        for (const std::string& name : c.markers) {
            AE::Marker* marker = scene->findMarker(name);
            ASSERT_NE(marker, nullptr) << name;
            EXPECT_GT(marker->getTrackCount(), 0) << name;
            scene->stopAllMarkers(true, true);
            marker->play(true);
            scene->update(0.3f);
            textures->processUploads();
            ASSERT_TRUE(renderer->beginFrame());
            device.draws.clear();
            scene->renderTree();
            renderer->flush();
            EXPECT_FALSE(device.draws.empty()) << name << " shows something";
            renderer->endFrame();
        }
    }
    for (int id = 0; id < kActiveBonusCount; ++id)
        EXPECT_NE(Bonus::getAnnouncementMarker(id), nullptr);
}

TEST_F(ShippedBonusContentTest, TheSoundsAndFlightsAreListed)
{
    for (const char* id : {"comet_bonus_sound", "light_bonus_sound", "meteorite_fx", "light_fx"})
        EXPECT_TRUE(files->hasFile("default", id)) << id;
}

} // namespace
