#include "game_helpers/bonuses/bonus.h"

#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "chip.h"
#include "config_manager.h"
#include "file_system.h"
#include "game/shipped_media_fixture.h"
#include "game_helpers/bonuses/detonate_bonus.h"
#include "log_system.h"
#include "support/media_root.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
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

// The Detonator's red mark as the renderer draws it: every quad it draws, in
// field pixels (the renderer's transform carries them onto the screen), lies
// over the point of its flight and, once there, over the cell of the chip it
// aims at, following the chip as it falls.
TEST_F(ShippedBonusContentTest, TheDetonatorsMarkIsDrawnOverTheChipItAims)
{
    std::unique_ptr<AE::ISceneNode> scene(AE::ISceneNode::loadScene("bonus_detonate_effect_xml"));
    ASSERT_NE(scene, nullptr);
    textures->processUploads();
    constexpr float kCell = 43.0f;
    Chip chip;
    // The centre of the cell (5, 7).
    chip.mPosition = ZK::Vector2(5.5f, 7.5f);
    // As the bonus starts it: from the middle of the field.
    const ZK::Vector2 start(6.0f * kCell, 6.5f * kCell);
    ChipSceneEffect effect(start, DetonateBonus::kFlightTime, scene->clone(nullptr), &chip, kCell, 1000);

    // The box of every vertex the mark draws now.
    struct Box
    {
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        ZK::Vector2 centre() const { return ZK::Vector2((left + right) / 2.0f, (top + bottom) / 2.0f); }
    };
    auto drawn = [&]() {
        Box box;
        if (!renderer->beginFrame())
            return box;
        device.draws.clear();
        effect.render();
        renderer->flush();
        for (const RecordingRenderDevice::Draw& draw : device.draws)
            for (unsigned v = 0; v < draw.vertexCount; ++v) {
                float p[2];
                std::memcpy(p, draw.vertices.data() + static_cast<std::size_t>(v) * device.stride, sizeof p);
                box.left = std::min(box.left, p[0]);
                box.top = std::min(box.top, p[1]);
                box.right = std::max(box.right, p[0]);
                box.bottom = std::max(box.bottom, p[1]);
            }
        renderer->endFrame();
        return box;
    };
    auto expectAt = [](const Box& box, const ZK::Vector2& point, const char* when) {
        ASSERT_LT(box.left, box.right) << when << ": the mark draws";
        EXPECT_NEAR(box.centre().x, point.x, 1.0f) << when;
        EXPECT_NEAR(box.centre().y, point.y, 1.0f) << when;
    };

    // As it sets off it is still settling (larger than it ends), over the start.
    const Box first = drawn();
    ASSERT_LT(first.left, first.right) << "the mark draws";
    EXPECT_TRUE(first.left < start.x && start.x < first.right && first.top < start.y && start.y < first.bottom);
    effect.update(DetonateBonus::kFlightTime / 2.0f);
    const ZK::Vector2 target = chip.mPosition * kCell;
    expectAt(drawn(), (start + target) * 0.5f, "half-way");
    effect.update(DetonateBonus::kFlightTime);
    ASSERT_TRUE(effect.hasArrived());
    const Box there = drawn();
    expectAt(there, target, "on its chip");
    EXPECT_GT(there.centre().x, 5.0f * kCell);
    EXPECT_LT(there.centre().x, 6.0f * kCell);
    EXPECT_GT(there.centre().y, 7.0f * kCell) << "over the aimed cell, not above the field";
    EXPECT_LT(there.centre().y, 8.0f * kCell);
    chip.mPosition.y += 1.0f;
    effect.update(0.1f);
    expectAt(drawn(), chip.mPosition * kCell, "following its chip down");
}

TEST_F(ShippedBonusContentTest, TheSoundsAndFlightsAreListed)
{
    for (const char* id : {"comet_bonus_sound", "light_bonus_sound", "meteorite_fx", "light_fx"})
        EXPECT_TRUE(files->hasFile("default", id)) << id;
}

} // namespace
