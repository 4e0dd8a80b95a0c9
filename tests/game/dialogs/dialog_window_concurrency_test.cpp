#include "dialogs/dialog_window.h"

#include "function.h"
#include "support/dialog_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using ZKTest::DialogFixture;
using ZKTest::TestDialog;

// Builds dialogs on a loading job, as the episode map does, while the main
// thread runs loading frames that ask the manager whether a dialog is up and
// walk its lists (its update drops released dialogs).
struct DialogBuilder
{
    void build()
    {
        // Wait for a few loading frames so that both threads overlap.
        for (int i = 0; i < 10000 && frames->load() < 5; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (int i = 0; i < 4; ++i)
            built.push_back(std::make_unique<TestDialog>("built_ui"));
    }

    std::atomic<int>* frames = nullptr;
    std::vector<std::unique_ptr<TestDialog>> built;
};

TEST(DialogWindowConcurrencyTest, DialogsBuiltOnAJobWhileTheMainThreadRunsLoadingFrames)
{
    DialogFixture f;
    f.addStandardDialog("built_ui");
    f.addStandardDialog("shown_ui");
    TestDialog shown("shown_ui");
    shown.show(true);
    ASSERT_TRUE(f.framesUntil([&] { return shown.getState() == DialogWindow::kShown; }));

    std::atomic<int> frames{0};
    DialogBuilder builder;
    builder.frames = &frames;
    f.level().jobs().addJob(new ZK::Function<DialogBuilder>(&builder, &DialogBuilder::build))->start();
    int answers = 0;
    while (f.level().jobs().update() != 0) {
        if (f.level().renderer().beginFrame())
            f.level().renderer().endFrame();
        f.dialogs().update(0.0f);
        answers += f.dialogs().hasShownWindows() ? 1 : 0;
        answers += shown.isTopWindow() ? 1 : 0;
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(frames.load(), 5);
    EXPECT_EQ(answers, 2 * frames.load()) << "the dialog on screen stayed on top throughout";
    ASSERT_EQ(builder.built.size(), 4u);
    EXPECT_EQ(f.dialogs().registeredList().size(), 5u);

    // Back on the main thread, a built dialog opens over the shown one.
    TestDialog& first = *builder.built.front();
    first.show(true);
    ASSERT_TRUE(f.framesUntil([&] { return first.getState() == DialogWindow::kShown; }));
    EXPECT_EQ(shown.getState(), DialogWindow::kHidden);
    f.click(DialogFixture::kOk);
    EXPECT_EQ(first.clicks, 1);
    for (auto& dialog : builder.built)
        dialog.release()->release();
    f.frames();
    EXPECT_EQ(f.dialogs().registeredList().size(), 1u);
}

} // namespace
