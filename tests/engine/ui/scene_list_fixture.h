#pragma once
// Scene lists built in code: sprite boxes for the nodes that must be hit, a
// controller the test moves by hand, and a UI manager that holds the list as
// its top shown tree.
#include "animationeditor/markers/marker.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/spritescenenode.h"
#include "engine/sprite_fixture.h"
#include "support/hand_controller.h"
#include "ui/ui_manager.h"
#include "ui/ui_scene_list.h"
#include "ui/ui_scene_list_item.h"

#include <string>
#include <vector>

namespace ZKTest {

// Records every click.
class ClickLog : public ZK::UISceneListItemListener
{
public:
    void onButtonClicked(ZK::UISceneListItem* item, const std::string& button) override
    {
        clicks.push_back(item->getName() + ":" + button);
    }
    std::vector<std::string> clicks;
};

class SceneListFixture : public SpriteFixture
{
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override
    {
        SpriteFixture::SetUp();
        texture("white", 8, 8)->addRef();
        manager = std::make_unique<ZK::UIManager>();
        controller = new HandController;
        manager->setController(controller);
    }
    void TearDown() override
    {
        manager.reset();
        SpriteFixture::TearDown();
    }

    // A sprite node of w x h at (x, y) under `parent`.
    static AE::SpriteSceneNode* box(AE::ISceneNode* parent, const std::string& name, float x, float y, float w,
                                    float h)
    {
        auto* node = new AE::SpriteSceneNode;
        node->setName(name);
        node->setTexture("white");
        node->setSize(ZK::Vector2(w, h));
        node->setPosition(ZK::Vector2(x, y));
        if (parent != nullptr)
            parent->addChild(node, true);
        return node;
    }
    static AE::ISceneNode* group(AE::ISceneNode* parent, const std::string& name, float x = 0, float y = 0)
    {
        auto* node = new AE::ISceneNode;
        node->setName(name);
        node->setPosition(ZK::Vector2(x, y));
        if (parent != nullptr)
            parent->addChild(node, true);
        return node;
    }
    // A marker without tracks: only its name matters.
    static AE::Marker* marker(AE::ISceneNode* node, const std::string& name)
    {
        auto* m = new AE::Marker(name);
        node->addMarker(m);
        return m;
    }
    static void stateMarkers(AE::ISceneNode* node)
    {
        for (const char* name : {"regular", "regular>select", "select>pressed", "pressed>select", "select>regular",
                                 "pressed>regular"})
            marker(node, name);
    }

    // A scene with a mask of `maskW` x `maskH` at (0, 0) and "#list" beside it
    // carrying `listMarkers`.
    AE::ISceneNode* listScene(float maskW, float maskH, const std::vector<std::string>& listMarkers)
    {
        AE::ISceneNode* scene = group(nullptr, "scene");
        box(scene, "#mask", 0, 0, maskW, maskH);
        AE::ISceneNode* list = group(scene, "#list");
        for (const std::string& name : listMarkers)
            marker(list, name);
        scene->update(0.0f);
        return scene;
    }

    // A row of w x h whose button "#btn:ok" covers its left half.
    static AE::ISceneNode* rowScene(float w, float h)
    {
        AE::ISceneNode* row = group(nullptr, "row");
        marker(row, "#size:" + std::to_string(static_cast<int>(w)) + "/" + std::to_string(static_cast<int>(h)));
        AE::SpriteSceneNode* button = box(row, "#btn:ok", 0, 0, w / 2, h);
        stateMarkers(button);
        return row;
    }

    // The list as a shown top-level tree of the manager (which owns it).
    ZK::UISceneList* makeList(AE::ISceneNode* scene, int type = ZK::UISceneList::kStrip, int flags = 3)
    {
        auto* list = new ZK::UISceneList("list", scene, type, true, nullptr);
        list->setScrollingFlags(flags);
        manager->addTopLevelWidget(list);
        return list;
    }
    ZK::UISceneListItem* addRow(ZK::UISceneList* list, const std::string& name, float w = 200, float h = 50)
    {
        auto* item = new ZK::UISceneListItem(rowScene(w, h), name);
        list->addItem(item);
        return item;
    }

    // One frame with the pointer at `p`.
    void frame(ZK::UISceneList* list, ZK::Vector2 p, bool held, float dt = kFrame)
    {
        controller->set(p, held);
        list->updateTree(dt);
    }

    std::unique_ptr<ZK::UIManager> manager;
    HandController* controller = nullptr;
};

} // namespace ZKTest
