#include "ui/ui_manager.h"

#include "file_system.h"
#include "function.h"
#include "job_manager.h"
#include "lex_binder.h"
#include "support/media_root.h"
#include "ui/ui_widget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>

namespace {

// A layout of `count` widgets below one root that shows itself once loaded.
std::string wideLayout(int count)
{
    std::string text = "Screen = { id = 'screen', class = 'UIWidget', initialState = 'onIdle',\n"
                       "  states = { { id = 'onIdle', propertyChanges = {\n"
                       "    { target = 'screen', property = 'transparency', value = 1, duration = 0.25 } } } },\n"
                       "  related = { { filename = 'screen_ui', id = 'Dialog' } },\n"
                       "  childs = {\n";
    for (int i = 0; i < count; ++i)
        text += "    { id = 'w" + std::to_string(i) + "', class = 'UIWidget', position = {" + std::to_string(i) +
                ", 1}, states = { { id = 'onIdle', propertyChanges = { { target = 'w" + std::to_string(i) +
                "', property = 'offset', value = {1, 2} } } } } },\n";
    text += "  } }\n"
            "Dialog = { id = 'dialog', class = 'UIWidget', initialState = 'onIdle',\n"
            "  states = { { id = 'onIdle', propertyChanges = { { target = 'dialog', property = 'transparency', value = 1 } } } } }\n";
    return text;
}

struct LayoutJob
{
    ZK::UIManager* manager = nullptr;
    std::atomic<ZK::UIWidget*> root{nullptr};

    void run() { root = manager->loadUI("screen_ui", "Screen", nullptr, "default"); }
};

TEST(UIManagerConcurrencyTest, LayoutLoadedOnAJobWhileTheMainThreadDraws)
{
    ZKTest::TempMediaRoot media;
    ZK::FileSystem fileSystem;
    ZK::LexBindedFunctionManager commands;
    ZK::JobManager jobs;
    ZK::UIManager manager;
    media.write("screen_ui.lua", wideLayout(200));
    fileSystem.setFileLocation("screen_ui", "/screen_ui.lua", "default");

    // A tree on screen already, drawn all along.
    auto* hud = new ZK::UIWidget("hud", nullptr);
    hud->addChild(new ZK::UIWidget("hud child", hud));
    manager.addTopLevelWidget(hud);

    LayoutJob load;
    load.manager = &manager;
    ZK::Job* job = jobs.addJob(new ZK::Function<LayoutJob>(&load, &LayoutJob::run));
    job->start();
    while (jobs.update() != 0) {
        manager.render();
        hud->show();
        manager.isOnTop(hud);
    }
    manager.update();
    manager.render();

    ZK::UIWidget* root = load.root;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getChildren().size(), 200u);
    EXPECT_EQ(manager.getTopLevelWidgets().size(), 3u);
    EXPECT_TRUE(root->isShown());
    const auto& zOrder = manager.getZOrder();
    EXPECT_NE(std::find(zOrder.begin(), zOrder.end(), root), zOrder.end());
}

} // namespace
