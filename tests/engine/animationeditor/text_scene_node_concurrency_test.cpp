// Loading jobs build, copy and delete text nodes of one font while the main
// thread draws a text node of another.
#include "alloc_operators.h"
#include "animationeditor/scenenode.h"
#include "animationeditor/text_scene_node.h"
#include "engine_allocators.h"
#include "function.h"
#include "job_manager.h"

#include "engine/ui/ui_font_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using AE::TextSceneNode;

// One loading job's work: scenes of text nodes over "mip_fnt", some laid out
// by a preset, copied and dropped again.
struct SceneBuilder
{
    // Shared by both jobs and only ever set to true, so it does not matter which job writes last.
    // The test sets it before the job starts, because work() dereferences it without a check.
    std::atomic<bool>* failed = nullptr;

    void work()
    {
        for (int i = 0; i < 40; ++i) {
            AE::ISceneNode root;
            auto* node = new TextSceneNode("mip_fnt", u"ab");
            root.addChild(node, true);
            // The preset names "mip_fnt" too, so even passes run the preset code and still end on
            // the same font as odd ones.
            if (i % 2 == 0) {
                node->setPreset("Label");
                node->setUsePreset(true);
            }
            auto* copy = dynamic_cast<TextSceneNode*>(node->clone(&root));
            // 97 is the code of 'a', the first letter of the text.
            if (node->getFont() == nullptr || copy == nullptr || copy->getFont() != node->getFont() ||
                node->getFont()->getGlyph(97) == nullptr)
                *failed = true;
            root.update(0.0f);
        }
    }
};

class TextSceneNodeConcurrencyTest : public ZKTest::UIFontTest
{
protected:
    void SetUp() override
    {
        // The allocators are made before the fixture's own set-up and dropped after its tear-down,
        // so they outlast what it creates.
        allocators = std::make_unique<ZK::EngineAllocators>();
        allocators->initialize();
        UIFontTest::SetUp();
        file("font_presets_lua", "Label = { halign = 1, wordWrap = 1, font = \"mip_fnt\" }\n");
    }
    void TearDown() override
    {
        UIFontTest::TearDown();
        allocators.reset();
    }

    std::unique_ptr<ZK::EngineAllocators> allocators;
};

TEST_F(TextSceneNodeConcurrencyTest, JobsBuildTextNodesOfOneFontWhileTheMainThreadDrawsAnother)
{
    AE::ISceneNode scene;
    auto* shown = new TextSceneNode("test_fnt", u"aa bb");
    scene.addChild(shown, true);
    shown->setColor(ZK::Color(255, 255, 255, 255));
    shown->getFont()->selectMipLevel();
    textures->processUploads();
    scene.update(0.0f);

    std::atomic<bool> failed{false};
    SceneBuilder builders[2];
    ZK::JobManager jobs;
    for (SceneBuilder& builder : builders) {
        builder.failed = &failed;
        jobs.addJob(ZK_NEW ZK::Function<SceneBuilder>(&builder, &SceneBuilder::work))->start();
    }
    std::size_t glyphs = 0;
    int frames = 0;
    // update() stands first in the condition, so it runs on each frame. The loop lasts until no
    // job is left, but at least 30 frames.
    do {
        glyphs += quads([&] { scene.renderTree(); }).size();
        ++frames;
    } while (jobs.update() > 0 || frames < 30);
    EXPECT_FALSE(failed);
    // "aa bb" gives five quads, the space included, so 30 frames make 150. A frame with a missing
    // or doubled glyph breaks the sum.
    EXPECT_EQ(glyphs, static_cast<std::size_t>(frames) * 5u);
    EXPECT_EQ(fonts->getFontCount(), 1u) << "the jobs' font went with their nodes";
}

} // namespace
