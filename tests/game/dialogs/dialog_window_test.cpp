#include "dialogs/dialog_window.h"

#include "support/dialog_fixture.h"

#include <gtest/gtest.h>

namespace {

using ZKTest::DialogFixture;

// A dialog with one button that sets result 7 and closes it.
class OkDialog : public DialogWindow
{
public:
    OkDialog() : DialogWindow("ok_dialog_ui", "OkDialog", "gui") { bindButton("btnOk", this, &OkDialog::onOk); }

    void onOk()
    {
        ++clicks;
        setResult(7);
        hide();
    }

    int clicks = 0;
};

// The button's centre in landscape: its 64-pixel square at (400, 500).
const ZK::Vector2 kOk(432.0f, 532.0f);

class DialogWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        f.addDialog("ok_dialog_ui", "OkDialog", DialogFixture::simpleScene({{"btnOk", "l-400t-500", "l-100t-700"}}));
        dialog = std::make_unique<OkDialog>();
        dialog->addListener(&listener);
        listener.names = {{dialog.get(), "ok"}};
    }

    DialogFixture f;
    std::unique_ptr<OkDialog> dialog;
    ZKTest::RecordingDialogListener listener;
};

TEST_F(DialogWindowTest, OpensTakesAClickAndClosesWithItsResult)
{
    EXPECT_EQ(dialog->getState(), DialogWindow::kHidden);
    ASSERT_NE(dialog->getRoot(), nullptr);
    dialog->show(true);
    EXPECT_EQ(dialog->getState(), DialogWindow::kShowing) << "nothing on screen: an exclusive dialog opens at once";
    ASSERT_TRUE(f.framesUntil([&] { return dialog->getState() == DialogWindow::kShown; }));
    EXPECT_EQ(listener.log, (std::vector<std::string>{"shown:ok"}));
    EXPECT_TRUE(dialog->isTopWindow());

    f.click(kOk);
    EXPECT_EQ(dialog->clicks, 1);
    EXPECT_EQ(dialog->getResult(), 7);
    EXPECT_EQ(dialog->getState(), DialogWindow::kHiding);
    ASSERT_TRUE(f.framesUntil([&] { return dialog->getState() == DialogWindow::kHidden; }));
    EXPECT_EQ(listener.log, (std::vector<std::string>{"shown:ok", "hidden:ok"}));
    EXPECT_FALSE(f.dialogs().hasShownWindows());
    EXPECT_FALSE(dialog->isTopWindow());
}

} // namespace
