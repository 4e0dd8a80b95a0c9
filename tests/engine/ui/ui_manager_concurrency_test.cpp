/*
 * Loads a wide layout on a job while the main thread keeps drawing another tree of the same UI
 * manager, then checks that the loaded tree is complete. The job stores the root it gets in an
 * atomic, and the main thread reads it only after the job manager reports no jobs left. Both trees
 * use the same font, so its lookup and its drawing can overlap. The final check counts the quads
 * of one whole frame.
 */
#include "ui/ui_manager.h"

#include "function.h"
#include "job_manager.h"
#include "lex_binder.h"
#include "support/scene_writer.h"
#include "ui/text_manager.h"
#include "ui/ui_label.h"
#include "ui/ui_widget.h"
#include "ui_font_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>

namespace {

// A layout of `count` widgets below one root that shows itself once loaded:
// plain widgets, labels with a localised text and sprite widgets in turn,
// and a scene widget.
std::string wideLayout(int count)
{
    static const char* const kKinds[] = {
        "class = 'UIWidget'",
        "class = 'UILabel', text = '#HELLO', font = 'test_fnt', color = {255, 255, 255, 255}, size = {40, 20}",
        "class = 'UISprite', imagename = 'tiles_lua', tablename = 'Tile', color = {255, 128, 0, 255}",
    };
    // The state named by initialState fades the root in without a call from the test. The related
    // entry brings in Dialog from the same file as a second top-level widget.
    std::string text = "Screen = { id = 'screen', class = 'UIWidget', initialState = 'onIdle',\n"
                       "  states = { { id = 'onIdle', propertyChanges = {\n"
                       "    { target = 'screen', property = 'transparency', value = 1, duration = 0.25 } } } },\n"
                       "  related = { { filename = 'screen_ui', id = 'Dialog' } },\n"
                       "  childs = {\n"
                       "    { id = 'scene', class = 'UISceneNode', scene = 'panel_xml', states = { { id = 'onIdle',"
                       " propertyChanges = { { target = 'scene', property = 'transparency', value = 1 } } } } },\n";
    // The kinds alternate by i % 3, so 200 widgets make 67 plain ones, 67 labels and 66 sprites;
    // w1 is the first label.
    for (int i = 0; i < count; ++i)
        text += "    { id = 'w" + std::to_string(i) + "', " + kKinds[i % 3] + ", position = {" + std::to_string(i) +
                ", 1}, states = { { id = 'onIdle', propertyChanges = { { target = 'w" + std::to_string(i) +
                "', property = 'offset', value = {1, 2} } } } } },\n";
    text += "  } }\n"
            "Dialog = { id = 'dialog', class = 'UIWidget', initialState = 'onIdle',\n"
            "  states = { { id = 'onIdle', propertyChanges = { { target = 'dialog', property = 'transparency', value = 1 } } } } }\n";
    return text;
}

// Carries the arguments and result of one load between the threads. It must outlive the job, which
// calls run through a plain pointer to it.
struct LayoutJob
{
    ZK::UIManager* manager = nullptr;
    std::atomic<ZK::UIWidget*> root{nullptr};

    void run() { root = manager->loadUI("screen_ui", "Screen", nullptr, "default"); }
};

using UIManagerConcurrencyTest = ZKTest::UIFontTest;

TEST_F(UIManagerConcurrencyTest, LayoutLoadedOnAJobWhileTheMainThreadDraws)
{
    // The text, command and job managers are declared before the UI manager, so they are destroyed
    // after it.
    ZK::TextManager texts;
    texts.setText("HELLO", u"ab");
    ZK::LexBindedFunctionManager commands;
    ZK::JobManager jobs;
    ZK::UIManager manager;
    file("screen_ui", wideLayout(200));
    file("tiles_lua", "Tile = { Image0 = \"test_image\" }\n");
    root.write("panel.xml", ZKTest::writeScene({ZKTest::textureSpriteObject("icon", "test_image", 4, 2)}));
    files->setFileLocation("panel_xml", "/panel.xml", "default");

    // A tree on screen already, drawn all along with the font the job's
    // labels take as well.
    auto* hud = new ZK::UIWidget("hud", nullptr);
    auto* caption = new ZK::UILabel("hud caption", hud);
    hud->addChild(caption);
    caption->setFont(fonts->getFont("test_fnt"));
    caption->setTextColor(ZK::Color(255, 255, 255, 255));
    caption->setSize(ZK::Vector2(100, 20));
    caption->setText("ab");
    manager.addTopLevelWidget(hud);

    const auto frame = [&] {
        // A failed assertion returns from this lambda only: it skips the rest of that frame, and
        // the loop below goes on.
        ASSERT_TRUE(renderer->beginFrame());
        manager.render();
        renderer->endFrame();
        renderer->present();
    };
    LayoutJob load;
    load.manager = &manager;
    ZK::Job* job = jobs.addJob(new ZK::Function<LayoutJob>(&load, &LayoutJob::run));
    job->start();
    // Runs until no job is left. Besides drawing, each pass shows the hud and asks for its place
    // on top, so the manager's widget order is used while the job may be adding to it.
    while (jobs.update() != 0) {
        frame();
        hud->show();
        manager.isOnTop(hud);
    }
    manager.update();
    frame();

    ZK::UIWidget* loaded = load.root;
    ASSERT_NE(loaded, nullptr);
    // The 200 generated widgets and the scene widget.
    EXPECT_EQ(loaded->getChildren().size(), 201u);
    // The hud, the loaded screen and its related dialog.
    EXPECT_EQ(manager.getTopLevelWidgets().size(), 3u);
    EXPECT_TRUE(loaded->isShown());
    const auto& zOrder = manager.getZOrder();
    EXPECT_NE(std::find(zOrder.begin(), zOrder.end(), loaded), zOrder.end());
    auto* label = dynamic_cast<ZK::UILabel*>(loaded->findChild("w1"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getWideText(), u"ab");
    // Both threads asked for the font by name and must end up with the same object, not two
    // copies.
    EXPECT_EQ(label->getFont(), caption->getFont());

    // Drawn whole in the next frame: 67 labels of two glyphs, 66 sprites,
    // the scene's sprite and the caption's two glyphs.
    // (The children's own "onIdle" states move only their offsets: they stay
    // hidden until shown.)
    for (ZK::UIWidget* child : loaded->getChildren())
        child->setTransparency(1.0f);
    const auto drawn = quads([&] { manager.render(); });
    // That makes 134 + 66 + 1 + 2 = 203; the plain widgets and the dialog add no quads.
    EXPECT_EQ(drawn.size(), 67u * 2u + 66u + 1u + 2u);
    manager.unloadUI(loaded);
    manager.unloadUI(hud);
}

} // namespace
